/*
 * Loads TTestBuf into memory and serves it as a table model with a current row. open() fills
 * rows_, value() turns a row into cells for data(), and the two setters write to the database
 * first and to the row second. PU and PI are not stored: they are computed on request from the
 * row's percentages and the current row of the meter type dataset, so signals of that dataset make
 * the views read these cells again.
 */
#include "core/data/testbuf.h"

#include "core/data/dataset.h"
#include "core/data/dbconnection.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cmath>
#include <numbers>

namespace provixm::data {

namespace {
// These values serve both as model column numbers and as indexes into columnNames(), so the two
// lists must keep the same order. The 22 entries before CU are the stored columns that open()
// looks up; CU, CI and CAngle are calculated.
enum Col {
    CIndex,
    CNumPointBuf,
    CNumPoint,
    CNumPoint1,
    CPersentU,
    CPhaseUA,
    CPhaseUB,
    CPhaseUC,
    CPersentI,
    CPhaseIA,
    CPhaseIB,
    CPhaseIC,
    CKM,
    CLC,
    CFrequency,
    CTimeS,
    CMeasureMax,
    CMeasureMin,
    CCountMeasure,
    CEnergy,
    CTarif,
    CMode,
    CU,
    CI,
    CAngle
};
} // namespace

const QStringList& TestBuf::columnNames() {
    static const QStringList names = {
        "PIndex",        "PNumPointBuf", "PNumPoint",  "PNumPoint1", "PPersentU",   "PPhaseUA",
        "PPhaseUB",      "PPhaseUC",     "PPersentI",  "PPhaseIA",   "PPhaseIB",    "PPhaseIC",
        "PKM",           "PLC",          "PFrequency", "PTimeS",     "PMeasureMax", "PMeasureMin",
        "PCountMeasure", "PEnergy",      "PTarif",     "PMode",      "PU",          "PI",
        "PAngle"};
    return names;
}

TestBuf::TestBuf(const QString& connection, const Dataset& tip, QObject* parent)
    : QAbstractTableModel(parent), connection_(connection), tip_(tip) {
    // Another current type, an edit of it or a reload can change PUnom or PInom. The dataset is
    // held by reference, so it must outlive this model's use of it.
    connect(&tip_, &Dataset::currentRowChanged, this, &TestBuf::typeChanged);
    connect(&tip_, &Dataset::dataChanged, this, &TestBuf::typeChanged);
    connect(&tip_, &Dataset::modelReset, this, &TestBuf::typeChanged);
}

// The select runs before the model reset, so when it fails the earlier rows, the current row and
// open_ stay as they were and only error_ changes.
bool TestBuf::open() {
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("select * from TTestBuf order by PNumPoint1, PIndex"))) {
        error_ = DbConnection::EngineMessage(q.lastError());
        return false;
    }
    const QSqlRecord rec = q.record();
    // Positions are found by name because "select *" leaves the order to the table. A missing
    // column gives -1, for which get() returns a null variant, read below as 0, false or empty
    // text.
    int at[StoredColumns];
    for (int c = 0; c < StoredColumns; ++c)
        at[c] = rec.indexOf(columnNames()[c]);
    auto get = [&](int c) { return at[c] < 0 ? QVariant() : q.value(at[c]); };
    beginResetModel();
    rows_.clear();
    while (q.next()) {
        TestPoint p;
        p.PIndex = get(CIndex).toInt();
        p.PNumPointBuf = get(CNumPointBuf).toInt();
        p.PNumPoint = get(CNumPoint).toInt();
        p.PNumPoint1 = get(CNumPoint1).toInt();
        p.PPersentU = get(CPersentU).toInt();
        p.PPhaseUA = get(CPhaseUA).toInt() != 0;
        p.PPhaseUB = get(CPhaseUB).toInt() != 0;
        p.PPhaseUC = get(CPhaseUC).toInt() != 0;
        p.PPersentI = get(CPersentI).toDouble();
        p.PPhaseIA = get(CPhaseIA).toInt() != 0;
        p.PPhaseIB = get(CPhaseIB).toInt() != 0;
        p.PPhaseIC = get(CPhaseIC).toInt() != 0;
        p.PKM = get(CKM).toDouble();
        p.PLC = get(CLC).toInt();
        p.PFrequency = get(CFrequency).toDouble();
        p.PTimeS = get(CTimeS).toInt();
        p.PMeasureMax = get(CMeasureMax).toDouble();
        p.PMeasureMin = get(CMeasureMin).toDouble();
        p.PCountMeasure = get(CCountMeasure).toInt();
        p.PEnergy = get(CEnergy).toDouble();
        p.PTarif = get(CTarif).toString();
        p.PMode = PointKindFromNumber(get(CMode).toInt());
        rows_.push_back(std::move(p));
    }
    open_ = true;
    current_ = rows_.isEmpty() ? -1 : 0;
    endResetModel();
    error_.clear();
    // Sent after endResetModel(), so listeners already see the new rows, and sent even if the
    // number is the same, since another point may now stand behind it.
    emit currentRowChanged(current_);
    return true;
}

void TestBuf::close() {
    if (!open_)
        return;
    beginResetModel();
    rows_.clear();
    current_ = -1;
    open_ = false;
    endResetModel();
}

// The pointer leads into rows_, so it must not be kept across open() or close(). Null means there
// is no current row.
const TestPoint* TestBuf::current() const {
    return current_ >= 0 && current_ < rows_.size() ? &rows_[current_] : nullptr;
}

bool TestBuf::setCurrentRow(int row) {
    // -1 is accepted and means no current row; a closed model refuses even that.
    if (!open_ || row < -1 || row >= rows_.size())
        return false;
    if (row != current_) {
        current_ = row;
        emit currentRowChanged(current_);
    }
    return true;
}

// From -1 this moves to row 0. With three rows and current row 2, the test 3 < 3 fails, so the row
// stays and the result is false.
bool TestBuf::next() {
    return current_ + 1 < rows_.size() && setCurrentRow(current_ + 1);
}

bool TestBuf::prior() {
    return current_ > 0 && setCurrentRow(current_ - 1);
}

// `row` is a position in rows_, while the update finds its record by PIndex. If the update fails,
// the row in memory keeps its old count and no dataChanged is sent.
bool TestBuf::setCountMeasure(int row, int count) {
    if (row < 0 || row >= rows_.size())
        return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("update TTestBuf set PCountMeasure = ? where PIndex = ?"));
    q.addBindValue(count);
    q.addBindValue(rows_[row].PIndex);
    if (!q.exec()) {
        error_ = DbConnection::EngineMessage(q.lastError());
        return false;
    }
    rows_[row].PCountMeasure = count;
    emit dataChanged(index(row, CCountMeasure), index(row, CCountMeasure));
    return true;
}

bool TestBuf::setEnergy(int row, std::optional<double> energy) {
    if (row < 0 || row >= rows_.size())
        return false;
    QSqlQuery q(QSqlDatabase::database(connection_, false));
    q.prepare(QStringLiteral("update TTestBuf set PEnergy = ? where PIndex = ?"));
    // An absent energy is bound as a null of type double. The row in memory then gets 0, the same
    // value open() would read back from that null.
    q.addBindValue(energy ? QVariant(*energy) : QVariant(QMetaType(QMetaType::Double)));
    q.addBindValue(rows_[row].PIndex);
    if (!q.exec()) {
        error_ = DbConnection::EngineMessage(q.lastError());
        return false;
    }
    rows_[row].PEnergy = energy.value_or(0);
    emit dataChanged(index(row, CEnergy), index(row, CEnergy));
    return true;
}

std::optional<double> TestBuf::angleFor(double km, int lc) {
    if (km == 1)
        return 0.0;
    if (km == -1)
        return 180.0;
    if (km < -1 || km > 1 || (lc != 1 && lc != 2))
        return std::nullopt;
    const double a = std::acos(km) * 180.0 / std::numbers::pi;
    // Positive factors lag with L, negative ones lag with C.
    const bool lagging = km >= 0 ? lc == 1 : lc == 2;
    return lagging ? a : 360.0 - a;
}

// The row's percentage of the type's PUnom: 80 % of 220 gives 176. Without a current type there is
// no nominal value to scale, so the result is empty rather than 0.
std::optional<double> TestBuf::PU(int row) const {
    if (row < 0 || row >= rows_.size() || tip_.currentRow() < 0)
        return std::nullopt;
    return rows_[row].PPersentU * tip_.value(QStringLiteral("PUnom")).toDouble() / 100.0;
}

std::optional<double> TestBuf::PI(int row) const {
    if (row < 0 || row >= rows_.size() || tip_.currentRow() < 0)
        return std::nullopt;
    return tip_.value(QStringLiteral("PInom")).toDouble() * rows_[row].PPersentI / 100.0;
}

std::optional<double> TestBuf::PAngle(int row) const {
    if (row < 0 || row >= rows_.size())
        return std::nullopt;
    return angleFor(rows_[row].PKM, rows_[row].PLC);
}

// Covers the columns CU to CI of all rows; PAngle is left out because it depends on the row alone.
// The check for rows keeps the last index from being built with row -1.
void TestBuf::typeChanged() {
    if (!rows_.isEmpty())
        emit dataChanged(index(0, CU), index(int(rows_.size()) - 1, CI));
}

QVariant TestBuf::value(int row, int column) const {
    if (row < 0 || row >= rows_.size())
        return {};
    const TestPoint& p = rows_[row];
    // A calculated value that does not exist becomes a null variant, so the cell stays blank
    // instead of showing 0.
    auto opt = [](const std::optional<double>& v) { return v ? QVariant(*v) : QVariant(); };
    switch (column) {
    case CIndex:
        return p.PIndex;
    case CNumPointBuf:
        return p.PNumPointBuf;
    case CNumPoint:
        return p.PNumPoint;
    case CNumPoint1:
        return p.PNumPoint1;
    case CPersentU:
        return p.PPersentU;
    case CPhaseUA:
        return p.PPhaseUA;
    case CPhaseUB:
        return p.PPhaseUB;
    case CPhaseUC:
        return p.PPhaseUC;
    case CPersentI:
        return p.PPersentI;
    case CPhaseIA:
        return p.PPhaseIA;
    case CPhaseIB:
        return p.PPhaseIB;
    case CPhaseIC:
        return p.PPhaseIC;
    case CKM:
        return p.PKM;
    case CLC:
        return p.PLC;
    case CFrequency:
        return p.PFrequency;
    case CTimeS:
        return p.PTimeS;
    case CMeasureMax:
        return p.PMeasureMax;
    case CMeasureMin:
        return p.PMeasureMin;
    case CCountMeasure:
        return p.PCountMeasure;
    case CEnergy:
        return p.PEnergy;
    case CTarif:
        return p.PTarif;
    case CMode:
        return ToNumber(p.PMode);
    case CU:
        return opt(PU(row));
    case CI:
        return opt(PI(row));
    case CAngle:
        return opt(PAngle(row));
    default:
        return {};
    }
}

// A flat table has no children, so a valid parent must report 0 rows, and likewise 0 columns
// below.
int TestBuf::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int TestBuf::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(columnNames().size());
}

QVariant TestBuf::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return value(index.row(), index.column());
}

QVariant TestBuf::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return columnNames().value(section);
    return section + 1;
}

Qt::ItemFlags TestBuf::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid() && index.column() == CCountMeasure)
        f |= Qt::ItemIsEditable;
    return f;
}

// Text that is not an integer is refused before the database is touched. The row range is checked
// in setCountMeasure(), which also sends dataChanged.
bool TestBuf::setData(const QModelIndex& index, const QVariant& value, int role) {
    bool ok = false;
    const int n = value.toInt(&ok);
    if (!index.isValid() || role != Qt::EditRole || index.column() != CCountMeasure || !ok)
        return false;
    return setCountMeasure(index.row(), n);
}

} // namespace provixm::data
