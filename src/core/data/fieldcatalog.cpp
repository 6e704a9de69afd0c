/*
 * Holds the constant table of number rules and the lookups over it. Rule searches by enumerator
 * and Find by stored table and column; both walk the table from the top and return the first
 * match, so the order of the entries matters to Find. The results point into the table itself:
 * they stay valid for the whole run and nobody owns them. A range that depends on another choice
 * is not in the table; TimeSMaximum works out the one for the measuring time.
 */
#include "core/data/fieldcatalog.h"

#include <array>

namespace provixm::data {

namespace {

constexpr EmptyText kNull = EmptyText::Null;
constexpr EmptyText kZero = EmptyText::Zero;
constexpr EmptyText kRefused = EmptyText::Refused;
constexpr OutsideRange kClamp = OutsideRange::Clamp;
constexpr OutsideRange kRefuse = OutsideRange::Refuse;

// One line of the table. The rule is filled by position: table, column, caption, minimum, maximum,
// decimals, empty text, outside range, and last the flag that excludes the minimum, which is false
// when left out. HandFreq thus reads as 46 to 63 with one decimal, an empty text giving 0 and a
// typed 70 becoming 63. The array size must grow with the table: a size larger than the number of
// lines adds blank entries, which All would return as HandVoltage again.
struct Entry {
    Field field;
    FieldRule rule;
};

// The manual fields take 0 for an empty text when the operator leaves the panel (0 stands for
// "not set" where the range starts above it, as the frequency does); the editors bring a number
// beyond the range to its nearer end. Programs, types and options refuse what does not fit.
const std::array<Entry, 35> kEntries{{
    {Field::HandVoltage, {"THand", "PVoltage", "Uном, В", 0, 240, 1, kZero, kClamp}},
    {Field::HandPerU, {"THand", "PPerU", "U, %", 0, 120, 1, kZero, kClamp}},
    {Field::HandTok, {"THand", "PTok", "Iном, А", 0, 10, 3, kZero, kClamp}},
    {Field::HandPerI, {"THand", "PPerI", "I, %", 0, 1000, 1, kZero, kClamp}},
    {Field::HandKM, {"THand", "PKM", "Коэффициент мощности", -1, 1, 2, kZero, kClamp}},
    {Field::HandLC, {"THand", "PLC", "Характер нагрузки", 0, 2, 0, kZero, kRefuse}},
    {Field::HandAngle, {"THand", "PAngle", "Угол, град", 0, 360, 0, kZero, kClamp}},
    {Field::HandFreq, {"THand", "PFreq", "Частота, Гц", 46, 63, 1, kZero, kClamp}},
    {Field::HandTimeS, {"THand", "PTimeS", "Время измерения, с", 1, 1800, 0, kZero, kClamp}},
    {Field::HandDop, {"THand", "PDop", "Верхний предел, %", -100, 100, 1, kZero, kClamp}},
    {Field::HandDopMin, {"THand", "PDopMin", "Нижний предел, %", -100, 100, 1, kZero, kClamp}},
    {Field::HandEnergy,
     {"THand", "PkEnergy", "Энергия, кВт*ч", 0.00001, 999.999, 7, kZero, kClamp}},
    {Field::WarmupSeconds,
     {"THand", "PTimeSProgon", "Время прогрева, с", 0, 3600, 0, kZero, kClamp}},
    {Field::WarmupPerU,
     {"THand", "PPerUProgon", "Напряжение прогрева, %", 1, 120, 1, kZero, kClamp}},
    {Field::WarmupPerI,
     {"THand", "PPerIProgon", "Ток прогрева, %", 0.0001, 1500, 1, kZero, kClamp}},
    {Field::PointPerU, {"TTestPoint", "PPersentU", "Напряжение, %", 0, 120, 0, kRefused, kRefuse}},
    {Field::PointPerI, {"TTestPoint", "PPersentI", "Ток, %", 0, 1000, 4, kRefused, kRefuse}},
    {Field::PointKM, {"TTestPoint", "PKM", "Коэффициент мощности", -1, 1, 3, kRefused, kRefuse}},
    {Field::PointLC, {"TTestPoint", "PLC", "Характер нагрузки", 0, 2, 0, kRefused, kRefuse}},
    {Field::PointFrequency,
     {"TTestPoint", "PFrequency", "Частота, Гц", 46, 63, 2, kRefused, kRefuse}},
    {Field::PointTimeS, {"TTestPoint", "PTimeS", "Время измерения", 1, 1800, 0, kRefused, kRefuse}},
    {Field::PointMeasureMax,
     {"TTestPoint", "PMeasureMax", "Верхний предел погрешности, %", -100, 100, 3, kRefused,
      kRefuse}},
    {Field::PointMeasureMin,
     {"TTestPoint", "PMeasureMin", "Нижний предел погрешности, %", -100, 100, 3, kRefused,
      kRefuse}},
    {Field::PointCountMeasure,
     {"TTestPoint", "PCountMeasure", "Количество измерений", 1, 9999, 0, kRefused, kRefuse}},
    {Field::PointEnergy,
     {"TTestPoint", "PEnergy", "Энергия, кВт*ч", 0.00001, 999.999, 7, kNull, kRefuse}},
    {Field::WarmupPointPerU,
     {"TTestBuf", "PPersentU", "Напряжение прогрева, %", 1, 120, 0, kRefused, kRefuse}},
    {Field::WarmupPointPerI,
     {"TTestBuf", "PPersentI", "Ток прогрева, %", 0.0001, 1500, 4, kRefused, kRefuse}},
    {Field::TipClass, {"TTip", "PClassT", "Класс точности", 0, 10, 3, kRefused, kRefuse, true}},
    {Field::TipUnom, {"TTip", "PUnom", "Unom, В", 1, 120, 3, kRefused, kRefuse}},
    {Field::TipInom, {"TTip", "PInom", "Inom, А", 0.0001, 1500, 4, kRefused, kRefuse}},
    {Field::TipImax, {"TTip", "PImax", "Imax, А", 0.0001, 1500, 4, kRefused, kRefuse}},
    {Field::TipReductRate,
     {"TTip", "PReductRate", "Постоянная счетчика", 0, 1e9, 3, kRefused, kRefuse, true}},
    {Field::DelaySeconds, {"", "EHCountSec", "Задержка, с", 1, 30, 0, kRefused, kClamp}},
    {Field::Reading, {"", "Num", "Показания счетчика", 0, 999999.99, 2, kRefused, kRefuse}},
    {Field::ProtocolNumber,
     {"TProtocol", "NumProtocol", "Номер протокола", 0, 999999999, 0, kZero, kRefuse}},
}};

} // namespace

// The last line is reached only by an enumerator without an entry, which would silently get the
// rule of HandVoltage; a new enumerator therefore needs its line in the table.
const FieldRule& FieldCatalog::Rule(Field field) {
    for (const Entry& e : kEntries)
        if (e.field == field)
            return e.rule;
    // Every enumerator has its entry (the catalogue's table test walks them all).
    return kEntries.front().rule;
}

const FieldRule* FieldCatalog::Find(const QString& table, const QString& column) {
    // TTestBuf holds the same point columns as TTestPoint; its own rows are the warm-up row's.
    const QString points = QStringLiteral("TTestPoint");
    // The TTestPoint entries stand above those of TTestBuf, so for a column that both have, the
    // point rule wins. Find("TTestBuf", "PPersentU") gives the range 0 to 120 of PointPerU; the
    // range 1 to 120 of the warm-up row is reached through Rule(Field::WarmupPointPerU). Moving
    // the entries would change this.
    for (const Entry& e : kEntries)
        if (QLatin1String(e.rule.column) == column &&
            (QLatin1String(e.rule.table) == table ||
             (table == QLatin1String("TTestBuf") && QLatin1String(e.rule.table) == points)))
            return &e.rule;
    return nullptr;
}

// Lists the fields in table order. It is built from the entries, not from the enumeration, so a
// field without an entry does not appear.
QVector<Field> FieldCatalog::All() {
    QVector<Field> all;
    for (const Entry& e : kEntries)
        all << e.field;
    return all;
}

// Output 2 gives 1000; any other number, known or not, gives the 1800 of the HandTimeS rule. That
// rule itself stays unchanged, so a caller that needs the narrower range must apply it, for
// example with FieldRule::Within.
double FieldCatalog::TimeSMaximum(int telemetryOutput) {
    return telemetryOutput == ManualCountingOutput ? ManualCountingMaximum
                                                   : Rule(Field::HandTimeS).maximum;
}

} // namespace provixm::data
