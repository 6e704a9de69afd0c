#include "execution/sourcelimits.h"

#include "data/testpoint.h"

#include <QLocale>
#include <cmath>
#include <initializer_list>

namespace provixm::execution {

namespace {


// One checked value: the field (a THand or TTestBuf column, or an option's part), what it is,
// its value and its range.
struct Checked {
    const char* field;
    const char* what;
    double value;
    double low;
    double high;
};

QString number(double v) {
    return QLocale::c().toString(v, 'g', 15);
}

// The first value outside its range, as "FIELD (what) = value вне пределов low … high".
QString firstOutside(std::initializer_list<Checked> values) {
    for (const Checked& c : values) {
        if (std::isfinite(c.value) && c.value >= c.low && c.value <= c.high)
            continue;
        return QStringLiteral("%1 (%2) = %3 вне допустимых пределов %4 … %5")
            .arg(QLatin1String(c.field), QString::fromUtf8(c.what), number(c.value), number(c.low),
                 number(c.high));
    }
    return QString();
}

} // namespace

QString SourceLimits::CheckWarmup(double seconds, double percentU, double percentI) {
    const QString why = firstOutside({{"PTimeSProgon", "время прогрева, с", seconds, 0, 3600},
                                      {"PPerUProgon", "напряжение прогрева, %", percentU, 1, 120},
                                      {"PPerIProgon", "ток прогрева, %", percentI, 0.0001, 1500}});
    return why.isEmpty() ? why : QStringLiteral("Тест прогрева: ") + why;
}

QString SourceLimits::CheckPoint(const data::TestPoint& p) {
    QString why;
    if (p.PMode == data::PointKind::WarmUp) {
        why = firstOutside({{"PPersentU", "напряжение прогрева, %", double(p.PPersentU), 1, 120},
                            {"PPersentI", "ток прогрева, %", p.PPersentI, 0.0001, 1500}});
    } else {
        why = firstOutside(
            {{"PPersentU", "напряжение, %", double(p.PPersentU), 0, 120},
             {"PPersentI", "ток, %", p.PPersentI, 0, 1000},
             {"PKM", "коэффициент мощности", p.PKM, -1, 1},
             {"PLC", "характер нагрузки", double(p.PLC), 0, 2},
             {"PFrequency", "частота, Гц", p.PFrequency, 46, 63},
             {"PTimeS", "время измерения", double(p.PTimeS), 1, 1800},
             {"PMeasureMax", "верхний предел погрешности, %", p.PMeasureMax, -100, 100},
             {"PMeasureMin", "нижний предел погрешности, %", p.PMeasureMin, -100, 100}});
        if (why.isEmpty() && p.PMode == data::PointKind::CountingDevice)
            why = firstOutside({{"PEnergy", "энергия, кВт*ч", p.PEnergy, 0.00001, 999.999}});
    }
    return why.isEmpty() ? why : QStringLiteral("Точка %1: %2").arg(p.PNumPoint1).arg(why);
}

QString SourceLimits::CheckPoints(const QVector<data::TestPoint>& rows) {
    for (const data::TestPoint& p : rows) {
        const QString why = CheckPoint(p);
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

QString SourceLimits::CheckManual(const HandValues& h, const RegimeChoices& choices) {
    // Manual counting of revolutions allows at most 1000.
    const double timeMax = choices.OutTelem == 2 ? 1000 : 1800;
    QString why = firstOutside({{"PVoltage", "Uном, В", h.PVoltage, 0, 240},
                                {"PPerU", "напряжение, %", h.PPerU, 0, 120},
                                {"PTok", "Iном, А", h.PTok, 0, 10},
                                {"PPerI", "ток, %", h.PPerI, 0, 1000},
                                {"PKM", "коэффициент мощности", h.PKM, -1, 1},
                                {"PLC", "характер нагрузки", double(h.PLC), 0, 2},
                                {"PDop", "верхний предел погрешности, %", h.PDop, -100, 100},
                                {"PDopMin", "нижний предел погрешности, %", h.PDopMin, -100, 100}});
    // An external synchronisation sends no frequency.
    if (why.isEmpty() && !choices.FregOut)
        why = firstOutside({{"PFreq", "частота, Гц", h.PFreq, 46, 63}});
    if (why.isEmpty() && choices.Regim == Regime::MeterError)
        why = firstOutside({{"PTimeS", "время измерения", double(h.PTimeS), 1, timeMax}});
    if (why.isEmpty() && choices.Regim == Regime::Energy)
        why = firstOutside({{"PkEnergy", "энергия, кВт*ч", h.PkEnergy, 0.00001, 999.999}});
    return why.isEmpty() ? why : QStringLiteral("Ручной режим: ") + why;
}

} // namespace provixm::execution
