#pragma once

#include <functional>
#include <vector>

namespace provixm::bench {

// CPU seconds (user and system) this process has used so far.
double CpuSeconds();
// Runs the event loop, asleep between events, until `done` holds (looked at every
// millisecond) or `ms` of real time are up; whether it holds.
bool WaitFor(const std::function<bool()>& done, int ms);
// Prints a window figure from its runs in milliseconds: median, 99th percentile and maximum
// (a single long stall is a dropped frame the median hides), then the goal it is held to.
void Report(const char* what, std::vector<double> ms, const char* goal = nullptr);

} // namespace provixm::bench
