#pragma once

#include "core/execution/firstpointprograms.h"
#include "core/execution/manualrun.h"
#include "core/execution/nextpointprograms.h"
#include "core/execution/runclocks.h"
#include "core/execution/stopsequence.h"
#include "core/session/testcontrol.h"

#include <QObject>
#include <functional>

namespace provixm::data {
class TDM;
}
namespace provixm::link {
class LinkControl;
}
namespace provixm::session {
class Session;
} // namespace provixm::session

namespace provixm::execution {

class PointRows;
class TestWindowState;

// The conductor of a test in the test window: start/continue, stop, the point navigation, the
// program sent for each point, the 10 A limit, the skipped and refused points, the two clocks
// and the end of an automatic test. Every wait runs on a timer.
class RunControl : public QObject, public session::TestControl {
    Q_OBJECT
public:
    RunControl(session::Session& session, link::LinkControl& link, data::TDM& tdm,
               TestWindowState& window, PointRows& rows, QObject* parent = nullptr);

    // AGo "Начать/Продолжить тест": starts the test or sends the selected point.
    void AGoExecute();
    // Starts an automatic verification at the row `rowIndex` of the point table instead of its
    // first point (a test continued from its run journal).
    void ResumeFrom(int rowIndex);
    // The next start of a test not running goes through `start` instead: a test taken back from
    // the run journal goes on where it stopped. An empty one clears it.
    void ContinueAtNextStart(std::function<void()> start) { continueAtStart_ = std::move(start); }
    // Asked before an automatic verification starts; false refuses the start.
    void SetStartCheck(std::function<bool()> check) { startCheck_ = std::move(check); }
    // The test window's hidden service controls: "Send" writes the typed command to the stand at
    // once (encoded as every command is), "Ввод" sends the stand's enter key "=".
    void Button2Click(const QString& command);
    void Button1Click();
    // AStop "Закончить тест"; the stand's part of the stop runs on afterwards.
    void AStopExecute() override;
    // The port lost its line: a running test or stop ends at once; nothing is sent.
    void StopLineLost();
    void ANextExecute() override;
    void APriorExecute();
    // The operator may pick a point in the grid, then start it with AGo.
    void ASelectExecute();
    void UpdateNavigation() override;
    void DisableNavigation();
    void FinishTest() override;
    // After the stand reset of a stand error: the current point set up again.
    void RestartAfterReset();
    // The count-down asked for by the stand's reply to a warm-up or an additional test.
    void StartCountdown(int seconds) { clocks_.StartCountdown(seconds); }

    void LockRegimeChoice();
    void LockParameterPanels();
    void UnlockParameterPanels();
    void LockCalibratorPanels();
    void UnlockCalibratorPanels();
    // The readings dialog before a counting device point (ResultKind back to 0).
    void AskMeterReadings();
    // Starting a test: AStop enabled, AGo disabled.
    void MarkStarted();

    // The stand's current limit, A, and the current of a point.
    static constexpr double kCurrentLimitA = 10;
    static double CurrentA(const PointParameters& p) { return p.Inom * p.PercentI / 100; }

    // A first-point program was sent since the last stop: the next point is a transition.
    bool Started() const { return started_; }
    // The stop sequence has not yet sent its closing ">".
    bool Stopping() const { return stop_.Running(); }
    bool SameAdditionalTest() const { return sameAdditionalTest_; }
    RunClocks& Clocks() { return clocks_; }

signals:
    // A test's first point has been sent: the test runs from now on.
    void testStarted();
    // An automatic verification has ended by itself ("Тест завершен").
    void testFinished();
    // The test leaves point `point` (PNumPoint1) for the next or the previous one, or ends
    // after it: its values are final.
    void pointFinished(int point);
    // The stop has begun; the stand is being brought back.
    void stopped();
    // The stop sequence has sent ">": a new start is possible.
    void stopSequenceDone();

private:
    RegimeChoices Choices();
    void LeaveCurrentPoint();
    PointParameters Parameters(const RegimeChoices& choices);
    void GoAdjustment(const PointParameters& p, const RegimeChoices& choices);
    void GoAutoVerification(const PointParameters& p, const RegimeChoices& choices);
    // The first point of a meter error test (modes 1 and 2).
    void StartFirstMeterErrorPoint(const PointParameters& p);
    // A point with no measurements is passed over; true when it was.
    bool SkipEmptyPoint();
    // The transition table and its final step.
    void RunTransition(const PointParameters& p);
    void FinalStep(bool d, data::PointKind pointMode);
    void NextConverterStep(const PointParameters& p);
    void NextCalibratorStep(const PointParameters& p);
    // The window's side of a stop: navigation, actions, panels, clocks, the live grid, the queue.
    void StopWindowSide();
    void StopSequenceFinished();
    void RestoreAfterStop();
    void CountdownEnded();

    session::Session& session_;
    link::LinkControl& link_;
    data::TDM& tdm_;
    TestWindowState& window_;
    PointRows& rows_;
    FirstPointPrograms first_;
    NextPointPrograms next_;
    RunClocks clocks_;
    StopSequence stop_;
    ManualRun manual_;

    bool started_ = false;
    // The row an automatic verification starts at when it is continued.
    int startRow_ = 0;
    std::function<void()> continueAtStart_;
    std::function<bool()> startCheck_;
    bool sameAdditionalTest_ = false;
    // The point to go back to after a refusal, remembered by the navigation actions.
    int savedIndex_ = 0;
};

} // namespace provixm::execution
