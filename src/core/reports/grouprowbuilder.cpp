/*
 * Makes the rows of the group protocol in two stages. A starting method describes the point as a
 * map from column name to value, taken from the program, an archived error result or a recorded
 * sub-test; the set methods then add columns whose names end in the place number. append copies
 * the finished map into the dataset, so nothing reaches "Групповой" before that. The "Номера"
 * dataset is handled apart, as a single row that numbers() must create before setNumber or
 * setResult writes to it.
 */
#include "core/reports/grouprowbuilder.h"

#include "core/data/testbuf.h"
#include "core/reports/reportschema.h"
#include "core/reports/reporttexts.h"
#include "core/results/verdict.h"

#include <QLocale>

namespace provixm::reports {

using data::PointKind;

namespace {

// A kind without a letter gives a null string, which leaves the Mode text empty.
QString modeLetter(PointKind mode) {
    switch (mode) {
    case PointKind::Error:
        return QStringLiteral("п");
    case PointKind::Sensitivity:
        return QStringLiteral("ч");
    case PointKind::Creep:
        return QStringLiteral("с");
    case PointKind::CountingDevice:
        return QStringLiteral("су");
    default:
        return {};
    }
}

// Forms the column name of one place: "MeasureSKO" and 2 give "MeasureSKO2".
QString numbered(const char* name, int place) {
    return QString::fromLatin1(name) + QString::number(place);
}

// The power factor and load character back from the archive's text ("0.5 L", "1", "0.8 C").
void parsePowerFactor(const QString& text, double& km, int& lc) {
    // "0.5 L" splits into "0.5" and "L", giving km 0.5 and lc 1. "1" has no second part, and
    // value(1) then returns an empty string instead of failing, so lc is 0.
    const QStringList parts = text.split(QLatin1Char(' '));
    // The C locale reads the decimal point whatever the operator's regional settings; text that is
    // not a number gives 0.
    km = QLocale::c().toDouble(parts.value(0));
    const QString letter = parts.value(1);
    lc = letter == QLatin1String("L") ? 1 : letter == QLatin1String("C") ? 2 : 0;
}

// Converts percent of the nominal values: with PUnom 230 and PInom 5, 50 % and 10 % give 115 V and
// 0.5 A. Without a meter type there is no nominal value, so both columns stay unset.
void setVoltsAndAmperes(GroupRowBuilder::Row& v, double persentU, double persentI,
                        const std::optional<data::TipRecord>& tip) {
    if (!tip)
        return;
    v["U"] = persentU * tip->PUnom / 100.0;
    v["I"] = tip->PInom * persentI / 100.0;
}

// The flags must come in the order of `columns`, the three voltages and then the three currents;
// both callers build their array that way.
void setPhases(GroupRowBuilder::Row& v, const std::array<bool, 6>& phases) {
    const char* columns[] = {"U1", "U2", "U3", "I1", "I2", "I3"};
    for (int i = 0; i < 6; ++i)
        v[QLatin1String(columns[i])] = phases[i] ? 1 : 0;
}

} // namespace

GroupRowBuilder::Row GroupRowBuilder::programPoint(const data::TestPoint& p, int number,
                                                   const std::optional<data::TipRecord>& tip) {
    Row v;
    v["NumPoint"] = number;
    v["PersentU"] = double(p.PPersentU);
    v["PersentI"] = p.PPersentI;
    setVoltsAndAmperes(v, p.PPersentU, p.PPersentI, tip);
    v["KM"] = PowerFactorText(p.PKM, p.PLC).left(6);
    // The angle column is set only when angleFor knows one for this power factor and load.
    if (const auto angle = data::TestBuf::angleFor(p.PKM, p.PLC))
        v["Angle"] = *angle;
    v["TimeS"] = QString::number(p.PTimeS).left(10);
    v["MeasureMax"] = p.PMeasureMax;
    v["MeasureMin"] = p.PMeasureMin;
    v["CountMeasure"] = p.PCountMeasure;
    v["Mode"] = modeLetter(p.PMode);
    setPhases(v, {p.PPhaseUA, p.PPhaseUB, p.PPhaseUC, p.PPhaseIA, p.PPhaseIB, p.PPhaseIC});
    return v;
}

GroupRowBuilder::Row
GroupRowBuilder::archivedErrorPoint(const QSqlRecord& e,
                                    const std::optional<data::TipRecord>& tip) {
    Row v;
    double km = 1;
    int lc = 0;
    // The numeric power factor is needed only to look up the angle; the KM column takes the stored
    // text itself, cut to 6 characters as in programPoint.
    parsePowerFactor(e.value("PKM").toString(), km, lc);
    v["NumPoint"] = e.value("PPointNumber").toInt();
    v["PersentU"] = e.value("PPersentU").toDouble();
    v["PersentI"] = e.value("PPersentI").toDouble();
    setVoltsAndAmperes(v, e.value("PPersentU").toDouble(), e.value("PPersentI").toDouble(), tip);
    v["KM"] = e.value("PKM").toString().left(6);
    if (const auto angle = data::TestBuf::angleFor(km, lc))
        v["Angle"] = *angle;
    v["TimeS"] = e.value("PTimeS").toString().left(10);
    v["MeasureMax"] = e.value("PMeasureMax").toDouble();
    v["MeasureMin"] = e.value("PMeasureMin").toDouble();
    v["CountMeasure"] = e.value("PCountMeasure").toInt();
    v["Mode"] = modeLetter(PointKind::Error);
    // The names below follow the same order as the columns in setPhases, so the index carries over
    // directly.
    std::array<bool, 6> phases{};
    const char* names[] = {"PPhaseUA", "PPhaseUB", "PPhaseUC", "PPhaseIA", "PPhaseIB", "PPhaseIC"};
    for (int i = 0; i < 6; ++i)
        phases[i] = e.value(names[i]).toInt() != 0;
    setPhases(v, phases);
    return v;
}

GroupRowBuilder::Row GroupRowBuilder::recordedSubTest(const QSqlRecord& place,
                                                      const QString& prefix, PointKind kind) {
    Row v;
    v["NumPoint"] = place.value(prefix + "NumPoint").toInt();
    v["PersentU"] = place.value(prefix + "PersentU").toDouble();
    // Not every sub-test has a current field, so its presence in the record is checked first and
    // the column is left unset without it.
    if (place.contains(prefix + "PersentI"))
        v["PersentI"] = place.value(prefix + "PersentI").toDouble();
    v["TimeS"] = place.value(prefix + "TimeM").toString();
    v["Mode"] = modeLetter(kind);
    return v;
}

void GroupRowBuilder::setError(Row& row, int place, double mean, double sko,
                               std::optional<double> expanded) {
    row[numbered("MeasureAverage", place)] = Fixed3(mean);
    // An empty text from Fixed3 means there is no deviation to show, and the column is then not
    // written.
    if (const QString text = Fixed3(sko); !text.isEmpty())
        row[numbered("MeasureSKO", place)] = text;
    if (expanded)
        row[numbered("MeasureU", place)] = Fixed3(*expanded);
}

void GroupRowBuilder::setCountingDevice(Row& row, int place, bool passed) {
    // The verdict goes in the column that holds the mean error for error points, as a counting
    // device has no mean to print.
    row[numbered("MeasureAverage", place)] = results::Verdict::fitText(passed);
}

void GroupRowBuilder::setPulse(Row& row, int place, bool pulsed) {
    const QString text = results::Verdict::pulseText(pulsed, results::VerdictRules::Group);
    row[numbered("MeasureAverage", place)] = text;
    row[numbered("MeasureSKO", place)] = text;
}

void GroupRowBuilder::append(const Row& row, ReportDataset& group) {
    const int g = group.appendRow();
    // appendRow returns an index from 0, while PIndex counts from 1.
    group.setValue(g, "PIndex", g + 1);
    // Values are copied by column name, so the map's sorted order does not matter, but its keys
    // must match the columns of the "Групповой" schema.
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        group.setValue(g, it.key(), it.value());
}

ReportDataset GroupRowBuilder::numbers() {
    ReportDataset d = ReportSchema::Numbers();
    // setNumber and setResult write to row 0, so the row has to exist before the loop.
    d.appendRow();
    for (int n = 1; n <= 3; ++n)
        setNumber(d, n, QStringLiteral("-"));
    return d;
}

void GroupRowBuilder::setNumber(ReportDataset& numbers, int place, const QString& number) {
    numbers.setValue(0, numbered("PNum", place), number);
}

void GroupRowBuilder::setResult(ReportDataset& numbers, int place, const QString& verdict) {
    numbers.setValue(0, numbered("PResult", place), verdict);
}

} // namespace provixm::reports
