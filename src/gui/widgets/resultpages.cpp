#include "gui/widgets/resultpages.h"

#include "core/session/session.h"
#include "gui/models/resulttablemodel.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStaticText>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace provixm::gui {

namespace {

// Paints a cell as the channel tables show it: its background, then its text centred in one
// line. Cheaper than the general delegate, whose text layout costs most of a row's painting:
// each text is shaped once and kept, as a table scrolled by one row paints the same texts again.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const bool selected = option.state & QStyle::State_Selected;
        const QVariant background = index.data(Qt::BackgroundRole);
        if (selected)
            painter->fillRect(option.rect, option.palette.brush(QPalette::Highlight));
        else if (background.isValid())
            painter->fillRect(option.rect, background.value<QColor>());
        const QVariant foreground = index.data(Qt::ForegroundRole);
        painter->setPen(selected               ? option.palette.color(QPalette::HighlightedText)
                        : foreground.isValid() ? foreground.value<QColor>()
                                               : option.palette.color(QPalette::Text));
        const QStaticText& text = Shaped(index.data().toString(), option.font);
        const QSizeF size = text.size();
        painter->drawStaticText(
            QPointF(option.rect.x() + (option.rect.width() - size.width()) / 2,
                    option.rect.y() + (option.rect.height() - size.height()) / 2),
            text);
    }

private:
    const QStaticText& Shaped(const QString& text, const QFont& font) const {
        // A long run shows new numbers only at its end: dropping the kept texts now and then
        // bounds the memory without costing the rows in sight more than one shaping.
        if (shaped_.size() > 4000)
            shaped_.clear();
        auto it = shaped_.find(text);
        if (it == shaped_.end()) {
            it = shaped_.insert(text, QStaticText(text));
            it->setTextFormat(Qt::PlainText);
            it->prepare(QTransform(), font);
        }
        return *it;
    }

    mutable QHash<QString, QStaticText> shaped_;
};

} // namespace

ResultPages::ResultPages(session::Session& session, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("ResultPages"));
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("ResultSplitter"));
    splitter->setChildrenCollapsible(false);
    for (int c = 1; c <= 3; ++c) {
        splitter->addWidget(BuildChannel(session, c));
        splitter->setStretchFactor(c - 1, 1);
    }
    // On a screen narrower than the three tables (a large scale factor) they scroll together
    // instead of being squeezed until their titles are cut.
    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("ResultScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(splitter);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll);
}

QWidget* ResultPages::BuildChannel(session::Session& session, int channel) {
    auto* box = new QGroupBox(QStringLiteral("Канал %1").arg(channel));
    box->setObjectName(QStringLiteral("GBChan%1").arg(channel));
    auto* model = new ResultTableModel(session.RXchan(channel), session, this);
    auto* view = new QTableView(box);
    view->setObjectName(QStringLiteral("DBGridEh%1").arg(channel));
    view->setModel(model);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->verticalHeader()->hide();
    view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 6);
    // Every column as wide as its title and a value such as "-0.000", the last one taking the
    // rest; the table is never narrower than that, so no title is cut.
    QHeaderView* header = view->horizontalHeader();
    header->setHighlightSections(false);
    header->setStretchLastSection(true);
    const int value = view->fontMetrics().horizontalAdvance(QStringLiteral("-0.000")) + 12;
    int width = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
    for (int column = 0; column < model->columnCount(); ++column) {
        const int w = std::max(header->sectionSizeHint(column), value);
        view->setColumnWidth(column, w);
        width += w;
    }
    view->setMinimumWidth(width);
    view->setWordWrap(false);
    view->setItemDelegate(new CellDelegate(view));
    // The newest value stays in sight, as the channel's cursor moves to each appended row.
    connect(model, &QAbstractItemModel::rowsInserted, view, &QTableView::scrollToBottom);

    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(view);
    tables_[channel - 1] = view;
    models_[channel - 1] = model;
    return box;
}

} // namespace provixm::gui
