/*
 * Builds the stand's phase byte from six flags, given directly or taken from a hand row or test
 * point.
 */
#include "core/data/phasemask.h"

#include "core/data/handrow.h"
#include "core/data/testpoint.h"

namespace provixm::data {

std::uint8_t PhaseMask(bool ua, bool ub, bool uc, bool ia, bool ib, bool ic) {
    std::uint8_t b = ua ? 190 : 191;
    const bool rest[] = {ub, uc, ia, ib, ic};
    // rest[0] belongs to bit 1, hence the shift by one. With ua and ia on, 190 loses bit 3 and
    // becomes 182.
    for (int bit = 1; bit <= 5; ++bit)
        if (rest[bit - 1])
            b &= std::uint8_t(~(1u << bit));
    return b;
}

std::uint8_t HandPhaseMask(const HandRow& h) {
    return PhaseMask(h.PPhaseUA, h.PPhaseUB, h.PPhaseUC, h.PPhaseIA, h.PPhaseIB, h.PPhaseIC);
}

std::uint8_t PointPhaseMask(const TestPoint& p) {
    return PhaseMask(p.PPhaseUA, p.PPhaseUB, p.PPhaseUC, p.PPhaseIA, p.PPhaseIB, p.PPhaseIC);
}

} // namespace provixm::data
