/*
 * Counts failed logins; reaching the limit clears the count and stores the time at which the wait
 * ends.
 */
#include "core/data/loginattempts.h"

namespace provixm::data {

qint64 LoginAttempts::WaitLeft(qint64 nowMs) const {
    return waitUntil_ > nowMs ? waitUntil_ - nowMs : 0;
}

void LoginAttempts::Failed(qint64 nowMs) {
    if (++failures_ < AllowedTries)
        return;
    failures_ = 0;
    waitUntil_ = nowMs + waitMs_;
}

} // namespace provixm::data
