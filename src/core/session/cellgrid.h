#pragma once

#include "core/session/rgb.h"

#include <QObject>
#include <QString>
#include <QVector>

namespace provixm::session {

// The look a cell of a colour cell grid is drawn with: its own colour, or one of the three
// looks the grid keeps for its fixed cells.
enum class CellLook { Ordinary, FixedRowParam, FixedColParam, TopLeftCorner };

// The contents of one colour cell grid (GridTest, GridView): text and background colour per
// cell, fixed rows and columns, sizes. Widgets mirror it; cells are addressed (column, row).
class CellGrid : public QObject {
    Q_OBJECT
public:
    struct Cell {
        QString text;
        Rgb colour = kWhite;
    };

    explicit CellGrid(const QString& name, QObject* parent = nullptr);

    // Sets the counts and empties every cell (text empty, white); sizes go back to 0.
    void SetLayout(int cols, int rows, int fixedCols, int fixedRows);

    int ColCount() const { return cols_; }
    int RowCount() const { return rows_; }
    int FixedCols() const { return fixedCols_; }
    int FixedRows() const { return fixedRows_; }
    bool Contains(int col, int row) const {
        return col >= 0 && row >= 0 && col < cols_ && row < rows_;
    }

    // A cell outside the grid reads as empty and white; writes to it are ignored.
    QString Text(int col, int row) const;
    Rgb Colour(int col, int row) const;
    // Writing the text or colour a cell already holds does nothing.
    void SetText(int col, int row, const QString& text);
    void SetColour(int col, int row, Rgb colour);
    void SetCell(int col, int row, const QString& text, Rgb colour);

    // Widths and heights in pixels; 0 when the layout gives none.
    int ColWidth(int col) const { return col >= 0 && col < widths_.size() ? widths_[col] : 0; }
    int RowHeight(int row) const { return row >= 0 && row < heights_.size() ? heights_[row] : 0; }
    void SetColWidth(int col, int width);
    void SetRowHeight(int row, int height);
    // The columns share the grid's width equally: round((width - 5) / 3) each.
    bool EqualColumns() const { return equalColumns_; }
    void SetEqualColumns(bool equal);
    int FontSize() const { return fontSize_; }
    void SetFontSize(int size);

    // The look of a cell. A fixed cell whose column is not below the count of fixed rows takes
    // FixedColParam, else one whose row is not below the count of fixed columns FixedRowParam,
    // else TopLeftCorner: the counts are crossed, so with one fixed row and one fixed column the
    // header row after the corner takes FixedColParam and the first column FixedRowParam.
    CellLook LookOf(int col, int row) const;
    // Width of each of the three equal columns in a grid this wide: round((width - 5) / 3).
    static int EqualColumnWidth(int gridWidth);
    // Where a text of `extent` starts to be centred between `low` and `high`:
    // round((low + high) / 2) - round(extent / 2), halves to the even integer.
    static int CentredStart(int low, int high, int extent);

signals:
    void cellChanged(int col, int row);
    void layoutChanged();

private:
    int index(int col, int row) const { return row * cols_ + col; }

    int cols_ = 0;
    int rows_ = 0;
    int fixedCols_ = 0;
    int fixedRows_ = 0;
    bool equalColumns_ = false;
    int fontSize_ = 0;
    QVector<Cell> cells_;
    QVector<int> widths_;
    QVector<int> heights_;
};

} // namespace provixm::session
