#pragma once

#include <QByteArray>

namespace provixm::session {
class Session;
class TestControl;
} // namespace provixm::session

namespace provixm::results {

// Results of the regimes that report one number at a time for channel 1: power measurement,
// manual meter error, converter error and the power calibrator.
class SingleValueHandler {
public:
    SingleValueHandler(session::Session& session, session::TestControl& control)
        : session_(session), control_(control) {}

    void HandleSingleValue(const QByteArray& payload);

private:
    session::Session& session_;
    session::TestControl& control_;
};

} // namespace provixm::results
