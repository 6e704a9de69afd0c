#pragma once

#include <optional>

namespace provixm::session {
class Session;
}

namespace provixm::execution {

// The longest stretch, in nominal milliseconds, in which the current measurement may give no
// result: one measuring period (the measuring time of an error point, the whole test time of a
// sensitivity or creep test, ten seconds for the power, converter and calibrator screens and
// the stand's running energy reports). Empty when no measurement runs or a warm-up runs.
std::optional<int> LongestResultSilenceMs(const session::Session& session);

} // namespace provixm::execution
