#pragma once

#include "core/session/cellgrid.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QHash>
#include <QPoint>

namespace provixm::gui {

// A table model over one of the core's colour cell grids (GridTest, GridView). The grid's fixed
// row and fixed column (one of each at most, as the test window lays them out) are the model's
// header sections; the other cells are its items. A changed cell announces itself alone:
// dataChanged for that one item or headerDataChanged for that one section.
class CellGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit CellGridModel(session::CellGrid& grid, QObject* parent = nullptr);

    session::CellGrid& grid() const { return grid_; }
    // Grid coordinates of an item, and the item of a non-fixed cell.
    QPoint cellOf(const QModelIndex& index) const;
    QModelIndex indexOf(int col, int row) const;

    // Text colour of one cell; the window-text colour unless set. Kept until the layout changes.
    QColor textColour(int col, int row) const;
    void setTextColour(int col, int row, const QColor& colour);

    static QColor toColor(const session::Rgb& rgb) { return QColor(rgb.r, rgb.g, rgb.b); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

signals:
    // Counts, sizes or font of the grid changed (after the model took the new counts).
    void gridLayoutChanged();

private:
    void cellChanged(int col, int row);
    void layoutChanged();
    QVariant cellData(int col, int row, int role) const;
    static quint64 key(int col, int row) { return (quint64(quint32(row)) << 32) | quint32(col); }

    session::CellGrid& grid_;
    int rows_ = 0;
    int cols_ = 0;
    QHash<quint64, QColor> textColours_;
};

} // namespace provixm::gui
