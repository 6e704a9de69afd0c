#pragma once

#include <QByteArray>
#include <QObject>

namespace provixm::link {
class StandLink;
}
namespace provixm::session {
class Session;
}

namespace provixm::execution {

// What every stand message means for the run, taken from the link's signals in the link's
// order: the flags SceiActive and SpsMode from each message before its result is passed on;
// a result only while a test runs or in manual mode, and only once the point's command program
// has gone out and been answered; then the acknowledged reply key, which
// selects the result kind and asks the test window to go on. Also the link's reset of the
// stand state and its messages to the operator.
class MessageRules : public QObject {
    Q_OBJECT
public:
    MessageRules(session::Session& session, link::StandLink& link, QObject* parent = nullptr);

signals:
    // A type-8 result for the handler of the current result kind, as decoded.
    void resultReceived(const QByteArray& decodedPayload);
    void goEnableRequested();
    void navigationUpdateRequested();
    void countdownRequested(int seconds);
    // The port lost its line: the test is to stop without a word to the stand.
    void lineLost();

private:
    void UpdateFlags(const QByteArray& payload);
    void PassResult(const QByteArray& payload);
    void ApplyModeKey(const QByteArray& key);
    void ResetStandState();

    session::Session& session_;
    link::StandLink& link_;
};

} // namespace provixm::execution
