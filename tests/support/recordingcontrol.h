#pragma once

#include "core/session/session.h"
#include "core/session/testcontrol.h"

#include <QStringList>

namespace provixm::testsupport {

// Stands in for the run control: records the calls; the next-point action makes the next row
// current (without sending anything) and the end of the test stops the result flow.
class RecordingControl : public session::TestControl {
public:
    explicit RecordingControl(session::Session& s) : session_(s) {}

    void AStopExecute() override {
        calls << "AStop";
        session_.AStop.SetEnabled(false);
        session_.setTestRunning(false);
    }
    void ANextExecute() override {
        calls << "ANext";
        const int next = session_.Points.CurrentIndex() + 1;
        session_.Points.SetCurrentIndex(next);
        session_.setCurrentPointMode(session_.Points.Current()->PMode);
        session_.ANext.SetEnabled(next + 1 < session_.Points.RowCount());
    }
    void FinishTest() override {
        calls << "FinishTest";
        session_.setTestRunning(false);
    }
    void UpdateNavigation() override { calls << "UpdateNavigation"; }

    QStringList calls;

private:
    session::Session& session_;
};

} // namespace provixm::testsupport
