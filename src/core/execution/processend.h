#pragma once

#include <QObject>
#include <functional>

namespace provixm::link {
class StandLink;
}
namespace provixm::session {
class Session;
}

namespace provixm::execution {

class RunControl;

// The program is asked to end from outside (a signal, the desktop session closing): a running
// test is stopped as the operator's stop would, and `quit` follows once its reset ">" went out.
// Asked again meanwhile, the reset goes out at once; a third time, the program quits at once.
class ProcessEnd : public QObject {
    Q_OBJECT
public:
    ProcessEnd(session::Session& session, RunControl& run, link::StandLink& link,
               std::function<void()> quit, QObject* parent = nullptr);

    void Request();

private:
    void QuitOnce();

    session::Session& session_;
    RunControl& run_;
    link::StandLink& link_;
    std::function<void()> quit_;
    int requests_ = 0;
    bool quitting_ = false;
};

} // namespace provixm::execution
