#pragma once

#include "core/execution/regimechoices.h"

#include <optional>

namespace provixm::execution {

// The rules of the manual entry panel that keep its fields consistent. Empty fields are
// std::nullopt.

// Load character (PLC: 0 "*", 1 "L", 2 "C") and phase angle in degrees.
struct LoadAngle {
    int PLC = 0;
    double PAngle = 0;
    bool operator==(const LoadAngle&) const = default;
};

// Load character and power factor.
struct LoadFactor {
    int PLC = 0;
    double PKM = 1;
    bool operator==(const LoadFactor&) const = default;
};

// DBkmChange: the load character and angle for a power factor typed with the character `lc`.
// A factor of 1 or -1 resets the character to "*" (0° and 180°); any other factor turns "*"
// into "L". Nothing changes (nullopt) for an empty factor or one beyond -1..1.
std::optional<LoadAngle> AngleFromPowerFactor(std::optional<double> km, int lc);

// DBAngleChange: the load character and power factor (the cosine, to twelve decimals) for a
// typed angle. Nothing changes
// (nullopt) for an empty angle, 360° or an angle beyond 0..360.
std::optional<LoadFactor> PowerFactorFromAngle(std::optional<double> angle);

// Upper limit of the measuring time DBTimeS in manual mode: 1000 revolutions while the operator
// counts them ("Ручной (канал 1)", telemetry choice 2), else 1800 seconds.
int TimeSMaximum(int outTelem);
// The measuring time held within a new maximum; an empty time stays empty.
std::optional<int> ClampTimeS(std::optional<int> timeS, int maximum);

// Lowest manual current percentage DBPerTok for the checked regime: 0 for the meter and the
// converter error, 1 for the others.
double PerTokMinimum(Regime regime);

} // namespace provixm::execution
