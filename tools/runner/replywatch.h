#pragma once

#include <QObject>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

namespace provixm::link {
class StandLink;
}
namespace provixm::session {
class Session;
}

namespace provixm::runner {

// Without a window nobody can decide to stop a test whose stand has gone quiet or astray:
// replyOverdue() is emitted when a command has waited the given real seconds for its reply, or
// when a running measurement has made no progress for those seconds beyond its longest regular
// silence (messages that no handler can use are no progress). Seconds are ticks of the event
// loop, so a wait for the operator's input at the terminal is not counted.
class ReplyWatch : public QObject {
    Q_OBJECT
public:
    // `resultSilenceMs`: the real milliseconds the current measurement may be silent, or empty
    // when none is expected to report at a steady pace.
    ReplyWatch(link::StandLink& link, int seconds,
               std::function<std::optional<int>()> resultSilenceMs, QObject* parent = nullptr);

    // The watch of a measurement of `session`: its silence allowed is the running regime's
    // longest measuring period, scaled as the session's waits.
    static std::unique_ptr<ReplyWatch> ForSession(link::StandLink& link, int seconds,
                                                  const session::Session& session,
                                                  QObject* parent = nullptr);

    void Start() { tick_.start(); }
    void Stop() { tick_.stop(); }
    // A result was taken: the measurement goes on.
    void NoteProgress() { silent_ = 0; }

signals:
    void replyOverdue(int seconds);

private:
    void Tick();
    void Overdue();

    link::StandLink& link_;
    int seconds_;
    std::function<std::optional<int>()> resultSilenceMs_;
    // Ticks of the current unanswered wait and since the last progress.
    int waited_ = 0;
    int silent_ = 0;
    QTimer tick_;
};

} // namespace provixm::runner
