/*
 * Presents the points held in the TestBuf of TDM as a table model, one row for a point and one
 * column for each ProgramColumn. Cell values are read from the buffer when a view asks, so the
 * buffer's reset and change signals are passed on as the grid's own. Column visibility comes from
 * TestWindowState and one local flag, while the concealment of a single value depends on the mode
 * of its point. Edits go back through the buffer's setters, the measurement count by setData() and
 * the energy by DBEditEh2Exit().
 */
#include "core/execution/programgrid.h"

#include "core/data/fieldcatalog.h"
#include "core/data/fieldinput.h"
#include "core/data/pointtexts.h"
#include "core/data/tdm.h"
#include "core/execution/cellcolours.h"
#include "core/execution/testwindowstate.h"
#include "core/link/conversions.h"

#include <QLocale>
#include <array>

namespace provixm::execution {

namespace {

using C = ProgramColumn;

struct ColumnLook {
    const char* title;
    int width; // 0: fitted to the content
};

// Indexed by the numeric value of ProgramColumn, so the entries must stay in the order of the
// enum: PTimeS is 12 and finds the entry of 66 pixels. A new enumerator needs its entry at the
// same place, or the titles and widths behind it shift.
const std::array<ColumnLook, ProgramColumnCount> kColumns{{
    {"№", 35},
    {"%U", 0},
    {"UA", 25},
    {"UB", 26},
    {"UC", 26},
    {"%I", 0},
    {"IA", 25},
    {"IB", 26},
    {"IC", 28},
    {"KM", 36},
    {"LC", 35},
    {"Частота, Гц", 0},
    {"Т,сек(мин)", 66},
    {"% max", 53},
    {"% min", 50},
    {"Кол. Изм.", 62},
    {"Режим", 0},
}};

QString number(double x) {
    return QString::fromLatin1(link::GeneralText(x));
}

// Red goes to bits 16 to 23, green to 8 to 15, blue to 0 to 7: 255, 128, 0 gives 0xFF8000.
quint32 rgbNumber(const session::Rgb& c) {
    return (quint32(c.r) << 16) | (quint32(c.g) << 8) | quint32(c.b);
}

} // namespace

// pointKind is the number data::ToNumber() gives for a point's mode. Kinds 1 and 2 conceal both
// limits and the count, kind 3 the count and the time, kind 5 the count alone.
bool ConcealedByPointKind(ProgramColumn column, int pointKind) {
    switch (column) {
    case C::PMeasureMax:
    case C::PMeasureMin:
        return pointKind == 1 || pointKind == 2;
    case C::PCountMeasure:
        return pointKind == 1 || pointKind == 2 || pointKind == 3 || pointKind == 5;
    case C::PTimeS:
        return pointKind == 3;
    default:
        return false;
    }
}

// The model keeps references to tdm, its test buffer and the window state, so all three must
// outlive its use.
ProgramGrid::ProgramGrid(data::TDM& tdm, const TestWindowState& window, QObject* parent)
    : QAbstractTableModel(parent), tdm_(tdm), buf_(tdm.ADOTestBuf()), window_(window) {
    // The two reset signals are forwarded as a pair, so that views drop their indexes before the
    // buffer's rows are replaced and read again afterwards.
    connect(&buf_, &QAbstractItemModel::modelAboutToBeReset, this, &ProgramGrid::beginResetModel);
    connect(&buf_, &QAbstractItemModel::modelReset, this, &ProgramGrid::endResetModel);
    connect(&buf_, &QAbstractItemModel::dataChanged, this, &ProgramGrid::rowsChanged);
    connect(&window_, &TestWindowState::changed, this, &ProgramGrid::columnsChanged);
}

QString ProgramGrid::title(ProgramColumn column) {
    return QString::fromUtf8(kColumns[int(column)].title);
}

// A table width of 0 becomes an empty optional, and headerData() then returns no value for
// WidthRole: "%U" gives none, "KM" gives 36.
std::optional<int> ProgramGrid::width(ProgramColumn column) {
    const int w = kColumns[int(column)].width;
    return w > 0 ? std::optional<int>(w) : std::nullopt;
}

bool ProgramGrid::columnVisible(ProgramColumn column) const {
    switch (column) {
    case C::PFrequency:
        return !frequencyHidden_;
    case C::PTimeS:
        return window_.ColumnPTimeS;
    case C::PMeasureMax:
        return window_.ColumnPMeasureMax;
    case C::PMeasureMin:
        return window_.ColumnPMeasureMin;
    case C::PCountMeasure:
        return window_.ColumnPCountMeasure;
    default:
        return true;
    }
}

QString ProgramGrid::text(int row, ProgramColumn column) const {
    if (row < 0 || row >= buf_.count())
        return {};
    return pointText(buf_.rows()[row], column);
}

// The pointer leads into the point passed in, so a caller can change the flag through it, and it
// is valid no longer than that point.
bool* ProgramGrid::phaseFlag(data::TestPoint& p, ProgramColumn column) {
    switch (column) {
    case C::PPhaseUA:
        return &p.PPhaseUA;
    case C::PPhaseUB:
        return &p.PPhaseUB;
    case C::PPhaseUC:
        return &p.PPhaseUC;
    case C::PPhaseIA:
        return &p.PPhaseIA;
    case C::PPhaseIB:
        return &p.PPhaseIB;
    case C::PPhaseIC:
        return &p.PPhaseIC;
    default:
        return nullptr;
    }
}

const bool* ProgramGrid::phaseFlag(const data::TestPoint& p, ProgramColumn column) {
    // The cast lets both overloads share one switch. The overload above merely takes addresses,
    // and the result leaves here as a pointer to const.
    return phaseFlag(const_cast<data::TestPoint&>(p), column);
}

QString ProgramGrid::pointText(const data::TestPoint& p, ProgramColumn column) {
    switch (column) {
    case C::PNumPoint1:
        return QString::number(p.PNumPoint1);
    case C::PPersentU:
        return QString::number(p.PPersentU);
    case C::PPersentI:
        return number(p.PPersentI);
    case C::PKM:
        return number(p.PKM);
    case C::PLC:
        return data::LoadCharacterText(p.PLC);
    case C::PFrequency:
        return number(p.PFrequency);
    case C::PTimeS:
        return QString::number(p.PTimeS);
    case C::PMeasureMax:
        return number(p.PMeasureMax);
    case C::PMeasureMin:
        return number(p.PMeasureMin);
    case C::PCountMeasure:
        return QString::number(p.PCountMeasure);
    case C::PMode:
        return data::PointKindText(data::ToNumber(p.PMode));
    default:
        return {};
    }
}

bool ProgramGrid::concealed(int row, ProgramColumn column) const {
    if (row < 0 || row >= buf_.count())
        return false;
    return ConcealedByPointKind(column, data::ToNumber(buf_.rows()[row].PMode));
}

std::optional<session::Rgb> ProgramGrid::background(int row, ProgramColumn column) const {
    if (column != C::PPersentI || row < 0 || row >= buf_.count())
        return std::nullopt;
    // Without a current TipRecord the maximum handed to the colour choice is 0.
    const std::optional<data::TipRecord> tip = tdm_.currentTip();
    return ProgramCurrentColour(buf_.PI(row), tip ? tip->PImax : 0);
}

void ProgramGrid::DBFregOutAClick(bool checked) {
    // An unchanged tick ends here, so views do not lay out their columns again for nothing.
    if (frequencyHidden_ == checked)
        return;
    frequencyHidden_ = checked;
    emit columnsChanged();
}

QString ProgramGrid::currentEnergyText() const {
    const data::TestPoint* p = buf_.current();
    return p ? number(p->PEnergy) : QString();
}

bool ProgramGrid::DBEditEh2Exit(const QString& text) {
    const int row = buf_.currentRow();
    if (row < 0)
        return false;
    // An empty text leaves the point without energy; a number must fit the point's range.
    const data::FieldInput energy =
        data::FieldInput::Parse(data::FieldCatalog::Rule(data::Field::PointEnergy), text);
    // The short circuit keeps a value that failed the parse away from the buffer. False also comes
    // back when the buffer itself refuses the value.
    return energy.Ok() && buf_.setEnergy(row, energy.value);
}

// Announces the whole table for a change anywhere in the buffer, because one field can affect
// several cells: a new mode changes what other columns conceal. With 3 points the range runs from
// cell 0, 0 to cell 2, 16. An empty buffer has no corner cells to name, so nothing is emitted.
void ProgramGrid::rowsChanged() {
    if (buf_.count() > 0)
        emit dataChanged(index(0, 0), index(buf_.count() - 1, ProgramColumnCount - 1));
}

int ProgramGrid::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : buf_.count();
}

int ProgramGrid::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : ProgramColumnCount;
}

QVariant ProgramGrid::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= buf_.count() || index.column() >= ProgramColumnCount)
        return {};
    const int row = index.row();
    const auto column = ProgramColumn(index.column());
    switch (role) {
    case Qt::DisplayRole:
        // Concealment blanks the display text alone; EditRole still gives the stored value, and
        // ConcealedRole lets a view tell a concealed cell from an empty one.
        return concealed(row, column) ? QString() : text(row, column);
    case Qt::EditRole:
        // The editable column hands over its raw value instead of text, so that a delegate
        // choosing its editor by type sees a number.
        if (column == C::PCountMeasure)
            return buf_.rows()[row].PCountMeasure;
        return text(row, column);
    case Qt::CheckStateRole:
        if (const bool* on = phaseFlag(buf_.rows()[row], column))
            return int(*on ? Qt::Checked : Qt::Unchecked);
        return {};
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case BackgroundRgbRole:
        if (const std::optional<session::Rgb> c = background(row, column))
            return rgbNumber(*c);
        return {};
    case ConcealedRole:
        return concealed(row, column);
    default:
        return {};
    }
}

QVariant ProgramGrid::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || section < 0 || section >= ProgramColumnCount)
        return {};
    const auto column = ProgramColumn(section);
    switch (role) {
    case Qt::DisplayRole:
        return title(column);
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case WidthRole:
        if (const std::optional<int> w = width(column))
            return *w;
        return {};
    case VisibleRole:
        return columnVisible(column);
    default:
        return {};
    }
}

// Phase cells carry a check state but get no user-checkable flag here, so the boxes are for
// display.
Qt::ItemFlags ProgramGrid::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && ProgramColumn(index.column()) == C::PCountMeasure)
        f |= Qt::ItemIsEditable;
    return f;
}

// The conversion runs ahead of the checks because its outcome is one of them: "abc" leaves ok
// false and is refused. The row is not checked here but handed to the buffer's setter, whose
// result is returned. No dataChanged is emitted here; that is left to the buffer's own signal and
// rowsChanged().
bool ProgramGrid::setData(const QModelIndex& index, const QVariant& value, int role) {
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!index.isValid() || role != Qt::EditRole ||
        ProgramColumn(index.column()) != C::PCountMeasure || !ok)
        return false;
    return buf_.setCountMeasure(index.row(), n);
}

} // namespace provixm::execution
