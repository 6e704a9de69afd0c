/*
 * Compares test settings with the ranges of the field catalogue before they are used. Each check
 * returns an empty string when all is in range, otherwise an operator message about the first
 * value that is not, and callers rely on that emptiness. The choice of fields depends on the kind
 * of point or on the regime, so a value that does not matter there cannot cause a refusal.
 */
#include "core/execution/sourcelimits.h"

#include "core/data/fieldcatalog.h"
#include "core/data/testpoint.h"

#include <QLocale>
#include <initializer_list>

namespace provixm::execution {

namespace {

using data::Field;
using data::FieldCatalog;
using data::FieldRule;

// One checked value and its rule (whose range may follow the regime).
struct Checked {
    // Held by value, because CheckManual passes a rule made on the spot with a narrowed or widened
    // range.
    FieldRule rule;
    double value;
};

Checked of(Field field, double value) {
    return {FieldCatalog::Rule(field), value};
}

QString number(double v) {
    return QLocale::c().toString(v, 'g', 15);
}

// The first value outside its range, as "COLUMN (caption) = value вне допустимых пределов low …
// high".
QString firstOutside(std::initializer_list<Checked> values) {
    // The order of the list decides which value is reported when several are outside.
    for (const Checked& c : values) {
        if (c.rule.Contains(c.value))
            continue;
        return QStringLiteral("%1 (%2) = %3 вне допустимых пределов %4 … %5")
            .arg(QLatin1String(c.rule.column), c.rule.Caption(), number(c.value),
                 number(c.rule.minimum), number(c.rule.maximum));
    }
    return QString();
}

} // namespace

QString SourceLimits::CheckWarmup(double seconds, double percentU, double percentI) {
    const QString why =
        firstOutside({of(Field::WarmupSeconds, seconds), of(Field::WarmupPerU, percentU),
                      of(Field::WarmupPerI, percentI)});
    // The prefix is added only to a real message; put before an empty one, it would turn a pass
    // into a refusal.
    return why.isEmpty() ? why : QStringLiteral("Тест прогрева: ") + why;
}

QString SourceLimits::CheckPoint(const data::TestPoint& p) {
    QString why;
    // A warm-up row has its own ranges for voltage and current, and its other columns are not
    // looked at.
    if (p.PMode == data::PointKind::WarmUp) {
        why = firstOutside(
            {of(Field::WarmupPointPerU, p.PPersentU), of(Field::WarmupPointPerI, p.PPersentI)});
    } else {
        why = firstOutside(
            {of(Field::PointPerU, p.PPersentU), of(Field::PointPerI, p.PPersentI),
             of(Field::PointKM, p.PKM), of(Field::PointLC, p.PLC),
             of(Field::PointFrequency, p.PFrequency), of(Field::PointTimeS, p.PTimeS),
             of(Field::PointMeasureMax, p.PMeasureMax), of(Field::PointMeasureMin, p.PMeasureMin)});
        // Energy counts only for a counting device point; in a point of another kind an
        // out-of-range energy is let through.
        if (why.isEmpty() && p.PMode == data::PointKind::CountingDevice)
            why = firstOutside({of(Field::PointEnergy, p.PEnergy)});
    }
    return why.isEmpty() ? why : QStringLiteral("Точка %1: %2").arg(p.PNumPoint1).arg(why);
}

// Stops at the first refused point; an empty program passes.
QString SourceLimits::CheckPoints(const QVector<data::TestPoint>& rows) {
    for (const data::TestPoint& p : rows) {
        const QString why = CheckPoint(p);
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

QString SourceLimits::CheckManual(const HandValues& h, const RegimeChoices& choices) {
    QString why = firstOutside({of(Field::HandVoltage, h.PVoltage), of(Field::HandPerU, h.PPerU),
                                of(Field::HandTok, h.PTok), of(Field::HandPerI, h.PPerI),
                                of(Field::HandKM, h.PKM), of(Field::HandLC, h.PLC),
                                of(Field::HandDop, h.PDop), of(Field::HandDopMin, h.PDopMin)});
    // An external synchronisation sends no frequency.
    if (why.isEmpty() && !choices.FregOut)
        why = firstOutside({of(Field::HandFreq, h.PFreq)});
    if (why.isEmpty() && choices.Regim == Regime::MeterError) {
        // The lower limit is the catalogue's, while the upper one follows the telemetry output
        // chosen, so the same time may pass with one choice and be refused with another.
        const FieldRule& time = FieldCatalog::Rule(Field::HandTimeS);
        why =
            firstOutside({{time.Within(time.minimum, FieldCatalog::TimeSMaximum(choices.OutTelem)),
                           double(h.PTimeS)}});
    }
    if (why.isEmpty() && choices.Regim == Regime::Energy)
        why = firstOutside({of(Field::HandEnergy, h.PkEnergy)});
    return why.isEmpty() ? why : QStringLiteral("Ручной режим: ") + why;
}

} // namespace provixm::execution
