/*
 * Defines the columns, aliases, display formats and links of the report datasets. Each function
 * returns a new dataset without rows, which the caller fills by column name. Visible() adds a
 * column that templates reach by its alias, and Hidden() adds one that only code can use, such as
 * a key. The links form a tree: "Параметры" under "Тип", and both "Результаты" and "Кривая
 * погрешности" under "Параметры". Column names must match the filling code exactly, because
 * ReportDataset::setValue() silently ignores an unknown name.
 */
#include "core/reports/reportschema.h"

namespace provixm::reports {

namespace {

// Errors and their deviations always with three decimals, as the live tables and the group
// protocol show them; other measured values drop trailing zeros.
const QString kError = QStringLiteral("0.000");
// For example, 230.50 shows as "230.5" and 5 as "5".
const QString kValue = QStringLiteral("0.###");
// A date-time stored in a column with this format shows its date only.
const QString kDate = QStringLiteral("dd.MM.yyyy");
// Stops at the minute; without a format, a date-time would also show seconds.
const QString kDateTime = QStringLiteral("dd.MM.yyyy hh:mm");
// The budget's components are small: one more decimal than the errors.
const QString kComponent = QStringLiteral("0.0000");

// Shorthand for the many visible fields.
void Visible(ReportDataset& d, const char* name, const char* alias, const QString& format = {}) {
    // The narrow literals hold Cyrillic text and are decoded as UTF-8, so they must be compiled as
    // UTF-8. An empty format leaves the display to the value's type: text as stored, a double with
    // up to 15 significant digits.
    d.addField(QString::fromUtf8(name), QString::fromUtf8(alias), false, format);
}

void Hidden(ReportDataset& d, const char* name) {
    // The alias stays empty, so the column has no template name even where the hidden flag is not
    // looked at.
    d.addField(QString::fromUtf8(name), QString(), true);
}

} // namespace

ReportDataset ReportSchema::Tip() {
    ReportDataset d(QStringLiteral("Тип"));
    // The key that rows of "Параметры" refer to through their PSecIndex.
    Hidden(d, "PIndex");
    Visible(d, "PDate", "Дата", kDate);
    Hidden(d, "PPointerTip");
    Hidden(d, "PPointerTest");
    Visible(d, "PTip", "Тип");
    Visible(d, "PIdentificator", "Идентификатор");
    Visible(d, "PMaker", "Изготовитель");
    Visible(d, "PClassT", "Класс точности");
    Visible(d, "PUnom", "Номинальное напряжение");
    Visible(d, "PInom", "Номинальный ток");
    Visible(d, "PReductRate", "Постоянная счетчика");
    // Here and below, a hidden column is followed by a visible one with the same name plus S: the
    // first keeps the code, the second the text a protocol shows. Both have to be filled, since
    // nothing in the dataset derives one from the other.
    Hidden(d, "PIdentReductRate");
    Visible(d, "PIdentReductRateS", "Единица измерения постоянной");
    Hidden(d, "PPhase");
    Visible(d, "PPhaseS", "Тип включения");
    Hidden(d, "PEnergy");
    Visible(d, "PEnergyS", "Тип энергии");
    Visible(d, "PImax", "Максимальный ток");
    Hidden(d, "PDiapason");
    Visible(d, "PDiapasonS", "Диапазон выходного сигнала");
    return d;
}

ReportDataset ReportSchema::Parameters() {
    ReportDataset d(QStringLiteral("Параметры"));
    // This dataset is both detail and master, so it needs two keys: PIndex is matched by its own
    // details, PSecIndex by the row of "Тип" above it.
    Hidden(d, "PIndex");
    Hidden(d, "PSecIndex");
    Visible(d, "PPositionCH", "Позиция на стенде");
    Visible(d, "PNumber", "Номер");
    Hidden(d, "PSensitivityNumPoint");
    // The comma and the percent sign are part of the alias; a template has to repeat the whole
    // string.
    Visible(d, "PSensitivityPersentI", "Чувствит, I%");
    Visible(d, "PSensitivityPersentU", "Чувствит, U%");
    Visible(d, "PSensitivityTimeM", "Чувствит, время");
    Hidden(d, "PSensitivity");
    Visible(d, "PSensitivityS", "Чувствительность");
    Hidden(d, "PSamochodNumPoint");
    Visible(d, "PSamochodPersentU", "Самоход, U%");
    Visible(d, "PSamochodTimeM", "Самоход, время");
    Hidden(d, "PSamochod");
    Visible(d, "PSamochodS", "Самоход");
    Hidden(d, "PTotal");
    Visible(d, "PTotalS", "Итог");
    Hidden(d, "PSchDevNumPoint");
    Visible(d, "PSchDevPersentU", "Счетное устройство, U%");
    Visible(d, "PSchDevTimeM", "Счетное устройство, время");
    Hidden(d, "PSchDev");
    Visible(d, "PSchDevS", "Счетное устройство");
    // A row of "Тип" with PIndex 1 shows the rows here whose PSecIndex is 1. The master's column
    // comes first in the call, the detail's second.
    d.setMaster(QStringLiteral("Тип"), QStringLiteral("PIndex"), QStringLiteral("PSecIndex"));
    return d;
}

ReportDataset ReportSchema::Results() {
    ReportDataset d(QStringLiteral("Результаты"));
    Hidden(d, "PIndex");
    // The link to the place this point was measured at; the dataset's own PIndex plays no part in
    // the link.
    Hidden(d, "PSecIndex");
    Visible(d, "PPointNumber", "Номер точки");
    Visible(d, "PPersentU", "Напряжение, %");
    Visible(d, "PPhaseUA", "Фаза UA");
    Visible(d, "PPhaseUB", "Фаза UB");
    Visible(d, "PPhaseUC", "Фаза UC");
    Visible(d, "PPersentI", "Ток, %");
    Visible(d, "PPhaseIA", "Фаза IA");
    Visible(d, "PPhaseIB", "Фаза IB");
    Visible(d, "PPhaseIC", "Фаза IC");
    Visible(d, "PKM", "коэффициент мощности");
    // With this format 0.5 shows as "0.500", and -0.0004 as "0.000" without a minus.
    Visible(d, "PMeasure", "Погрешность", kError);
    Visible(d, "PSKOMeasure", "СКО", kError);
    // Without a format, the number of decimals is settled by whoever fills the column.
    Visible(d, "PMeasureMax", "Max, %");
    Visible(d, "PMeasureMin", "Min, %");
    Visible(d, "PCountMeasure", "Количество измерений ");
    Visible(d, "PTimeS", "Время измерения");
    Visible(d, "PAngle", "Угол");
    // The fourth decimal keeps small contributions visible: 0.0004 would read "0.000" in the
    // format of the errors.
    Visible(d, "PUReference", "u эталона, %", kComponent);
    Visible(d, "PUResolution", "u дискретности, %", kComponent);
    Visible(d, "PURepeatability", "u повторяемости, %", kComponent);
    Visible(d, "PUVoltage", "u напряжения, %", kComponent);
    Visible(d, "PUCurrent", "u тока, %", kComponent);
    Visible(d, "PUCombined", "uc, %", kComponent);
    // Uses the format of PMeasure, so the error and its expanded uncertainty can be compared digit
    // for digit.
    Visible(d, "PUExpanded", "U, %", kError);
    d.setMaster(QStringLiteral("Параметры"), QStringLiteral("PIndex"), QStringLiteral("PSecIndex"));
    return d;
}

ReportDataset ReportSchema::Numbers() {
    // The places are columns here, not rows: the digit at the end of a column name is the place.
    // With no master and no key, the dataset stands outside the link tree.
    ReportDataset d(QStringLiteral("Номера"));
    Visible(d, "PNum1", "Номер счетчика 1");
    Visible(d, "PNum2", "Номер счетчика 2");
    Visible(d, "PNum3", "Номер счетчика 3");
    Visible(d, "PResult1", "Результат1");
    Visible(d, "PResult2", "Результат2");
    Visible(d, "PResult3", "Результат3");
    return d;
}

ReportDataset ReportSchema::Group() {
    // One row holds a point for all three places, so per-place values are repeated with the
    // suffixes 1 to 3. Many aliases equal those of "Результаты" while the column names differ, so
    // code that fills one dataset cannot reuse its names for the other.
    ReportDataset d(QStringLiteral("Групповой"));
    Hidden(d, "PIndex");
    Visible(d, "NumPoint", "Номер точки");
    Visible(d, "PersentU", "Напряжение, %");
    Visible(d, "PersentI", "Ток, %");
    Visible(d, "U", "Напряжение ,В", kValue);
    Visible(d, "I", "Ток ,А", kValue);
    Visible(d, "KM", "коэффициент мощности");
    Visible(d, "Angle", "Угол", kValue);
    Visible(d, "TimeS", "Время измерения");
    Visible(d, "MeasureMax", "Max, %");
    Visible(d, "MeasureMin", "Min, %");
    Visible(d, "CountMeasure", "Количество измерений");
    Visible(d, "Mode", "Режим");
    // Unlike PSKOMeasure and PMeasure in "Результаты", these columns and the averages below have
    // no format. Text is shown as stored, so any rounding must be done before the value is set.
    Visible(d, "MeasureSKO1", "СКО 1");
    Visible(d, "MeasureSKO2", "СКО 2");
    Visible(d, "MeasureSKO3", "СКО 3");
    Visible(d, "MeasureAverage1", "Погрешность 1");
    Visible(d, "MeasureAverage2", "погрешность 2");
    Visible(d, "MeasureAverage3", "Погрешность 3");
    Visible(d, "U1", "Фаза UA");
    Visible(d, "U2", "Фаза UB");
    Visible(d, "U3", "Фаза UC");
    Visible(d, "I1", "Фаза IA");
    Visible(d, "I2", "Фаза IB");
    Visible(d, "I3", "Фаза IC");
    Visible(d, "MeasureU1", "U 1");
    Visible(d, "MeasureU2", "U 2");
    Visible(d, "MeasureU3", "U 3");
    return d;
}

ReportDataset ReportSchema::TipManual() {
    // Stands alone: no dataset defined here names it as master, so the manual channels are not
    // nested under it.
    ReportDataset d(QStringLiteral("Тип(Ручной)"));
    Hidden(d, "PIndex");
    Visible(d, "PDate", "Дата", kDate);
    Hidden(d, "PPointerTip");
    Hidden(d, "PPointerTest");
    Visible(d, "PTip", "Тип");
    Visible(d, "PIdentificator", "Идентификатор");
    Visible(d, "PMaker", "Изготовитель");
    Visible(d, "PClassT", "Класс точности");
    Visible(d, "PUnom", "Номинальное напряжение");
    Visible(d, "PInom", "Номинальный ток");
    Visible(d, "PReductRate", "Постоянная счетчика");
    // Visible here although the same name is a hidden code in "Тип"; the same holds for PPhase and
    // PEnergy. What is stored is what the protocol shows, so these columns need readable text.
    Visible(d, "PIdentReductRate", "Еденица измерения постоянной");
    Visible(d, "PPhase", "Тип включения");
    Visible(d, "PEnergy", "Тип энергии");
    Visible(d, "PImax", "Максимальный ток");
    return d;
}

ReportDataset ReportSchema::Position(int channel) {
    // The channel becomes part of the name, so 2 gives "Номер2". It is not range-checked; the
    // palette asks for 1 to 3.
    ReportDataset d(QStringLiteral("Номер%1").arg(channel));
    Visible(d, "PNumber", "Номер");
    // The same column as in "Параметры" but under another alias: "Результат" here, "Итог" there.
    Visible(d, "PTotalS", "Результат");
    return d;
}

ReportDataset ReportSchema::Channel(int channel) {
    // Named like the place datasets, so "Канал2" goes with "Номер2" by its digit alone; there is
    // no master-detail link between them.
    ReportDataset d(QStringLiteral("Канал%1").arg(channel));
    Visible(d, "ID", "Номер точки");
    Hidden(d, "Index");
    Visible(d, "Result", "Погрешность", kError);
    Visible(d, "Middle", "Среднее", kError);
    Visible(d, "SKO", "СКО", kError);
    // Lower case matters, since columns are looked up by exact name.
    Hidden(d, "max");
    Hidden(d, "min");
    return d;
}

ReportDataset ReportSchema::ProtocolData() {
    ReportDataset d(QStringLiteral("Данные для протокола"));
    Hidden(d, "PIndex");
    // Stays in the dataset for code to read, but has no name a template could use.
    Hidden(d, "AutoInc");
    Visible(d, "NumProtocol", "Номер протокола");
    Visible(d, "PrPoveritel", "Предприятие поверитель");
    Visible(d, "PovProizvel", "Поверку произвел");
    Visible(d, "NumUstanovki", "Номер установки");
    Visible(d, "SvidOPoverke", "Свидетельство о поверки");
    // A plain date stored here falls back to "dd.MM.yyyy", while a date-time would also show its
    // time.
    Visible(d, "SvidFrom", "Срок действия свидетельсва от");
    Visible(d, "SvidTo", "Срок действия свидетельства до");
    return d;
}

ReportDataset ReportSchema::References() {
    ReportDataset d(QStringLiteral("Эталоны"));
    Visible(d, "PName", "Эталон");
    Hidden(d, "PKind");
    Visible(d, "PType", "Тип эталона");
    Visible(d, "PSerial", "Заводской номер эталона");
    Visible(d, "PClass", "Класс точности эталона");
    Visible(d, "PCertificate", "Свидетельство эталона");
    Visible(d, "PValidUntil", "Действительно до", kDate);
    // Filled only when the operator went on with the standard past its certificate.
    Visible(d, "PExpiredAcceptedBy", "Продолжено по решению");
    // An unset cell gives empty text, so these columns print nothing for a standard that needed no
    // such decision.
    Visible(d, "PExpiredAcceptedAt", "Продолжено", kDateTime);
    Visible(d, "PExpiredNote", "Отметка о сроке поверки");
    return d;
}

ReportDataset ReportSchema::Resumptions() {
    ReportDataset d(QStringLiteral("Прерывания"));
    // Seconds are cut, not rounded: 10:15:40 shows as 10:15.
    Visible(d, "PInterrupted", "Прерван", kDateTime);
    Visible(d, "PContinued", "Продолжен", kDateTime);
    return d;
}

ReportDataset ReportSchema::Uncertainty() {
    ReportDataset d(QStringLiteral("Неопределенность"));
    Visible(d, "PDecisionRule", "Правило принятия решения");
    // With no format, a factor stored as a double shows only the digits it needs: 2 as "2", 1.96
    // as "1.96".
    Visible(d, "PCoverage", "Коэффициент охвата");
    return d;
}

ReportDataset ReportSchema::Curves() {
    ReportDataset d(QStringLiteral("Кривая погрешности"));
    // Only the link to the place is kept; there is no PIndex because no dataset nests under a
    // curve.
    Hidden(d, "PSecIndex");
    Visible(d, "PCurve", "Рисунок");
    Visible(d, "PCurrentBase", "Базовый ток");
    // The same link as "Результаты", so the two are siblings: ReportData::details() for
    // "Параметры" returns both, in the order they were added.
    d.setMaster(QStringLiteral("Параметры"), QStringLiteral("PIndex"), QStringLiteral("PSecIndex"));
    return d;
}

} // namespace provixm::reports
