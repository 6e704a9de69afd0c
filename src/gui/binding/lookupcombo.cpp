/*
 * Puts a table view in a combo box's popup, with the dataset itself as the model. A pick goes from
 * activated to the dataset's current row and then out as closedUp; the other way, ShowChoice sets
 * the box from the current row without signals. The last text given to ShowChoice is kept, so the
 * box can be set again after the model is reset or reordered.
 */
#include "gui/binding/lookupcombo.h"

#include "core/data/dataset.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>
#include <algorithm>

namespace provixm::gui {

LookupCombo::LookupCombo(data::Dataset& dataset, const QStringList& shownColumns, int columnWidth,
                         QWidget* parent)
    : QComboBox(parent), dataset_(dataset), shownColumns_(shownColumns), columnWidth_(columnWidth) {
    auto* view = new QTableView(this);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    view->setShowGrid(false);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setWordWrap(false);
    setView(view);
    setModel(&dataset_);
    // A space keeps the box empty when no row is chosen, instead of showing the first row.
    setPlaceholderText(QStringLiteral(" "));
    // Runs after setView and setModel: the header has no sections to hide, size or move before
    // that.
    SetUpColumns();
    connect(&dataset_, &QAbstractItemModel::modelReset, this, [this] {
        SetUpColumns();
        ShowChoice(shownText_);
    });
    connect(&dataset_, &QAbstractItemModel::layoutChanged, this,
            [this] { ShowChoice(shownText_); });
    // activated comes only from the operator's pick, not from setCurrentIndex, so ShowChoice
    // cannot move the dataset.
    connect(this, &QComboBox::activated, this, [this](int row) {
        dataset_.setCurrentRow(row);
        emit closedUp();
    });
}

void LookupCombo::SetUpColumns() {
    const int first = dataset_.columnIndex(shownColumns_.value(0));
    if (first >= 0)
        setModelColumn(first);
    auto* table = qobject_cast<QTableView*>(view());
    for (int c = 0; c < dataset_.columnCount(); ++c) {
        const bool shown = shownColumns_.contains(dataset_.columns().value(c));
        table->setColumnHidden(c, !shown);
        if (shown)
            table->setColumnWidth(c, columnWidth_);
    }
    // The list shows the columns in the order named, whatever their order in the table.
    for (int i = 0; i < shownColumns_.size(); ++i) {
        const int logical = dataset_.columnIndex(shownColumns_[i]);
        if (logical < 0)
            continue;
        QHeaderView* header = table->horizontalHeader();
        // moveSection takes visual positions, which each move changes, so they are looked up anew.
        // With columns A, B, C and the names C, A: C moves from 2 to 0, giving C, A, B, and A is
        // then already at 1.
        header->moveSection(header->visualIndex(logical), i);
    }
}

void LookupCombo::ShowChoice(const QString& text) {
    shownText_ = text;
    // The text is not compared with the row; only whether it is empty matters, and -1 clears the
    // box.
    const int row = text.isEmpty() ? -1 : dataset_.currentRow();
    const QSignalBlocker block(this);
    setCurrentIndex(row);
}

void LookupCombo::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace) {
        // Accepted, so that the key does not travel on to the parent widget.
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void LookupCombo::showPopup() {
    // Each shown column as wide as its longest text (a program's description), at least the
    // set width: the popup takes the room the screen has instead of cutting the texts.
    auto* table = qobject_cast<QTableView*>(view());
    int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    for (const QString& name : shownColumns_) {
        const int column = dataset_.columnIndex(name);
        if (column < 0)
            continue;
        int columnWidth = columnWidth_;
        for (int row = 0; row < dataset_.rowCount(); ++row)
            columnWidth =
                std::max(columnWidth, table->sizeHintForIndex(dataset_.index(row, column)).width());
        table->setColumnWidth(column, columnWidth);
        width += columnWidth;
    }
    // Set before the base class opens the popup, which takes its size from the view.
    view()->setMinimumWidth(width);
    QComboBox::showPopup();
}

} // namespace provixm::gui
