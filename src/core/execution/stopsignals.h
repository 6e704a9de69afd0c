#pragma once

#include <functional>
#include <vector>

class QObject;

namespace provixm::execution {

// Calls `onSignal` on the event loop of `context` each time the process is asked to end: an
// interrupt (Ctrl-C, Ctrl-\), a termination, a hang-up of its terminal, and every other signal
// that would end it without a crash (user signals, timers, resource limits). A broken output
// pipe is no reason to end: it is ignored. False when the signals cannot be watched.
bool WatchStopSignals(QObject* context, std::function<void()> onSignal);

// The signal numbers WatchStopSignals turns into a stop; empty where there are none (Windows
// watches its console events instead).
std::vector<int> StopSignalNumbers();

} // namespace provixm::execution
