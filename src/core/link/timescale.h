#pragma once

#include <algorithm>
#include <cmath>

namespace provixm::link {

// The one source of the link's and the run control's waits. Production runs at factor 1;
// tests and demos scale the mandated pauses down (factor 0.1 turns 5000 ms into 500 ms).
struct TimeScale {
    double factor = 1.0;

    // A factor the waits can be scaled by: finite and above 0 ("nan" or "inf" are refused).
    static bool valid(double f) { return std::isfinite(f) && f > 0; }

    int ms(int nominalMs) const {
        if (nominalMs <= 0)
            return 0;
        return std::max(1, int(std::lround(nominalMs * factor)));
    }
};

} // namespace provixm::link
