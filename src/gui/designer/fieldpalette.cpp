/*
 * Builds a two-level tree once, in the constructor: datasets at the top, their fields below. Each
 * row keeps the text it inserts in a data role of column 0, and both ways out, the double click
 * signal and InsertText, read it from there.
 */
#include "gui/designer/fieldpalette.h"

#include "core/reports/reportpalette.h"

#include <QHeaderView>

namespace provixm::gui {

using reports::ReportPalette;

namespace {

constexpr int kInsertRole = Qt::UserRole + 1;

} // namespace

FieldPalette::FieldPalette(QWidget* parent) : QTreeWidget(parent) {
    setObjectName(QStringLiteral("Palette"));
    setColumnCount(2);
    setHeaderLabels({QStringLiteral("Набор данных / поле"), QStringLiteral("Значение")});
    setRootIsDecorated(true);
    setUniformRowHeights(true);
    for (const ReportPalette::Dataset& d : ReportPalette::Datasets()) {
        // Giving the parent to the constructor appends the row and hands it over to the tree.
        auto* top = new QTreeWidgetItem(this, {d.name, d.meaning});
        QFont bold = top->font(0);
        bold.setBold(true);
        top->setFont(0, bold);
        top->setData(0, kInsertRole, ReportPalette::SectionText(d.name));
        const QString where = d.master.isEmpty()
                                  ? QStringLiteral("Раздел верхнего уровня")
                                  : QStringLiteral("Раздел внутри раздела «%1»").arg(d.master);
        // Both texts are filled in by one call, so a "%" sequence inside the meaning is not taken
        // for a placeholder.
        top->setToolTip(0, QStringLiteral("%1.\n%2").arg(d.meaning, where));
        for (const ReportPalette::Field& f : d.fields) {
            auto* item = new QTreeWidgetItem(top, {f.alias, f.meaning});
            item->setData(0, kInsertRole, ReportPalette::FieldTag(f.alias));
            item->setToolTip(0, f.meaning);
        }
    }
    header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    connect(this, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        // The text is read from column 0 whichever column was clicked.
        emit insertRequested(item->data(0, kInsertRole).toString());
    });
}

QString FieldPalette::InsertText() const {
    const QTreeWidgetItem* item = currentItem();
    return item ? item->data(0, kInsertRole).toString() : QString();
}

// Names are compared exactly, case included, with the text shown in column 0.
QTreeWidgetItem* FieldPalette::Find(const QString& dataset, const QString& alias) const {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = topLevelItem(i);
        if (top->text(0) != dataset)
            continue;
        if (alias.isEmpty())
            return top;
        for (int f = 0; f < top->childCount(); ++f)
            if (top->child(f)->text(0) == alias)
                return top->child(f);
    }
    return nullptr;
}

} // namespace provixm::gui
