#pragma once

#include <functional>

class QObject;

namespace provixm::link {
class StandLink;
}

namespace provixm::runner {

// Calls `done` once the stand link has nothing left to send (the closing ">" went out), or after
// `guardMs` when it never becomes idle; at once when it is idle already.
void WhenLinkIdle(QObject* owner, link::StandLink& link, int guardMs, std::function<void()> done);

} // namespace provixm::runner
