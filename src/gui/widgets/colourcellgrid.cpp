/*
 * Shows a CellGrid as a table view whose cells all end in PaintCell(): the body through
 * CellGridModel and CellDelegate, the fixed row and column through two FixedCells headers, the
 * corner through an event filter on the table's corner button. Grid coordinates count the fixed
 * row and column, while the view's rows, columns and header sections start after them, so the code
 * keeps adding or taking off a fixed count of 0 or 1. Layout changes reported by the model are
 * gathered into one queued ApplyLayout(), which sets the fonts and sizes.
 */
#include "gui/widgets/colourcellgrid.h"

#include "gui/models/cellgridmodel.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>

namespace provixm::gui {

namespace {

using session::CellGrid;
using session::CellLook;

// Rows and columns the layout gives no size keep the string grid's defaults.
constexpr int kDefaultRowHeight = 24;
constexpr int kDefaultColWidth = 64;

QColor gridLineColour(const QWidget* w) {
    return w->palette().color(QPalette::Mid);
}

// The ordinary cells: their own background and text colour, whatever the selection or focus.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The base class is not called and the option's state flags are not read; that is what keeps
    // selection and focus out of the picture.
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        ColourCellGrid::PaintCell(*painter, option.rect, index.data().toString(),
                                  index.data(Qt::BackgroundRole).value<QColor>(), option.font,
                                  index.data(Qt::ForegroundRole).value<QColor>());
    }
};

// The fixed row (horizontal) or the fixed column (vertical), each section drawn in the look the
// grid gives its cell.
class FixedCells : public QHeaderView {
public:
    FixedCells(Qt::Orientation orientation, ColourCellGrid* grid)
        : QHeaderView(orientation, grid), grid_(grid) {
        // Sections cannot be dragged, so their sizes are those ApplyLayout() and
        // ApplyColumnWidths() set.
        setSectionResizeMode(QHeaderView::Fixed);
        setSectionsClickable(false);
        setHighlightSections(false);
    }

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override {
        const CellGrid& g = grid_->Grid();
        const bool row = orientation() == Qt::Horizontal;
        // A header section counts from the first cell after the fixed ones. With one fixed column,
        // section 0 of the fixed row is grid cell (1, 0); with none it is (0, 0).
        const int col = row ? logicalIndex + std::min(g.FixedCols(), 1) : 0;
        const int r = row ? 0 : logicalIndex + std::min(g.FixedRows(), 1);
        const ColourCellGrid::Look& look = grid_->LookFor(g.LookOf(col, r));
        painter->save();
        // The last pixel column and row are left for the lines drawn below: a section of 65 by 25
        // pixels holds a cell of 64 by 24.
        const QRect cell = rect.adjusted(0, 0, -1, -1);
        ColourCellGrid::PaintCell(*painter, cell, g.Text(col, r), look.colour, look.font,
                                  look.textColour);
        painter->setPen(gridLineColour(this));
        painter->drawLine(rect.topRight(), rect.bottomRight());
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
        painter->restore();
    }

private:
    ColourCellGrid* grid_;
};

} // namespace

ColourCellGrid::ColourCellGrid(session::CellGrid& grid, QWidget* parent)
    : QTableView(parent), model_(new CellGridModel(grid, this)) {
    setObjectName(grid.objectName());
    const QPalette palette = QGuiApplication::palette();
    // Every attribute set, so that the fixed cells keep this font whatever the grid's font is.
    QFont fixedFont = QGuiApplication::font();
    fixedFont.setFamily(fixedFont.family());
    fixedFont.setPointSizeF(fixedFont.pointSizeF());
    fixedFont.setWeight(fixedFont.weight());
    // looks_ is indexed by the enum's value, so the CellLook values must stay within its four
    // places.
    looks_[int(CellLook::Ordinary)] = {Qt::white, font(), palette.color(QPalette::WindowText)};
    for (CellLook look :
         {CellLook::FixedRowParam, CellLook::FixedColParam, CellLook::TopLeftCorner})
        looks_[int(look)] = {palette.color(QPalette::Button), fixedFont,
                             palette.color(QPalette::WindowText)};

    setHorizontalHeader(new FixedCells(Qt::Horizontal, this));
    setVerticalHeader(new FixedCells(Qt::Vertical, this));
    setModel(model_);
    setItemDelegate(new CellDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setAutoScroll(false);
    // The corner is a cell too.
    if (auto* corner = findChild<QAbstractButton*>())
        corner->installEventFilter(this);
    connect(model_, &CellGridModel::gridLayoutChanged, this, [this] {
        if (layoutPending_)
            return;
        // A layout is many small changes of counts and sizes: applied once, when they are done.
        layoutPending_ = true;
        // The queued call runs once control is back in the event loop, so twenty signals in one go
        // cost one ApplyLayout(). With this as its context, the call is dropped if the grid is
        // destroyed first.
        QMetaObject::invokeMethod(
            this,
            [this] {
                // Cleared before the work, so that a change reported during ApplyLayout() is
                // queued again and not lost.
                layoutPending_ = false;
                ApplyLayout();
            },
            Qt::QueuedConnection);
    });
    // The first layout is applied directly, so that the sizes are right before the event loop
    // runs.
    ApplyLayout();
}

session::CellGrid& ColourCellGrid::Grid() const {
    return model_->grid();
}

const ColourCellGrid::Look& ColourCellGrid::LookFor(session::CellLook look) const {
    return looks_[int(look)];
}

void ColourCellGrid::SetLook(session::CellLook look, const Look& value) {
    // The headers paint on viewports of their own, which an update of the table's viewport does
    // not reach.
    looks_[int(look)] = value;
    viewport()->update();
    horizontalHeader()->viewport()->update();
    verticalHeader()->viewport()->update();
}

void ColourCellGrid::SetCellFontFamily(const QString& family) {
    // The family is remembered because ApplyLayout() builds the font anew each time; a font set by
    // setFont() alone would be replaced at the next layout.
    cellFamily_ = family;
    ApplyLayout();
}

void ColourCellGrid::SetTextColour(int col, int row, const QColor& colour) {
    model_->setTextColour(col, row, colour);
}

// Carries the grid's font size, row heights and column widths over to the view. A size of 0 or
// less means that the grid gives none, and the default is used.
void ColourCellGrid::ApplyLayout() {
    const CellGrid& g = Grid();
    QFont cellFont(cellFamily_);
    if (g.FontSize() > 0)
        cellFont.setPointSize(g.FontSize());
    if (font() != cellFont)
        setFont(cellFont);
    // At most one row and one column go to the headers. With FixedRows() at 2, grid row 1 is
    // already row 0 of the view.
    const int fixedRows = std::min(g.FixedRows(), 1);
    const int fixedCols = std::min(g.FixedCols(), 1);
    QHeaderView* top = horizontalHeader();
    QHeaderView* left = verticalHeader();
    const int line = GridLine();
    top->setVisible(fixedRows > 0 && g.ColCount() > 0);
    if (fixedRows > 0)
        top->setFixedHeight((g.RowHeight(0) > 0 ? g.RowHeight(0) : kDefaultRowHeight) + line);
    left->setVisible(fixedCols > 0 && g.RowCount() > 0);
    if (fixedCols > 0)
        left->setFixedWidth((g.ColWidth(0) > 0 ? g.ColWidth(0) : kDefaultColWidth) + line);
    // Must come before the loop: it also resizes the rows that exist, and would undo the heights
    // set there.
    left->setDefaultSectionSize(kDefaultRowHeight + line);
    for (int r = 0; r < model_->rowCount(); ++r) {
        // With grid lines on, a height of 30 becomes a section of 31 and a missing one 24 + 1 =
        // 25.
        const int h = g.RowHeight(r + fixedRows);
        setRowHeight(r, (h > 0 ? h : kDefaultRowHeight) + line);
    }
    ApplyColumnWidths();
    viewport()->update();
}

// Sizes are those of the cells; the line between two cells comes on top, as in a string grid.
int ColourCellGrid::GridLine() const {
    return showGrid() ? 1 : 0;
}

void ColourCellGrid::ApplyColumnWidths() {
    const CellGrid& g = Grid();
    const int fixedCols = std::min(g.FixedCols(), 1);
    for (int c = 0; c < model_->columnCount(); ++c) {
        // With equal columns the width follows from this widget's whole width, and the grid's own
        // column widths are not asked.
        int w = g.EqualColumns() ? CellGrid::EqualColumnWidth(width()) : g.ColWidth(c + fixedCols);
        setColumnWidth(c, (w > 0 ? w : kDefaultColWidth) + GridLine());
    }
}

void ColourCellGrid::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    // Only equal columns depend on the widget's width; given widths stay as they are.
    if (Grid().EqualColumns())
        ApplyColumnWidths();
}

// Returned by value, because the look of an ordinary cell is put together here from its own
// colours and the view's present font.
ColourCellGrid::Look ColourCellGrid::LookOfCell(int col, int row) const {
    const CellLook look = Grid().LookOf(col, row);
    if (look != CellLook::Ordinary)
        return looks_[int(look)];
    return {model_->toColor(Grid().Colour(col, row)), font(), model_->textColour(col, row)};
}

// Four cases: body, fixed row, fixed column and corner. The first three start from a viewport's
// coordinates and are mapped to this widget. visualRect() already leaves out the grid line; the
// other cases take it off themselves.
QRect ColourCellGrid::CellRect(int col, int row) const {
    const CellGrid& g = Grid();
    if (!g.Contains(col, row))
        return {};
    const int fixedRows = std::min(g.FixedRows(), 1);
    const int fixedCols = std::min(g.FixedCols(), 1);
    QHeaderView* top = horizontalHeader();
    QHeaderView* left = verticalHeader();
    if (row >= fixedRows && col >= fixedCols) {
        const QRect r = visualRect(model_->indexOf(col, row));
        return QRect(viewport()->mapTo(this, r.topLeft()), r.size());
    }
    if (row < fixedRows && col >= fixedCols) {
        const int s = col - fixedCols;
        const QRect r(top->sectionViewportPosition(s), 0, top->sectionSize(s) - GridLine(),
                      top->height() - GridLine());
        return QRect(top->viewport()->mapTo(this, r.topLeft()), r.size());
    }
    if (col < fixedCols && row >= fixedRows) {
        const int s = row - fixedRows;
        const QRect r(0, left->sectionViewportPosition(s), left->width() - GridLine(),
                      left->sectionSize(s) - GridLine());
        return QRect(left->viewport()->mapTo(this, r.topLeft()), r.size());
    }
    // What is left is the cell in both the fixed row and the fixed column. The button is a direct
    // child of the table, so its geometry needs no mapping.
    if (const auto* corner = findChild<QAbstractButton*>())
        return corner->geometry().adjusted(0, 0, -GridLine(), -GridLine());
    return {};
}

QColor ColourCellGrid::CellBackground(int col, int row) const {
    return LookOfCell(col, row).colour;
}

QString ColourCellGrid::CellText(int col, int row) const {
    return Grid().Text(col, row);
}

QPoint ColourCellGrid::CurrentCell() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? model_->cellOf(i) : QPoint(-1, -1);
}

void ColourCellGrid::PaintCell(QPainter& painter, const QRect& rect, const QString& text,
                               const QColor& background, const QFont& font,
                               const QColor& textColour) {
    // The delegate's painter goes on to other cells, so the clip, font and pen set here must not
    // outlive the call.
    painter.save();
    painter.fillRect(rect, background);
    painter.setFont(font);
    painter.setPen(textColour);
    painter.setClipRect(rect);
    // Measured with the font the painter draws with.
    const QFontMetrics metrics = painter.fontMetrics();
    // The end is passed as left + width because QRect::right() is one pixel less: for left 10 and
    // width 64 it gives 73, not 74.
    const int x = CellGrid::CentredStart(rect.left(), rect.left() + rect.width(),
                                         metrics.horizontalAdvance(text));
    const int y = CellGrid::CentredStart(rect.top(), rect.top() + rect.height(), metrics.height());
    // drawText() at a point takes the baseline, not the top: with y at 4 and an ascent of 12 the
    // text is drawn at 16.
    painter.drawText(QPoint(x, y + metrics.ascent()), text);
    painter.restore();
}

// A right button acts as the left one.
void ColourCellGrid::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton)
        return QTableView::mousePressEvent(event);
    // The base class gets a copy with the left button both as the cause and as held down, and so
    // selects the cell.
    QMouseEvent left(event->type(), event->position(), event->scenePosition(),
                     event->globalPosition(), Qt::LeftButton, Qt::LeftButton, event->modifiers());
    QTableView::mousePressEvent(&left);
}

void ColourCellGrid::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::RightButton)
        return QTableView::mouseReleaseEvent(event);
    // On release the left button is the cause but no longer held, hence NoButton.
    QMouseEvent left(event->type(), event->position(), event->scenePosition(),
                     event->globalPosition(), Qt::LeftButton, Qt::NoButton, event->modifiers());
    QTableView::mouseReleaseEvent(&left);
}

bool ColourCellGrid::eventFilter(QObject* watched, QEvent* event) {
    auto* corner = qobject_cast<QAbstractButton*>(watched);
    if (corner && event->type() == QEvent::Paint) {
        QPainter painter(corner);
        const Look& look = looks_[int(CellLook::TopLeftCorner)];
        const QRect r = corner->rect();
        PaintCell(painter, r.adjusted(0, 0, -GridLine(), -GridLine()), Grid().Text(0, 0),
                  look.colour, look.font, look.textColour);
        painter.setPen(gridLineColour(this));
        painter.drawLine(r.topRight(), r.bottomRight());
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        // Stops the button's own painting, which would cover the cell. Events other than Paint go
        // on to the base class.
        return true;
    }
    return QTableView::eventFilter(watched, event);
}

} // namespace provixm::gui
