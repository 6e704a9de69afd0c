/*
 * Shows the core's result table read-only, one model row per result, and colours the result column
 * by the checked regime. The table's signals drive the row count and the regime buttons drive
 * repainting. rows_ is the count already announced to the views, and it moves only between the
 * begin and end calls that Qt requires.
 */
#include "gui/models/resulttablemodel.h"

#include "core/execution/cellcolours.h"
#include "core/results/resultsteps.h"
#include "core/session/resulttable.h"
#include "core/session/session.h"

#include <QColor>

namespace provixm::gui {

namespace {

// Three decimals, as the point table shows errors.
QString NumberText(double value) {
    return results::ResultFormat(value);
}

} // namespace

ResultTableModel::ResultTableModel(session::ResultTable& table, session::Session& session,
                                   QObject* parent)
    : QAbstractTableModel(parent), table_(table), session_(session), rows_(table.RowCount()) {
    connect(&table_, &session::ResultTable::rowAppended, this, &ResultTableModel::RowAppended);
    connect(&table_, &session::ResultTable::cleared, this, &ResultTableModel::Cleared);
    // The result colour depends on the checked regime, so each of these buttons triggers a
    // repaint. A switch that changes two of them repaints twice.
    for (session::ControlState* button :
         {&session_.RBPower, &session_.RBMeasureCH, &session_.RBMeasureP, &session_.RBKalib,
          &session_.RBEnergy})
        connect(button, &session::ControlState::checkedChanged, this,
                &ResultTableModel::RegimeChanged);
}

int ResultTableModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : rows_;
}

int ResultTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant ResultTableModel::data(const QModelIndex& index, int role) const {
    // Checked against the announced count, not the table's own, which may already be larger.
    if (!index.isValid() || index.row() >= rows_)
        return {};
    const session::ResultRow& row = table_.Rows().at(index.row());
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case ID:
            return QString::number(row.ID);
        case Result:
            return NumberText(row.Result);
        case Middle:
            return NumberText(row.Middle);
        case SKO:
            return NumberText(row.SKO);
        default:
            return {};
        }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        if (index.column() == Result) {
            const session::Rgb c = execution::ChannelResultColour(row, session_.checkedRegime());
            return QColor(c.r, c.g, c.b);
        }
        return {};
    case Qt::ForegroundRole:
        // The text is black whatever the palette, as the cell's background does not come from the
        // palette either.
        return index.column() == Result ? QVariant(QColor(Qt::black)) : QVariant();
    default:
        return {};
    }
}

QVariant ResultTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Row headers come from the base class, which numbers them from 1.
    if (orientation != Qt::Horizontal)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return {};
    switch (section) {
    case ID:
        return QStringLiteral("№ Точки");
    case Result:
        return QStringLiteral("Результат");
    case Middle:
        return QStringLiteral("Среднее");
    case SKO:
        return QStringLiteral("СКО");
    default:
        return {};
    }
}

// An index already covered is ignored. Otherwise all rows up to it are announced together: with 5
// rows known, index 7 inserts rows 5 to 7 and the count becomes 8.
void ResultTableModel::RowAppended(int index) {
    if (index < rows_)
        return;
    beginInsertRows({}, rows_, index);
    rows_ = index + 1;
    endInsertRows();
}

void ResultTableModel::Cleared() {
    beginResetModel();
    // The count is read again instead of being set to 0, so the model follows whatever the table
    // holds now.
    rows_ = table_.RowCount();
    endResetModel();
}

void ResultTableModel::RegimeChanged() {
    // An empty table has no last row to name. Only the background role is announced, since texts
    // do not depend on the regime.
    if (rows_ > 0)
        emit dataChanged(index(0, Result), index(rows_ - 1, Result), {Qt::BackgroundRole});
}

} // namespace provixm::gui
