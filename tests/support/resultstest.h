/*
 * Gives result handling tests a real session and dispatcher, with fakes for the operator, the link
 * and the run control. A test first calls SetUpProgram or SetUpManual, then feeds raw payloads
 * through Result or Error, and checks the records in the session and the calls noted by the fakes.
 * All of them share the one session, so a step of the fake control changes what the dispatcher
 * sees next.
 */
#pragma once

#include "core/link/commandqueue.h"
#include "core/link/linkcontrol.h"
#include "core/results/resultdispatcher.h"
#include "core/session/session.h"
#include "core/session/testcontrol.h"
#include "recordingcontrol.h"
#include "recordinglink.h"
#include "scriptedoperator.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace provixm::results::testing {

using session::WorkingMode;

// A session with a test program loaded, the dispatcher and the recording fakes.
class ResultsTest : public ::testing::Test {
protected:
    ResultsTest() : control(session), dispatcher(session, link, control) {}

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
        session.setWorkingMode(provixm::session::WorkingModeFromNumber(mode));
        session.Stend.ChannelInUse = places;
        session.Points.SetRows(rows);
        // `current` is a zero-based row index, not a point number, and has to lie within `rows`,
        // which is read at it below.
        session.Points.SetCurrentIndex(current);
        session.setCurrentPointMode(rows[current].PMode);
        // Records are looked up by point number: three rows numbered 1 to 3 need four entries,
        // with entry 0 left over.
        session.resizeResults(int(rows.size()) + 1);
        session.BuildPointTable();
        session.ResetAllResults();
        session.LayoutGridTestWithHeaders();
        // The limits in the stand state come from the current row; a test that moves to another
        // row with different limits has to set them again.
        session.StandState.ErrorMax = rows[current].PMeasureMax;
        session.StandState.ErrorMin = rows[current].PMeasureMin;
        session.setTestRunning(true);
        session.AStop.SetEnabled(true);
    }

    void SetUpManual(std::array<bool, 3> places = {true, true, true}) {
        session.setWorkingMode(WorkingMode::Manual);
        session.setCurrentPointMode(provixm::data::PointKind::CountingDevice);
        session.Stend.ChannelInUse = places;
        // No rows are loaded in manual mode, so the single record is number 0.
        session.resizeResults(1);
        session.ResetAllResults();
        session.StandState.ErrorMax = 1;
        session.StandState.ErrorMin = -1;
    }

    // The payload is a C string and ends at its first zero byte.
    void Result(const char* payload) { dispatcher.HandleResultMessage(QByteArray(payload)); }
    void Error(const char* payload) { dispatcher.HandleStandError(QByteArray(payload)); }

    const session::PointRecord& Record(int p) const { return session.PointResults[p]; }

    // The declaration order matters: session takes ui, control takes session, and dispatcher takes
    // session, link and control, so each has to be built before its users.
    testsupport::ScriptedOperator ui;
    session::Session session{ui};
    testsupport::RecordingLink link;
    testsupport::RecordingControl control;
    ResultDispatcher dispatcher;
};

} // namespace provixm::results::testing
