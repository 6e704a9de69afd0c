/*
 * Runs the real dispatcher and a real session against fakes for the operator, the stand link and
 * the run control. A test prepares the session with SetUpProgram or SetUpManual, passes payloads
 * in through Result or Error, then reads the session and the fakes' recordings. The fakes mostly
 * just record, but the run control also changes the session, so that a later message meets the
 * state a stop or an advance would leave.
 */
#pragma once

#include "link/commandqueue.h"
#include "link/linkcontrol.h"
#include "results/resultdispatcher.h"
#include "session/operatorinterface.h"
#include "session/session.h"
#include "session/testcontrol.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace provixm::results::testing {

using session::WorkingMode;

// Answers the operator's dialogs from a script and records what was shown.
class ScriptedUi : public session::OperatorInterface {
public:
    void showMessage(const QString& text) override { messages << text; }
    void showError(const QString& text, const QString& caption) override {
        errors << caption + ": " + text;
    }
    bool askYesNo(const QString& text, const QString& caption) override {
        questions << caption + ": " + text;
        return yes;
    }
    // Returns an empty optional, meaning no readings were given, until a test assigns some.
    std::optional<std::array<double, 3>> askReadings(const QString& caption) override {
        readingCaptions << caption;
        return readings;
    }

    QStringList messages;
    QStringList errors;
    QStringList questions;
    QStringList readingCaptions;
    // The answer given to every yes or no question until a test changes it; the question is
    // recorded either way.
    bool yes = true;
    std::optional<std::array<double, 3>> readings;
};

// Records what the handlers ask of the stand link.
class RecordingLink : public link::LinkControl {
public:
    // Commands go into a real queue, so its own handling of them applies, and a test inspects the
    // outcome through the queue member.
    void Enqueue(const link::TTrans& t) override { queue.Enqueue(t); }
    void ClearQueue() override { queue.ClearQueue(); }
    // Kept apart from the queue, so a test can tell a command sent directly from one that was
    // enqueued.
    void Transmit(const QByteArray& command) override { transmitted << command; }
    void ResetStand() override { ++resets; }
    void SetBusy(bool) override {}
    void SetErrorPending() override { ++errorPending; }
    link::CommandQueue& Queue() override { return queue; }

    link::CommandQueue queue;
    QList<QByteArray> transmitted;
    int resets = 0;
    int errorPending = 0;
};

// Records the calls into the run control; the next-point action moves to the next row.
class RecordingControl : public session::TestControl {
public:
    explicit RecordingControl(session::Session& s) : session_(s) {}
    void AStopExecute() override {
        calls << "AStop";
        // Disabling the action marks the test as stopped, so a second error in the same test meets
        // the stopped state.
        session_.AStop.SetEnabled(false);
    }
    void ANextExecute() override {
        calls << "ANext";
        // There is no bounds check here: a test that completes its last row must leave ANext
        // disabled so that FinishTest is called instead.
        session_.Points.SetCurrentIndex(session_.Points.CurrentIndex() + 1);
    }
    void FinishTest() override { calls << "FinishTest"; }
    void UpdateNavigation() override { calls << "UpdateNavigation"; }

    QStringList calls;

private:
    session::Session& session_;
};

// A session with a test program loaded, the dispatcher and the recording fakes.
class ResultsTest : public ::testing::Test {
protected:
    ResultsTest() : control(session), dispatcher(session, link, control) {}

    // The current point's limits of +1 and -1 are used unless a test overwrites them. The buffer
    // number is ten times the point number, so that mixing up the two shows.
    static data::TestPoint Point(int number, int mode = 0, double percentI = 100, int count = 5) {
        data::TestPoint p;
        p.PNumPoint1 = number;
        p.PNumPointBuf = number * 10;
        p.PMode = provixm::data::PointKindFromNumber(mode);
        p.PPersentU = 100;
        p.PPersentI = percentI;
        p.PPhaseIA = p.PPhaseIB = p.PPhaseIC = true;
        p.PCountMeasure = count;
        p.PMeasureMax = 1;
        p.PMeasureMin = -1;
        return p;
    }

    // Working mode 1 or 2 with the given rows, the store sized and the grids built; the row
    // at `current` is the point being run.
    void SetUpProgram(int mode, const QVector<data::TestPoint>& rows, int current,
                      std::array<bool, 3> places = {true, true, true}) {
        session.SetWorkingMode(provixm::session::WorkingModeFromNumber(mode));
        session.Stend.ChannelInUse = places;
        session.Points.SetRows(rows);
        session.Points.SetCurrentIndex(current);
        // The point mode is taken from the current row, so a test chooses the kind of point
        // through its rows.
        session.SetCurrentPointMode(rows[current].PMode);
        // Records are indexed by point number and numbering may start at 1, so n rows need n + 1
        // records; index 0 belongs to the warm-up.
        session.ResizeResults(int(rows.size()) + 1);
        session.BuildPointTable();
        session.ResetAllResults();
        session.LayoutGridTestWithHeaders();
        // The limits are copied once, from the current row. A test that wants others sets them
        // after this call, and they do not follow a later change of point.
        session.StandState.ErrorMax = rows[current].PMeasureMax;
        session.StandState.ErrorMin = rows[current].PMeasureMin;
        session.SetTestRunning(true);
        // An enabled stop action is how the error handling recognises a running test.
        session.AStop.SetEnabled(true);
    }

    void SetUpManual(std::array<bool, 3> places = {true, true, true}) {
        session.SetWorkingMode(WorkingMode::Manual);
        session.SetCurrentPointMode(provixm::data::PointKind::CountingDevice);
        session.Stend.ChannelInUse = places;
        // Manual mode has no points, so its single record is number 0. The live grid is not laid
        // out here; tests that read it call a layout method afterwards.
        session.ResizeResults(1);
        session.ResetAllResults();
        session.StandState.ErrorMax = 1;
        session.StandState.ErrorMin = -1;
    }

    void Result(const char* payload) { dispatcher.HandleResultMessage(QByteArray(payload)); }
    void Error(const char* payload) { dispatcher.HandleStandError(QByteArray(payload)); }

    // Takes a point number, not a row index, and does not check the range.
    const session::PointRecord& Record(int p) const { return session.PointResults[p]; }

    // Members are constructed in this order, and the later ones hold references to the earlier:
    // the session needs the operator interface, the control needs the session, and the dispatcher
    // needs the session, the link and the control. Reordering them would pass on references to
    // objects not yet constructed.
    ScriptedUi ui;
    session::Session session{ui};
    RecordingLink link;
    RecordingControl control;
    ResultDispatcher dispatcher;
};

} // namespace provixm::results::testing
