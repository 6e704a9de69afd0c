#pragma once

#include "core/session/cellgrid.h"

#include <QColor>
#include <QFont>
#include <QTableView>
#include <array>

namespace provixm::gui {

class CellGridModel;

// The colour cell grid of the test window (GridTest, GridView) over one of the core's cell
// grids: every cell with its own background and text colour, every text centred in its cell,
// the fixed row and column in one of three looks, and no selection or focus colour. A right
// click selects the cell under the pointer as a left click does. A changed cell repaints only
// itself; a text or colour set to what the cell holds repaints nothing.
class ColourCellGrid : public QTableView {
    Q_OBJECT
public:
    // The look of one class of fixed cells: background, font and text colour.
    struct Look {
        QColor colour;
        QFont font;
        QColor textColour;
    };

    explicit ColourCellGrid(session::CellGrid& grid, QWidget* parent = nullptr);

    session::CellGrid& Grid() const;
    CellGridModel& Model() const { return *model_; }

    // FixedRowParam, FixedColParam and TopLeftCorner; Ordinary gives the look of a cell no one
    // has coloured. Setting a look repaints the grid.
    const Look& LookFor(session::CellLook look) const;
    void SetLook(session::CellLook look, const Look& value);

    // The font of the ordinary cells: this family, in the grid's font size when it gives one.
    void SetCellFontFamily(const QString& family);
    void SetTextColour(int col, int row, const QColor& colour);

    // A cell in grid coordinates: its rectangle in this widget's coordinates (empty when it is
    // not shown), the colours it is drawn with.
    QRect CellRect(int col, int row) const;
    QColor CellBackground(int col, int row) const;
    QString CellText(int col, int row) const;
    // The selected cell in grid coordinates; (-1, -1) when none.
    QPoint CurrentCell() const;

    // Draws one cell's background and centred text into `rect`.
    static void PaintCell(QPainter& painter, const QRect& rect, const QString& text,
                          const QColor& background, const QFont& font, const QColor& textColour);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ApplyLayout();
    void ApplyColumnWidths();
    int GridLine() const;
    Look LookOfCell(int col, int row) const;

    CellGridModel* model_;
    QString cellFamily_ = QStringLiteral("Arial");
    std::array<Look, 4> looks_;
    bool layoutPending_ = false;
};

} // namespace provixm::gui
