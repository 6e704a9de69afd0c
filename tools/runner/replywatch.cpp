/*
 * Counts one-second ticks against two limits, one for a command waiting for its reply and one for
 * a measurement without progress. The link's signals clear both counts and NoteProgress() clears
 * the second. Reaching either limit stops the timer, so a further watch needs Start() again.
 */
#include "replywatch.h"

#include "core/execution/resultsilence.h"
#include "core/link/standlink.h"
#include "core/session/session.h"

namespace provixm::runner {

namespace {
constexpr int kTickMs = 1000;
}

ReplyWatch::ReplyWatch(link::StandLink& link, int seconds,
                       std::function<std::optional<int>()> resultSilenceMs, QObject* parent)
    : QObject(parent), link_(link), seconds_(seconds),
      resultSilenceMs_(std::move(resultSilenceMs)) {
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, &ReplyWatch::Tick);
    // Each awaited reply that comes starts both counts again.
    connect(&link_, &link::StandLink::keyAcknowledged, this, [this] { waited_ = silent_ = 0; });
    connect(&link_, &link::StandLink::linkStateReset, this, [this] { waited_ = silent_ = 0; });
}

std::unique_ptr<ReplyWatch> ReplyWatch::ForSession(link::StandLink& link, int seconds,
                                                   const session::Session& session,
                                                   QObject* parent) {
    // The session is held by reference and must outlive the watch; it is asked at each tick, so a
    // changed regime counts at once.
    return std::make_unique<ReplyWatch>(
        link, seconds,
        [&session]() -> std::optional<int> {
            const std::optional<int> nominal = execution::LongestResultSilenceMs(session);
            return nominal ? std::optional<int>(session.Time.ms(*nominal)) : std::nullopt;
        },
        parent);
}

void ReplyWatch::Tick() {
    // A command asked again ("=", "C") stays awaited across its repeats.
    if (link_.isBusy())
        ++waited_;
    else if (link_.queue().CurrentCommand().isEmpty())
        waited_ = 0;
    if (waited_ >= seconds_)
        return Overdue();

    const std::optional<int> allowedMs = resultSilenceMs_ ? resultSilenceMs_() : std::nullopt;
    if (!allowedMs || !link_.isIdle()) {
        silent_ = 0;
        return;
    }
    // With a timeout of 10 seconds and 5000 ms of allowed silence, the fifteenth silent tick is
    // overdue.
    if (qint64(++silent_) * kTickMs >= qint64(*allowedMs) + qint64(seconds_) * kTickMs)
        Overdue();
}

void ReplyWatch::Overdue() {
    // Cleared and stopped before the signal, so that a slot may call Start() again.
    waited_ = silent_ = 0;
    tick_.stop();
    emit replyOverdue(seconds_);
}

} // namespace provixm::runner
