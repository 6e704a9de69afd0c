#pragma once

#include <functional>

class QObject;

namespace provixm::link {

class StandLink;

// Calls `done` once the stand link has nothing left to send (the closing ">" went out), or after
// `guardMs` when it never becomes idle; at once when it is idle already.
void WhenLinkIdle(QObject* owner, StandLink& link, int guardMs, std::function<void()> done);

// The process must end before the stop has run its course: the reset ">" is sent at once, so
// the stand is not left with its source on, and `done` follows once it went out.
void ResetStandThenEnd(QObject* owner, StandLink& link, std::function<void()> done);

} // namespace provixm::link
