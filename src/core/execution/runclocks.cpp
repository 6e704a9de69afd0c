/*
 * Runs one timer that counts the test time up and one that counts a remaining time down, and
 * writes both as text into the session's labels. The first count lives in elapsed_, the second in
 * the session. Stopping the global clock keeps elapsed_, so a later start goes on from there until
 * Reset() sets it to 0.
 */
#include "runclocks.h"

#include "core/session/session.h"

namespace provixm::execution {

namespace {
constexpr int kTickMs = 1000;
}

RunClocks::RunClocks(session::Session& session, QObject* parent)
    : QObject(parent), session_(session) {
    connect(&globalTime_, &QTimer::timeout, this, &RunClocks::GlobalTimeTimer);
    connect(&tTime_, &QTimer::timeout, this, &RunClocks::TTimeTimer);
}

QString RunClocks::FormatTime(int seconds) {
    return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

void RunClocks::StartGlobalTime() {
    if (globalTime_.isActive())
        return;
    // A new count: the previous test's total time, kept in sight until now, goes.
    if (elapsed_ == 0)
        session_.LTime.SetText(FormatTime(0));
    globalTime_.start(session_.Time.ms(kTickMs));
}

void RunClocks::StartCountdown(int seconds) {
    // A count of 0 or less still ends through the first timeout, so countdownEnded comes one tick
    // later and not from inside this call.
    session_.setRemainingSeconds(std::max(0, seconds));
    session_.LTimeDec.SetText(FormatTime(session_.RemainingSeconds()));
    tTime_.start(session_.Time.ms(kTickMs));
}

void RunClocks::Reset() {
    globalTime_.stop();
    tTime_.stop();
    elapsed_ = 0;
    session_.setRemainingSeconds(0);
}

void RunClocks::GlobalTimeTimer() {
    ++elapsed_;
    session_.LTime.SetText(FormatTime(elapsed_));
}

void RunClocks::TTimeTimer() {
    session_.setRemainingSeconds(std::max(0, session_.RemainingSeconds() - 1));
    session_.LTimeDec.SetText(FormatTime(session_.RemainingSeconds()));
    if (session_.RemainingSeconds() > 0)
        return;
    // Stopped before the signal, so that a receiver may start a new countdown from its slot
    // without having it switched off here.
    tTime_.stop();
    emit countdownEnded();
}

} // namespace provixm::execution
