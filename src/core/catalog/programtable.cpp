/*
 * Presents a test program to Qt views as an editable table with one row per point. The leading
 * columns share their numbers with the program grid, which supplies their titles and texts; the
 * remaining ones are handled here, and some are calculated from the point and the current
 * TipRecord. An edit enters through setData, which lets flags decide whether the cell accepts it,
 * then parses the text or sets a phase flag, announces the row and marks the program modified.
 * Adding, removing and moving points all finish in touched, which restores the numbering.
 */
#include "core/catalog/programtable.h"

#include "core/data/fieldcatalog.h"
#include "core/data/fieldinput.h"
#include "core/data/pointtexts.h"
#include "core/data/testbuf.h"
#include "core/execution/cellcolours.h"
#include "core/execution/programgrid.h"
#include "core/link/conversions.h"

#include <QLocale>
#include <algorithm>
#include <array>

namespace provixm::catalog {

using C = PointColumn;
using data::PointKind;

// The editor's first columns are the program grid's, in its order.
static_assert(int(C::PMode) == int(execution::ProgramColumn::PMode) &&
              int(C::PMode) + 1 == execution::ProgramColumnCount);

namespace {

// The phase flag of a phase column, through the program grid's columns that come first.
template <typename Point> auto phaseFlag(Point& p, C c) {
    // Columns past the grid's range give a null pointer and are never cast to ProgramColumn. Being
    // a template, it yields a read-only pointer for a const point and a writable one for setData.
    return int(c) < execution::ProgramColumnCount
               ? execution::ProgramGrid::phaseFlag(p, execution::ProgramColumn(int(c)))
               : nullptr;
}

// Only whether the pointer is null matters here, so a default point serves as the probe.
bool isPhase(C c) {
    static const data::TestPoint none{};
    return phaseFlag(none, c) != nullptr;
}

bool calculated(C c) {
    return c == C::PU || c == C::PI || c == C::PAngle || c == C::PNumPoint1;
}

// The order sets both the choice list for PMode and the way back from a chosen text, since setText
// uses the position in that list as an index into this array.
constexpr PointKind kKinds[] = {PointKind::Error, PointKind::Sensitivity, PointKind::Creep,
                                PointKind::CountingDevice};

} // namespace

ProgramTable::ProgramTable(QObject* parent) : QAbstractTableModel(parent) {}

// The numbering done here does not count as an edit: the modified flag is cleared last, after
// views have been told to reload.
void ProgramTable::setProgram(const TestProgram& program) {
    beginResetModel();
    program_ = program;
    program_.Renumber();
    endResetModel();
    setModified(false);
}

// Refreshes all cells because the calculated voltages, currents and the background colour depend
// on this record. The program itself is unchanged, so the modified flag stays as it was.
void ProgramTable::setTip(const std::optional<data::TipRecord>& tip) {
    tip_ = tip;
    if (!program_.Points.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, PointColumnCount - 1));
}

void ProgramTable::setModified(bool modified) {
    if (modified_ == modified)
        return;
    modified_ = modified;
    emit modifiedChanged(modified);
}

// The common end of structural edits, to be called after the row change is complete. Renumbering
// can alter rows other than the one edited, so column 0 is announced for the whole table; with no
// points left there is no valid index to announce.
void ProgramTable::touched() {
    program_.Renumber();
    if (!program_.Points.isEmpty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, 0));
    setModified(true);
}

int ProgramTable::addPoint() {
    return insertPoint(rowCount());
}

int ProgramTable::insertPoint(int row) {
    // Out-of-range rows are pulled to the nearest end: with 3 points, row 10 becomes 3 and repeats
    // the last point, while row -1 becomes 0 and starts from the default point.
    row = std::clamp(row, 0, rowCount());
    // A new point repeats the one before it, so a series of similar points is quick to enter.
    data::TestPoint p = row > 0 ? program_.Points[row - 1] : TestProgram::DefaultPoint();
    beginInsertRows({}, row, row);
    program_.Points.insert(row, p);
    endInsertRows();
    touched();
    return row;
}

bool ProgramTable::removePoint(int row) {
    if (row < 0 || row >= rowCount())
        return false;
    beginRemoveRows({}, row, row);
    program_.Points.remove(row);
    endRemoveRows();
    touched();
    return true;
}

bool ProgramTable::movePoint(int row, int delta) {
    const int to = row + delta;
    if (row < 0 || row >= rowCount() || to < 0 || to >= rowCount() || delta == 0)
        return false;
    // Qt expects the row before which the moved one lands, counted before the move. Moving row 1
    // down by one gives to = 2 but needs 3 here; passing 2 would mean no move, and Qt refuses
    // that. Moving up needs no correction, and Points.move takes the final position in both cases.
    beginMoveRows({}, row, row, {}, delta > 0 ? to + 1 : to);
    program_.Points.move(row, to);
    endMoveRows();
    touched();
    return true;
}

QString ProgramTable::title(PointColumn column) {
    if (int(column) < execution::ProgramColumnCount)
        return execution::ProgramGrid::title(execution::ProgramColumn(int(column)));
    switch (column) {
    case C::PU:
        return QStringLiteral("U, В");
    case C::PI:
        return QStringLiteral("I, А");
    case C::PAngle:
        return QStringLiteral("Угол");
    case C::PEnergy:
        return QStringLiteral("Энергия, кВт*ч");
    default:
        return QStringLiteral("Тариф");
    }
}

// Concealing depends on the point's kind and does not erase anything: the stored energy or tariff
// stays in the point and shows again when the kind returns to CountingDevice.
bool ProgramTable::concealed(int row, PointColumn column) const {
    if (row < 0 || row >= rowCount())
        return false;
    const data::TestPoint& p = program_.Points[row];
    if (column == C::PEnergy || column == C::PTarif)
        return p.PMode != PointKind::CountingDevice;
    if (int(column) < execution::ProgramColumnCount)
        return execution::ConcealedByPointKind(execution::ProgramColumn(int(column)),
                                               data::ToNumber(p.PMode));
    return false;
}

QString ProgramTable::text(int row, PointColumn column) const {
    if (row < 0 || row >= rowCount() || concealed(row, column) || isPhase(column))
        return {};
    const data::TestPoint& p = program_.Points[row];
    if (int(column) < execution::ProgramColumnCount)
        return execution::ProgramGrid::pointText(p, execution::ProgramColumn(int(column)));
    switch (column) {
    // Percentages are applied to the nominal values of the TipRecord: 110 % of a PUnom of 230
    // shows as 253.00, and 50 % of a PInom of 5 shows as 2.500. Without a record the cell stays
    // empty. The C locale keeps the decimal point a ".", whatever the system settings.
    case C::PU:
        return tip_ ? QLocale::c().toString(p.PPersentU * tip_->PUnom / 100.0, 'f', 2) : QString();
    case C::PI:
        return tip_ ? QLocale::c().toString(tip_->PInom * p.PPersentI / 100.0, 'f', 3) : QString();
    case C::PAngle: {
        const std::optional<double> a = data::TestBuf::angleFor(p.PKM, p.PLC);
        return a ? QLocale::c().toString(*a, 'f', 1) : QString();
    }
    case C::PEnergy:
        return QString::fromLatin1(link::GeneralText(p.PEnergy));
    case C::PTarif:
        return p.PTarif;
    default:
        return {};
    }
}

std::optional<session::Rgb> ProgramTable::background(int row, PointColumn column) const {
    if (column != C::PPersentI || row < 0 || row >= rowCount())
        return std::nullopt;
    const data::TestPoint& p = program_.Points[row];
    const std::optional<double> current =
        tip_ ? std::optional<double>(tip_->PInom * p.PPersentI / 100.0) : std::nullopt;
    return execution::ProgramCurrentColour(current, tip_ ? tip_->PImax : 0);
}

// Positions carry meaning: for PLC the index is the stored value 0 to 2, and for PMode it is the
// index into kKinds. Other columns get an empty list.
QStringList ProgramTable::choices(PointColumn column) {
    QStringList list;
    if (column == C::PLC)
        for (int lc = 0; lc <= 2; ++lc)
            list << data::LoadCharacterText(lc);
    if (column == C::PMode)
        for (PointKind k : kKinds)
            list << data::PointKindText(data::ToNumber(k));
    return list;
}

bool ProgramTable::setText(data::TestPoint& p, PointColumn column, const QString& input) {
    const QString text = input.trimmed();
    // The numbers of a point, each read by its field's rule ("." as the decimal point, its
    // decimals and range).
    const auto numeric = [&](data::Field field, auto& target) {
        // Input that passes the rule but holds no value is refused too, so a cleared cell cannot
        // overwrite a number. The target is assigned only on success, after conversion to the
        // field's own type.
        const data::FieldInput in = data::FieldInput::Parse(data::FieldCatalog::Rule(field), text);
        if (!in.Ok() || !in.value)
            return false;
        target = std::remove_reference_t<decltype(target)>(*in.value);
        return true;
    };
    using data::Field;
    switch (column) {
    case C::PPersentU:
        return numeric(Field::PointPerU, p.PPersentU);
    case C::PTimeS:
        return numeric(Field::PointTimeS, p.PTimeS);
    case C::PCountMeasure:
        return numeric(Field::PointCountMeasure, p.PCountMeasure);
    case C::PPersentI:
        return numeric(Field::PointPerI, p.PPersentI);
    case C::PKM:
        return numeric(Field::PointKM, p.PKM);
    case C::PFrequency:
        return numeric(Field::PointFrequency, p.PFrequency);
    case C::PMeasureMax:
        return numeric(Field::PointMeasureMax, p.PMeasureMax);
    case C::PMeasureMin:
        return numeric(Field::PointMeasureMin, p.PMeasureMin);
    case C::PEnergy:
        return numeric(Field::PointEnergy, p.PEnergy);
    case C::PLC: {
        // The lookup is exact once the input is upper-cased, so it depends on the choice texts
        // being in upper case. PMode below does the same with lower case.
        const int lc = choices(C::PLC).indexOf(text.toUpper());
        if (lc < 0)
            return false;
        p.PLC = lc;
        return true;
    }
    case C::PMode: {
        const int k = choices(C::PMode).indexOf(text.toLower());
        if (k < 0)
            return false;
        p.PMode = kKinds[k];
        return true;
    }
    case C::PTarif:
        p.PTarif = text;
        return true;
    default:
        return false;
    }
}

// A table has no child rows, so a valid parent must report 0; columnCount follows the same rule.
int ProgramTable::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(program_.Points.size());
}

int ProgramTable::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : PointColumnCount;
}

QVariant ProgramTable::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const C column = C(index.column());
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return text(row, column);
    case Qt::CheckStateRole:
        // Columns without a phase flag return an empty value, which keeps views from drawing a
        // check box in them.
        if (const bool* on = phaseFlag(program_.Points[row], column))
            return *on ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return column == C::PTarif ? QVariant() : QVariant(Qt::AlignCenter);
    case BackgroundRgbRole:
        // Packs the colour as 0xRRGGBB: r 1, g 2, b 3 give 0x010203.
        if (const std::optional<session::Rgb> rgb = background(row, column))
            return (quint32(rgb->r) << 16) | (quint32(rgb->g) << 8) | quint32(rgb->b);
        return {};
    case ChoicesRole:
        return choices(column);
    default:
        return {};
    }
}

QVariant ProgramTable::headerData(int section, Qt::Orientation orientation, int role) const {
    // The vertical header falls through to the base class, which numbers rows from 1.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < PointColumnCount)
        return title(C(section));
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags ProgramTable::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const C column = C(index.column());
    // setData relies on this answer, so a calculated or concealed cell is closed to programmatic
    // changes as well as to the user.
    if (calculated(column) || concealed(index.row(), column))
        return f;
    if (isPhase(column))
        return f | Qt::ItemIsUserCheckable;
    return f | Qt::ItemIsEditable;
}

bool ProgramTable::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || !(flags(index) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
        return false;
    data::TestPoint& p = program_.Points[index.row()];
    const C column = C(index.column());
    // Phase cells accept only the check state role, and only the value Qt::Checked (2) sets the
    // flag; other numbers clear it. The remaining cells accept only text that setText can store,
    // and a refused value leaves the modified flag alone.
    if (isPhase(column)) {
        if (role != Qt::CheckStateRole)
            return false;
        *phaseFlag(p, column) = value.toInt() == Qt::Checked;
    } else if (role != Qt::EditRole || !setText(p, column, value.toString())) {
        return false;
    }
    // A kind change shows or hides other cells of the row.
    emit dataChanged(this->index(index.row(), 0), this->index(index.row(), PointColumnCount - 1));
    setModified(true);
    return true;
}

} // namespace provixm::catalog
