#pragma once

#include <QByteArray>

namespace provixm::session {
class Session;
class TestControl;
} // namespace provixm::session

namespace provixm::results {

// The sensitivity and creep tests: per channel the pulse state the stand reports, shown live;
// the test ends when every meter has pulsed or at the stand's end message, with the verdicts.
class PulseTestHandler {
public:
    PulseTestHandler(session::Session& session, session::TestControl& control)
        : session_(session), control_(control) {}

    void HandleSensitivityResult(const QByteArray& payload);
    void HandleCreepResult(const QByteArray& payload);

    // Verdicts of the current point by its PMode: a sensitivity meter passes with a pulse,
    // a creep meter fails with one.
    void ShowPulseVerdicts();

private:
    void Handle(const QByteArray& payload, bool creep);

    session::Session& session_;
    session::TestControl& control_;
};

} // namespace provixm::results
