#pragma once

#include "core/session/session.h"
#include "core/session/testcontrol.h"

// The run control reduced to what the handlers can observe: stop ends the run, next moves to
// the following row while there is one, the rest does nothing.
class QuietControl : public provixm::session::TestControl {
public:
    explicit QuietControl(provixm::session::Session& s) : session_(s) {}

    void AStopExecute() override {
        session_.AStop.SetEnabled(false);
        session_.setTestRunning(false);
    }
    void ANextExecute() override {
        auto& points = session_.Points;
        const int next = points.CurrentIndex() + 1;
        if (next >= points.RowCount())
            return;
        points.SetCurrentIndex(next);
        session_.setCurrentPointMode(points.Current()->PMode);
        session_.ANext.SetEnabled(next + 1 < points.RowCount());
    }
    void FinishTest() override { session_.setTestRunning(false); }
    void UpdateNavigation() override {}

private:
    provixm::session::Session& session_;
};
