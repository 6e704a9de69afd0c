/*
 * Computes ranges, tick positions and labels for a logarithmic current axis and a linear error
 * axis. A range comes first, and its ticks are derived from it.
 */
#include "reports_render/errorcurveaxes.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace provixm::reports_render {

ErrorCurveAxes::Range ErrorCurveAxes::Decades(double min, double max) {
    if (!(min > 0) || !(max > 0))
        return {1, 100, 0};
    // The small offsets absorb rounding in the logarithm, so that an exact power of ten is not
    // pushed into the neighbouring decade.
    double low = std::pow(10.0, std::floor(std::log10(min) + 1e-9));
    double high = std::pow(10.0, std::ceil(std::log10(max) - 1e-9));
    // A single current of 10 would give 10..10; it becomes 10..100.
    if (high <= low)
        high = low * 10;
    return {low, high, 0};
}

ErrorCurveAxes::Range ErrorCurveAxes::Steps(double min, double max) {
    min = std::min(min, 0.0);
    max = std::max(max, 0.0);
    if (max - min < 1e-9) {
        min = -1;
        max = 1;
    }
    const double raw = (max - min) / 6;
    const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
    const double norm = raw / magnitude;
    const double step = (norm <= 1 ? 1 : norm <= 2 ? 2 : norm <= 5 ? 5 : 10) * magnitude;
    // For -0.4..0.9 the raw step 0.217 becomes 0.5 and the range -0.5..1.
    return {std::floor(min / step + 1e-9) * step, std::ceil(max / step - 1e-9) * step, step};
}

QList<double> ErrorCurveAxes::DecadeTicks(const Range& r, bool minor) {
    QList<double> ticks;
    for (double d = r.low; d <= r.high * 1.0001; d *= 10) {
        if (!minor) {
            ticks.append(d);
            continue;
        }
        for (int m = 2; m <= 9 && d * m < r.high * 0.9999; ++m)
            ticks.append(d * m);
    }
    return ticks;
}

QList<double> ErrorCurveAxes::StepTicks(const Range& r) {
    QList<double> ticks;
    if (!(r.step > 0))
        return ticks;
    // Ticks are computed from their index, so rounding errors do not add up.
    const int count = int(std::lround((r.high - r.low) / r.step));
    for (int i = 0; i <= count; ++i)
        ticks.append(r.low + i * r.step);
    return ticks;
}

QString ErrorCurveAxes::Label(double value, double step) {
    int decimals = 0;
    // A step of 0.05 gives three decimals; surplus zeros are cut below.
    if (step > 0 && step < 1)
        decimals = std::min(6, int(std::ceil(-std::log10(step) - 1e-9)) + 1);
    // Keeps a rounding remainder from being labelled "-0".
    if (std::abs(value) < step * 1e-6)
        value = 0;
    QString text = QLocale::c().toString(value, 'f', decimals);
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    return text;
}

} // namespace provixm::reports_render
