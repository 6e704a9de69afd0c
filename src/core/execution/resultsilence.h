#pragma once

#include <optional>

namespace provixm::session {
class Session;
}

namespace provixm::execution {

// The longest stretch, in nominal milliseconds, in which the stand may send nothing while the
// current measurement runs: one measuring period (the measuring time of an error point, the
// whole test time of a sensitivity or creep test, the ten-second period of the power and
// converter screens). Empty when no measurement runs or its pace is the operator's (the
// counting device, the energy output).
std::optional<int> LongestResultSilenceMs(const session::Session& session);

} // namespace provixm::execution
