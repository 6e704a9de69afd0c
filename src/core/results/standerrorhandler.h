#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

namespace provixm::link {
class LinkControl;
}
namespace provixm::session {
class Session;
class TestControl;
} // namespace provixm::session

namespace provixm::results {

// The stand's error codes "ERR1".."ERR18": the status text, the channel mark in the live grid
// and the reaction of each code (stop, stand reset, pause, next point, question).
class StandErrorHandler : public QObject {
    Q_OBJECT
public:
    StandErrorHandler(session::Session& session, session::TestControl& control,
                      link::LinkControl& link, QObject* parent = nullptr);

    // The code an error message names; two-digit codes are looked for first. 0 for none.
    static int ErrorCode(const QByteArray& text);
    // The channel an error message names: the lowest of "C1", "C2", "C3"; 0 for none.
    static int ErrorChannel(const QByteArray& text);

    void HandleStandError(const QByteArray& text);
    // The error display timer has run out: the status texts go.
    void ClearErrorDisplay();

    // The overload pause of codes 10 and 11 is running (the test window ignores the operator).
    bool Pausing() const { return pause_.isActive(); }

signals:
    // A stand error arrived, before its reaction: its code and the channel it names (0 for
    // none), so that a front end can keep it with the point it happened at.
    void standError(int code, int channel);

private:
    void React(int code, int channel);
    void StopWith(const QString& message);

    session::Session& session_;
    session::TestControl& control_;
    link::LinkControl& link_;
    QTimer pause_;
};

} // namespace provixm::results
