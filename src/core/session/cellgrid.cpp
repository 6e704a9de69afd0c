/*
 * Keeps a table of cells in one flat array, row after row, and signals what changed. The setters
 * of single values compare with the held value first, so a repeated write emits nothing. Cell
 * writes announce one cell, while sizes and font announce the layout. SetLayout has to run first,
 * because until then there are no cells and writes are dropped.
 */
#include "cellgrid.h"

#include <cmath>

namespace provixm::session {

CellGrid::CellGrid(const QString& name, QObject* parent) : QObject(parent) {
    setObjectName(name);
}

void CellGrid::SetLayout(int cols, int rows, int fixedCols, int fixedRows) {
    // Negative counts become 0; QVector::fill would read a size of -1 as "keep the current size".
    cols_ = std::max(0, cols);
    rows_ = std::max(0, rows);
    fixedCols_ = fixedCols;
    fixedRows_ = fixedRows;
    cells_.fill(Cell{}, cols_ * rows_);
    widths_.fill(0, cols_);
    heights_.fill(0, rows_);
    // No cellChanged follows for the emptied cells, so a listener must reread all of them here.
    // The font size and equal columns setting survive.
    emit layoutChanged();
}

QString CellGrid::Text(int col, int row) const {
    return Contains(col, row) ? cells_[index(col, row)].text : QString();
}

Rgb CellGrid::Colour(int col, int row) const {
    return Contains(col, row) ? cells_[index(col, row)].colour : kWhite;
}

void CellGrid::SetText(int col, int row, const QString& text) {
    if (!Contains(col, row))
        return;
    Cell& cell = cells_[index(col, row)];
    if (cell.text == text)
        return;
    cell.text = text;
    emit cellChanged(col, row);
}

void CellGrid::SetColour(int col, int row, Rgb colour) {
    if (!Contains(col, row))
        return;
    Cell& cell = cells_[index(col, row)];
    if (cell.colour == colour)
        return;
    cell.colour = colour;
    emit cellChanged(col, row);
}

void CellGrid::SetCell(int col, int row, const QString& text, Rgb colour) {
    if (!Contains(col, row))
        return;
    Cell& cell = cells_[index(col, row)];
    if (cell.text == text && cell.colour == colour)
        return;
    cell.text = text;
    cell.colour = colour;
    // One signal covers both text and colour, where SetText followed by SetColour could emit two.
    emit cellChanged(col, row);
}

void CellGrid::SetColWidth(int col, int width) {
    if (col < 0 || col >= widths_.size() || widths_[col] == width)
        return;
    widths_[col] = width;
    emit layoutChanged();
}

void CellGrid::SetRowHeight(int row, int height) {
    if (row < 0 || row >= heights_.size() || heights_[row] == height)
        return;
    heights_[row] = height;
    emit layoutChanged();
}

void CellGrid::SetEqualColumns(bool equal) {
    if (equalColumns_ == equal)
        return;
    equalColumns_ = equal;
    emit layoutChanged();
}

void CellGrid::SetFontSize(int size) {
    if (fontSize_ == size)
        return;
    fontSize_ = size;
    emit layoutChanged();
}

CellLook CellGrid::LookOf(int col, int row) const {
    // Ordinary cells must be ruled out first, as they can pass the next test too: with one fixed
    // row and one fixed column, cell (2, 2) also has col >= fixedRows_.
    if (col >= fixedCols_ && row >= fixedRows_)
        return CellLook::Ordinary;
    if (col >= fixedRows_)
        return CellLook::FixedColParam;
    if (row >= fixedCols_)
        return CellLook::FixedRowParam;
    return CellLook::TopLeftCorner;
}

int CellGrid::EqualColumnWidth(int gridWidth) {
    return int(std::nearbyint((gridWidth - 5) / 3.0));
}

int CellGrid::CentredStart(int low, int high, int extent) {
    // The two halves are rounded separately: low 0, high 5, extent 3 gives 2 - 2 = 0, whereas
    // rounding 2.5 - 1.5 once would give 1.
    return int(std::nearbyint((low + high) / 2.0)) - int(std::nearbyint(extent / 2.0));
}

} // namespace provixm::session
