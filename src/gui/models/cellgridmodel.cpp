/*
 * Presents a core cell grid to Qt views, turning its fixed row and column into headers and
 * shifting the other cells to start at 0. Cell changes become signals for single items or
 * sections, while a change in the counts resets the model. rows_ and cols_ hold the counts last
 * announced to the views, so they change only inside that reset.
 */
#include "gui/models/cellgridmodel.h"

#include <QGuiApplication>
#include <QPalette>

namespace provixm::gui {

namespace {

// The model shows one fixed row and one fixed column as its headers.
int fixedRows(const session::CellGrid& g) {
    // A second fixed row would show up as an ordinary row of items.
    return std::min(g.FixedRows(), 1);
}
int fixedCols(const session::CellGrid& g) {
    return std::min(g.FixedCols(), 1);
}

} // namespace

CellGridModel::CellGridModel(session::CellGrid& grid, QObject* parent)
    : QAbstractTableModel(parent), grid_(grid) {
    rows_ = std::max(0, grid_.RowCount() - fixedRows(grid_));
    cols_ = std::max(0, grid_.ColCount() - fixedCols(grid_));
    connect(&grid_, &session::CellGrid::cellChanged, this, &CellGridModel::cellChanged);
    connect(&grid_, &session::CellGrid::layoutChanged, this, &CellGridModel::layoutChanged);
}

QPoint CellGridModel::cellOf(const QModelIndex& index) const {
    return {index.column() + fixedCols(grid_), index.row() + fixedRows(grid_)};
}

QModelIndex CellGridModel::indexOf(int col, int row) const {
    return index(row - fixedRows(grid_), col - fixedCols(grid_));
}

QColor CellGridModel::textColour(int col, int row) const {
    return textColours_.value(key(col, row),
                              QGuiApplication::palette().color(QPalette::WindowText));
}

void CellGridModel::setTextColour(int col, int row, const QColor& colour) {
    // An unchanged colour returns early, so it causes no repaint.
    if (!grid_.Contains(col, row) || textColour(col, row) == colour)
        return;
    textColours_.insert(key(col, row), colour);
    cellChanged(col, row);
}

// With one fixed row and column, the cell at column 3, row 2 is the item at row 1, column 2.
// Column 3, row 0 is horizontal section 2, and column 0, row 2 is vertical section 1.
void CellGridModel::cellChanged(int col, int row) {
    const int fr = fixedRows(grid_);
    const int fc = fixedCols(grid_);
    if (row >= fr && col >= fc) {
        const QModelIndex i = index(row - fr, col - fc);
        emit dataChanged(i, i);
    } else if (row < fr && col >= fc) {
        emit headerDataChanged(Qt::Horizontal, col - fc, col - fc);
    } else if (col < fc && row >= fr) {
        emit headerDataChanged(Qt::Vertical, row - fr, row - fr);
    } else {
        // The corner is drawn with the headers.
        emit headerDataChanged(Qt::Horizontal, 0, std::max(0, cols_ - 1));
    }
}

void CellGridModel::layoutChanged() {
    const int rows = std::max(0, grid_.RowCount() - fixedRows(grid_));
    const int cols = std::max(0, grid_.ColCount() - fixedCols(grid_));
    if (rows != rows_ || cols != cols_) {
        // Views must not see the new counts before the reset begins, so both are assigned after
        // this call.
        beginResetModel();
        rows_ = rows;
        cols_ = cols;
        // The colours are keyed by grid position, which need not mean the same cell once the
        // counts differ.
        textColours_.clear();
        endResetModel();
    } else if (rows_ > 0 && cols_ > 0) {
        // A new layout of the same size empties every cell.
        emit dataChanged(index(0, 0), index(rows_ - 1, cols_ - 1));
        emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
        emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
    }
    // Sent last, so that listeners such as TFTest, which hides columns again, meet the new counts.
    emit gridLayoutChanged();
}

int CellGridModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int CellGridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : cols_;
}

QVariant CellGridModel::cellData(int col, int row, int role) const {
    switch (role) {
    case Qt::DisplayRole:
        return grid_.Text(col, row);
    case Qt::BackgroundRole:
        return toColor(grid_.Colour(col, row));
    case Qt::ForegroundRole:
        return textColour(col, row);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    default:
        return {};
    }
}

QVariant CellGridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    const QPoint cell = cellOf(index);
    return cellData(cell.x(), cell.y(), role);
}

// Sections are shifted like items: horizontal section 2 beside one fixed column reads grid column
// 3 of row 0. A grid without the fixed row or column gives an empty value for that header.
QVariant CellGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal)
        return fixedRows(grid_) ? cellData(section + fixedCols(grid_), 0, role) : QVariant();
    return fixedCols(grid_) ? cellData(0, section + fixedRows(grid_), role) : QVariant();
}

Qt::ItemFlags CellGridModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

} // namespace provixm::gui
