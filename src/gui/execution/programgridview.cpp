/*
 * Shows the test program as a table and keeps its selected row and the run's current point in
 * step. A row picked by the operator goes to ADOTestBuf, and a change of the current point comes
 * back through ShowCurrentPoint. The delegate draws the cells from the model's roles, and the
 * vertical header draws a triangle at the current row. ApplyColumns sets visibility and widths and
 * adds up the total that sizeHint uses, so it runs again after a reset or a change of columns.
 */
#include "gui/execution/programgridview.h"

#include "core/execution/programgrid.h"
#include "core/execution/standcontroller.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QSpinBox>
#include <QStyledItemDelegate>

namespace provixm::gui {

namespace {

using execution::ProgramGrid;

// The cells as the core paints them: its background colour, hidden values on button face and
// the phase flags as check marks.
class ProgramCellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The first case that fits draws the whole cell: concealed, then coloured, then check mark,
    // then the standard drawing. A concealed cell therefore shows neither its colour nor its flag.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (index.data(ProgramGrid::ConcealedRole).toBool()) {
            painter->fillRect(option.rect, option.palette.color(QPalette::Button));
            return;
        }
        const QVariant rgb = index.data(ProgramGrid::BackgroundRgbRole);
        // fromRgb ignores the alpha byte, so 0x00FF0000 gives an opaque red. No colour, or white,
        // falls through to the cases below, where a selected cell is drawn as selected.
        const QColor background = rgb.isValid() ? QColor::fromRgb(rgb.toUInt()) : QColor();
        // A current above the limits keeps its colour when selected.
        if (background.isValid() && background != Qt::white) {
            painter->fillRect(option.rect, background);
            painter->setPen(Qt::black);
            painter->drawText(option.rect, Qt::AlignCenter, index.data().toString());
            return;
        }
        const QVariant check = index.data(Qt::CheckStateRole);
        if (check.isValid()) {
            QStyleOptionViewItem o = option;
            initStyleOption(&o, index);
            const QWidget* w = option.widget;
            QStyle* style = w ? w->style() : QApplication::style();
            // Without this feature the style draws just the cell's panel and selection; the check
            // box follows separately, because the standard layout would not centre it.
            o.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            style->drawPrimitive(QStyle::PE_PanelItemViewItem, &o, painter, w);
            QStyleOptionViewItem box = option;
            // The indicator's width serves for both sides, so the box is a square, moved to the
            // middle of the cell.
            const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, w);
            box.rect = QRect(0, 0, side, side);
            box.rect.moveCenter(option.rect.center());
            box.state = option.state & ~QStyle::State_HasFocus;
            // A partly checked value is drawn as unchecked.
            box.state |= check.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
            style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, w);
            return;
        }
        QStyledItemDelegate::paint(painter, option, index);
    }

    // The base delegate moves the value between model and editor through the spin box's `value`
    // property, so no other method is needed. Input is held to whole numbers from 0 to 9999.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override {
        auto* spin = new QSpinBox(parent);
        spin->setRange(0, 9999);
        spin->setAlignment(Qt::AlignCenter);
        spin->setButtonSymbols(QAbstractSpinBox::NoButtons);
        return spin;
    }
};

// The row indicator: a small triangle at the current point.
class RowIndicator : public QHeaderView {
public:
    explicit RowIndicator(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        setSectionResizeMode(QHeaderView::Fixed);
        // A header made by hand is not clickable by default; with this a click on the indicator
        // selects its row.
        setSectionsClickable(true);
        setFixedWidth(14);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        painter->save();
        painter->fillRect(rect, palette().color(QPalette::Button));
        painter->setPen(palette().color(QPalette::Mid));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        // The current row is read from the table that owns the header. Under another parent the
        // sections are drawn without a triangle.
        const auto* view = qobject_cast<const QTableView*>(parentWidget());
        if (view && view->currentIndex().row() == logicalIndex) {
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(Qt::NoPen);
            painter->setBrush(palette().color(QPalette::WindowText));
            // The triangle is 6 wide and 10 high and points right: in a section 14 wide that
            // starts at 0, the centre is 7 and the points lie at 4 and 10.
            const QPointF c = QRectF(rect).center();
            painter->drawPolygon(
                QPolygonF({c + QPointF(-3, -5), c + QPointF(3, 0), c + QPointF(-3, 5)}));
        }
        painter->restore();
    }
};

} // namespace

ProgramGridView::ProgramGridView(execution::StandController& controller,
                                 execution::ProgramGrid& grid, QWidget* parent)
    : QTableView(parent), c_(controller), grid_(grid) {
    setObjectName(QStringLiteral("DBGrid"));
    setVerticalHeader(new RowIndicator(this));
    // Must come before selectionModel() is connected below, because setModel gives the view a new
    // selection model.
    setModel(&grid_);
    setItemDelegate(new ProgramCellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed);
    setWordWrap(false);
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setMinimumHeight(80);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);

    // A reset drops the view's current index, so the point is selected again after the columns are
    // laid out.
    connect(&grid_, &QAbstractItemModel::modelReset, this, [this] {
        ApplyColumns();
        ShowCurrentPoint();
    });
    connect(&grid_, &execution::ProgramGrid::columnsChanged, this, &ProgramGridView::ApplyColumns);
    connect(&c_.Session().Points, &session::TestPoints::currentChanged, this,
            &ProgramGridView::ShowCurrentPoint);
    // The operator picks a point: it becomes the current row of TTestBuf and of the run.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // A change of the current cell repaints cells but not this header, so the triangle
                // would stay at the old row.
                verticalHeader()->viewport()->update();
                // The comparison stops an echo: when the run moves to row 4, ShowCurrentPoint
                // selects row 4, this handler finds the same index and does not set the dataset's
                // row again.
                if (current.isValid() && current.row() != c_.Session().Points.CurrentIndex())
                    c_.Data().ADOTestBuf().setCurrentRow(current.row());
            });
    ApplyColumns();
    ShowCurrentPoint();
}

void ProgramGridView::ApplyColumns() {
    QHeaderView* header = horizontalHeader();
    columnsWidth_ = 0;
    for (int col = 0; col < execution::ProgramColumnCount; ++col) {
        const auto column = execution::ProgramColumn(col);
        // Visibility is set before measuring, because the header gives a hidden section a size
        // hint of 0.
        setColumnHidden(col, !grid_.columnVisible(column));
        // The core's width or, where it has none, the values' width; the title's where the
        // desktop's font needs more.
        int width = header->sectionSizeHint(col);
        if (const std::optional<int> fixed = ProgramGrid::width(column))
            width = std::max(width, *fixed);
        else
            width = std::max(width, sizeHintForColumn(col));
        // With a title that needs 60, a fixed width of 45 gives 60 and one of 80 gives 80.
        setColumnWidth(col, width);
        if (!isColumnHidden(col))
            columnsWidth_ += width;
    }
    // sizeHint depends on the new total, so the layout around the view has to ask for it again.
    updateGeometry();
}

QSize ProgramGridView::sizeHint() const {
    // The height stays as the base class gives it. The width adds the row indicator, the frame on
    // both sides and room for a vertical scroll bar, whether or not one is showing.
    QSize hint = QTableView::sizeHint();
    // The widths as applied: the last column's stretch to the view's width does not count.
    hint.setWidth(columnsWidth_ + verticalHeader()->width() + 2 * frameWidth() +
                  style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this));
    return hint;
}

void ProgramGridView::ShowCurrentPoint() {
    const int row = c_.Session().Points.CurrentIndex();
    // No current point, or one beyond the grid's rows, leaves the selection as it is.
    if (row < 0 || row >= grid_.rowCount())
        return;
    // The column is kept so that the operator stays in the same field as the run moves on; with no
    // current cell it is -1, which becomes 0. If the row already matches, the current cell is not
    // touched.
    if (currentIndex().row() != row)
        setCurrentIndex(grid_.index(row, std::max(0, currentIndex().column())));
    verticalHeader()->viewport()->update();
}

} // namespace provixm::gui
