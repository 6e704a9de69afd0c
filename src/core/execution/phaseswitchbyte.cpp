/*
 * Clears one bit for each phase that is on, in argument order; bit 6 stays 0 and bit 7 stays 1.
 */
#include "phaseswitchbyte.h"

namespace provixm::execution {

std::uint8_t PhaseSwitchByte(bool ua, bool ub, bool uc, bool ia, bool ib, bool ic) {
    const bool on[] = {ua, ub, uc, ia, ib, ic};
    std::uint8_t mask = 191;
    for (int bit = 0; bit < 6; ++bit) {
        if (on[bit])
            mask &= std::uint8_t(~(1u << bit));
    }
    return mask;
}

} // namespace provixm::execution
