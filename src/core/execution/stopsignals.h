#pragma once

#include <functional>

class QObject;

namespace provixm::execution {

// Calls `onSignal` on the event loop of `context` each time the process is asked to end: an
// interrupt (Ctrl-C), a termination or a hang-up of its terminal. A broken output pipe is no
// reason to end: it is ignored. False when the signals cannot be watched.
bool WatchStopSignals(QObject* context, std::function<void()> onSignal);

} // namespace provixm::execution
