/*
 * Moves waiting stand commands one by one into the current slot, which an empty queue clears.
 */
#include "commandqueue.h"

namespace provixm::link {

bool CommandQueue::NextCommand() {
    if (entries_.isEmpty()) {
        current_ = {};
        return false;
    }
    current_ = entries_.takeFirst();
    return true;
}

void CommandQueue::ClearQueue() {
    entries_.clear();
    current_ = {};
}

} // namespace provixm::link
