#include "core/execution/manualentry.h"

#include "core/data/testbuf.h"

#include <cmath>
#include <numbers>

namespace provixm::execution {

std::optional<LoadAngle> AngleFromPowerFactor(std::optional<double> km, int lc) {
    if (!km || *km < -1 || *km > 1)
        return std::nullopt;
    if (*km == 1)
        return LoadAngle{0, 0};
    if (*km == -1)
        return LoadAngle{0, 180};
    const int character = lc == 0 ? 1 : lc;
    const std::optional<double> angle = data::TestBuf::angleFor(*km, character);
    if (!angle)
        return std::nullopt;
    return LoadAngle{character, *angle};
}

std::optional<LoadFactor> PowerFactorFromAngle(std::optional<double> angle) {
    if (!angle || *angle < 0 || *angle >= 360)
        return std::nullopt;
    const double a = *angle;
    if (a == 0)
        return LoadFactor{0, 1};
    if (a == 180)
        return LoadFactor{0, -1};
    // Twelve decimals drop the rounding residue of cos, so that 90° and 270° give a factor of
    // exactly 0, which maps back to 90° with "L" and 270° with "C".
    const double km = std::round(std::cos(a * std::numbers::pi / 180.0) * 1e12) / 1e12;
    // "L" lags: positive factors up to 90°, negative ones from 180° to 270°.
    const bool inductive = a <= 90 || (a > 180 && a < 270);
    return LoadFactor{inductive ? 1 : 2, km};
}

int TimeSMaximum(int outTelem) {
    return outTelem == 2 ? 1000 : 1800;
}

std::optional<int> ClampTimeS(std::optional<int> timeS, int maximum) {
    if (timeS && *timeS > maximum)
        return maximum;
    return timeS;
}

double PerTokMinimum(Regime regime) {
    switch (regime) {
    case Regime::MeterError:
    case Regime::ConverterError:
        return 0;
    default:
        return 1;
    }
}

} // namespace provixm::execution
