#pragma once

#include <QByteArray>

namespace provixm::session {
class Session;
class TestControl;
} // namespace provixm::session

namespace provixm::results {

// The counting device test: the energy output so far shown as the readings each register
// should reach; at the end the readings after the test give each meter's register error.
class CounterResultHandler {
public:
    CounterResultHandler(session::Session& session, session::TestControl& control)
        : session_(session), control_(control) {}

    void HandleCounterResult(const QByteArray& payload);

private:
    void FinishOutput();

    session::Session& session_;
    session::TestControl& control_;
};

} // namespace provixm::results
