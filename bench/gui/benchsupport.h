#pragma once

#include <functional>

namespace provixm::bench {

// CPU seconds (user and system) this process has used so far.
double CpuSeconds();
// Runs the event loop until `done` holds or `ms` of real time are up; whether it holds.
bool WaitFor(const std::function<bool()>& done, int ms);

} // namespace provixm::bench
