#pragma once

#include <cstdint>

namespace provixm::data {

struct HandRow;
struct TestPoint;

// The phase switch byte sent to the stand: 191 with a bit cleared for every phase that is on
// (bit 0 voltage A, 1 voltage B, 2 voltage C, 3 current A, 4 current B, 5 current C).
std::uint8_t PhaseMask(bool ua, bool ub, bool uc, bool ia, bool ib, bool ic);
std::uint8_t HandPhaseMask(const HandRow& hand);
std::uint8_t PointPhaseMask(const TestPoint& point);

} // namespace provixm::data
