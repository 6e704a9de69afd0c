/*
 * Turns a current or a measured result into a background colour through functions that keep no
 * state, so they can be called in any order. A value exactly equal to a limit is not counted as
 * beyond it.
 */
#include "core/execution/cellcolours.h"

namespace provixm::execution {

namespace {
constexpr double kCurrentLimitA = 10;
}

session::Rgb ManualCurrentColour(std::optional<double> tok, std::optional<double> perTok,
                                 double imax) {
    if (!tok || !perTok)
        return session::kWhite;
    const double amperes = *tok * *perTok / 100;
    // The fixed mark is tested before the meter's maximum: 5 A at 240 % is 12 A and comes out red
    // even with a maximum of 60 A.
    if (amperes > kCurrentLimitA)
        return session::kRed;
    return amperes > imax ? session::kLightRed : session::kWhite;
}

std::optional<session::Rgb> WarmupCurrentColour(std::optional<double> perIProg, double inom,
                                                double imax) {
    if (imax == 0)
        return std::nullopt;
    if (perIProg && *perIProg * inom / 100 > imax)
        return session::kLightRed;
    return session::kWhite;
}

session::Rgb ProgramCurrentColour(std::optional<double> pointCurrent, double imax) {
    if (!pointCurrent)
        return session::kWhite;
    // Here the order is reversed, so 12 A with a maximum of 6 A gives light red.
    if (*pointCurrent > imax)
        return session::kLightRed;
    return *pointCurrent > kCurrentLimitA ? session::kRed : session::kWhite;
}

session::Rgb ChannelResultColour(const session::ResultRow& row, std::optional<Regime> regime) {
    // With both limits empty, only a result of exactly 0 lies within them.
    const double max = row.max.value_or(0);
    const double min = row.min.value_or(0);
    if (row.Result >= min && row.Result <= max)
        return session::kWhite;
    if (regime == Regime::Power || regime == Regime::Calibrator)
        return session::kWhite;
    return session::kLightRed;
}

} // namespace provixm::execution
