#include "core/link/portlock.h"

#include <sys/file.h>

namespace provixm::link {

bool PortLock::Lock(qintptr handle) {
    // The lock is on the device itself, whatever name or link it was opened by.
    return handle >= 0 && ::flock(int(handle), LOCK_EX | LOCK_NB) == 0;
}

} // namespace provixm::link
