#pragma once

#include <QObject>
#include <QTimer>

namespace provixm::link {
class LinkControl;
}
namespace provixm::session {
class Session;
} // namespace provixm::session

namespace provixm::execution {

// The stand's side of a stop: "@=", "=" and "1=" at once, a 5 s wait, then the reset ">".
// Runs on a timer; the program stays responsive meanwhile.
class StopSequence : public QObject {
    Q_OBJECT
public:
    StopSequence(session::Session& session, link::LinkControl& link, QObject* parent = nullptr);

    // Starts the sequence; while one runs a second start changes nothing.
    void Start();
    bool Running() const { return wait_.isActive(); }
    // The line is gone: the sequence ends where it is, without its ">".
    void Abandon() { wait_.stop(); }

signals:
    // ">" has been handed to the link.
    void finished();

private:
    void Finish();

    session::Session& session_;
    link::LinkControl& link_;
    QTimer wait_;
};

} // namespace provixm::execution
