#include "core/link/portlock.h"

namespace provixm::link {

bool PortLock::Lock(qintptr) {
    // A COM port is opened without sharing: a second opener is refused by the system already.
    return true;
}

} // namespace provixm::link
