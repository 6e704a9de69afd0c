#pragma once

#include <cstdint>

namespace provixm::execution {

// The stand's phase switch byte: 191 with the bit of every phase that is on cleared
// (bits 0..2 voltages A..C, bits 3..5 currents A..C). All on gives 128, voltages only 184.
std::uint8_t PhaseSwitchByte(bool ua, bool ub, bool uc, bool ia, bool ib, bool ic);

} // namespace provixm::execution
