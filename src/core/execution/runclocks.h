#pragma once

#include <QObject>
#include <QTimer>

namespace provixm::session {
class Session;
}

namespace provixm::execution {

// The test window's two one-second clocks: GlobalTime counts the total test time into LTime,
// TTime counts a warm-up run or an additional test down in LTimeDec. Their seconds follow the
// session's time scale.
class RunClocks : public QObject {
    Q_OBJECT
public:
    explicit RunClocks(session::Session& session, QObject* parent = nullptr);

    // Minutes without a leading zero, seconds with two digits: 65 gives "1:05".
    static QString FormatTime(int seconds);

    int ElapsedSeconds() const { return elapsed_; }
    bool GlobalTimeActive() const { return globalTime_.isActive(); }
    bool TTimeActive() const { return tTime_.isActive(); }

    void StartGlobalTime();
    void StopGlobalTime() { globalTime_.stop(); }
    // RemainingSeconds := seconds, then TTime counts them down.
    void StartCountdown(int seconds);
    void StopCountdown() { tTime_.stop(); }
    // Both clocks off, both counts 0 (the labels keep their text).
    void Reset();

signals:
    // TTime has reached 0 and switched itself off.
    void countdownEnded();

private:
    void GlobalTimeTimer();
    void TTimeTimer();

    session::Session& session_;
    QTimer globalTime_;
    QTimer tTime_;
    int elapsed_ = 0;
};

} // namespace provixm::execution
