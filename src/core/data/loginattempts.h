#pragma once

#include <QtGlobal>

namespace provixm::data {

// Three wrong logins in a row make the next one wait 30 s. Time is the caller's monotonic clock
// in milliseconds, so that a window counts it with a timer and tests can set it.
class LoginAttempts {
public:
    static constexpr int AllowedTries = 3;
    static constexpr qint64 WaitMs = 30000;

    explicit LoginAttempts(qint64 waitMs = WaitMs) : waitMs_(waitMs) {}

    // Milliseconds until a login is taken again; 0 when it is taken now.
    qint64 WaitLeft(qint64 nowMs) const;
    // A wrong login; the third in a row starts the wait.
    void Failed(qint64 nowMs);
    void Succeeded() { failures_ = 0; }
    int Failures() const { return failures_; }

private:
    qint64 waitMs_;
    int failures_ = 0;
    qint64 waitUntil_ = 0;
};

} // namespace provixm::data
