/*
 * Tests how messages from a running counting device test become meter readings and a register
 * error. Messages go in through Result: ordinary ones update the running display, and one starting
 * with "E" ends the test, asks the operator for the final readings, computes the error and moves
 * the run on. The session carries the state between these steps, above all the result kind, which
 * changes from Counter to CounterFinished and so keeps later messages from being evaluated. What
 * happens after the end depends on the working mode.
 */
#include "resultstest.h"

namespace provixm::results::testing {

using session::ResultKind;
namespace {

// Prepares a program whose middle point is the counting device point, with known starting
// readings.
class CounterResult : public ResultsTest {
protected:
    // Limits of ±2 leave errors of 1 % inside and 5 % outside. An energy of 1 makes the expected
    // errors easy to follow: a register gain of 1.01 is +1 %.
    void SetUpCounter(int mode, double energy = 1) {
        data::TestPoint counter = Point(2, 3, 100, 1);
        counter.PEnergy = energy;
        counter.PMeasureMax = 2;
        counter.PMeasureMin = -2;
        SetUpProgram(mode, {Point(1), counter, Point(3)}, 1);
        session.RBMeasureCH.SetChecked(true);
        session.setMeterReadings({100, 200, 300});
        session.setResultKind(ResultKind::Counter);
    }
};

// The first character is skipped and the rest is divided by 1000: 1234.5 becomes 1.2345, which is
// added to 100, 200 and 300.
TEST_F(CounterResult, RunningOutputIsAddedToTheReadingsBefore) {
    SetUpCounter(2);
    Result("x1234.5");
    EXPECT_EQ(session.GridTest.Text(0, 1), "101.2345");
    EXPECT_EQ(session.GridTest.Text(1, 1), "201.2345");
    EXPECT_EQ(session.GridTest.Text(2, 1), "301.2345");
    EXPECT_EQ(session.ResultKind(), provixm::session::ResultKind::Counter);
}

// Read as 5, not 0.5: 5 / 1000 adds 0.0050, where 0.5 would have added 0.0005.
TEST_F(CounterResult, LeadingPointIsDropped) {
    SetUpCounter(2);
    Result("x.5");
    EXPECT_EQ(session.GridTest.Text(0, 1), "100.0050");
}

// The first message sets 101.0000; the two that can't be read as numbers must leave it standing.
TEST_F(CounterResult, UnreadableAmountChangesNothing) {
    SetUpCounter(2);
    Result("x1000");
    Result("x-");
    Result("x1.2.3");
    EXPECT_EQ(session.GridTest.Text(0, 1), "101.0000");
}

TEST_F(CounterResult, EndOfOutputGivesTheRegisterErrorAndAdvances) {
    SetUpCounter(2);
    // With the next-point action enabled the run advances through ANext; the automatic tests that
    // don't enable it end in FinishTest.
    session.ANext.SetEnabled(true);
    // Must be in place before the end message, because the readings are asked for while it is
    // handled. The gains are 1.01, 0.99 and 1, giving +1, -1 and 0 %.
    ui.readings = std::array<double, 3>{101.01, 200.99, 301};
    Result("x500");
    Result("E1000");
    EXPECT_EQ(session.ResultKind(), provixm::session::ResultKind::CounterFinished);
    // The test grid keeps the reading calculated from the output, not the 101.01 the operator
    // typed.
    EXPECT_EQ(session.GridTest.Text(0, 1), "101.0000");
    EXPECT_EQ(ui.readingMoments, QStringList{"после окончания теста"});
    EXPECT_EQ(session.MeterReadings()[0], 101.01);
    EXPECT_EQ(session.GridView.Text(1, 2), "1.000");
    EXPECT_EQ(session.GridView.Text(4, 2), "-1.000");
    EXPECT_EQ(session.GridView.Text(7, 2), "0.000");
    EXPECT_EQ(session.GridView.Colour(1, 2), session::kWhite);
    // Only the value column of a counting device point is written.
    EXPECT_EQ(session.GridView.Text(2, 2), "");
    // There is a single measurement, so the mean is that value and the deviation is zero.
    EXPECT_EQ(Record(2).MeanResult[0], Record(2).ValueResult[0]);
    EXPECT_EQ(Record(2).SkoResult[0], 0);
    EXPECT_TRUE(Record(2).PointDone);
    EXPECT_TRUE(session.ResultsShown());
    EXPECT_EQ(control.calls, (QStringList{"UpdateNavigation", "ANext"}));
}

// Readings nobody entered (a runner with no terminal): no error is computed from them, the point
// still ends and the run goes on; typed readings on both sides give the error as before.
TEST_F(CounterResult, ErrorOnlyFromReadingsEnteredBeforeAndAfter) {
    const struct {
        const char* name;
        bool before, after;
        const char* shown; // place 1's value cell
    } cases[] = {
        {"both entered", true, true, "1.000"},
        {"none entered", false, false, ""},
        {"none before", false, true, ""},
        {"none after", true, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUpCounter(2);
        control.calls.clear();
        ui.before = std::array<double, 3>{100, 200, 300};
        ui.after = std::array<double, 3>{101.01, 201, 301};
        ui.noReadingsBefore = !c.before;
        ui.noReadingsAfter = !c.after;
        // Asks for the starting readings again, so a row without them counts as not entered
        // although SetUpCounter had already set some.
        session.AskMeterReadings(true);
        session.setResultKind(ResultKind::Counter);
        Result("E1000");
        EXPECT_EQ(session.meterReadingsEntered(), c.before && c.after);
        EXPECT_EQ(session.GridView.Text(1, 2), QString::fromUtf8(c.shown));
        EXPECT_EQ(Record(2).CountResult[0], c.before && c.after ? 1 : 0);
        // The mean keeps its "not measured" marker, so a missing error can't be mistaken for an
        // error of zero.
        if (!(c.before && c.after)) {
            EXPECT_EQ(Record(2).MeanResult[0], session::PointRecord::kNotMeasured);
        }
        EXPECT_TRUE(Record(2).PointDone);
        EXPECT_EQ(control.calls, (QStringList{"UpdateNavigation", "FinishTest"}));
    }
}

TEST_F(CounterResult, LaterMessagesAfterTheEndAreNotInterpreted) {
    SetUpCounter(2);
    ui.readings = std::array<double, 3>{101.01, 201, 301};
    Result("E1000");
    // Cleared after the first end message, so whatever appears later could come only from the
    // second.
    control.calls.clear();
    ui.readingMoments.clear();
    Result("E2000");
    EXPECT_TRUE(control.calls.isEmpty());
    EXPECT_TRUE(ui.readingMoments.isEmpty());
    EXPECT_EQ(session.GridTest.Text(0, 1), "101.0000");
    EXPECT_EQ(Record(2).CountResult[0], 1);
}

// The error is still stored, but it isn't shown and the point isn't marked done, because the
// current point is no longer of the counting device kind. The run goes on regardless.
TEST_F(CounterResult, AutomaticAtAnotherKindComputesButDoesNotShow) {
    SetUpCounter(2);
    session.setCurrentPointMode(provixm::data::PointKind::Error);
    ui.readings = std::array<double, 3>{101.01, 201, 301};
    Result("E1000");
    EXPECT_EQ(Record(2).CountResult[0], 1);
    EXPECT_EQ(session.GridView.Text(1, 2), "");
    EXPECT_FALSE(Record(2).PointDone);
    EXPECT_EQ(control.calls, (QStringList{"UpdateNavigation", "FinishTest"}));
}

// A gain of 1.05 gives 5 %, outside the limit of 2, hence the red cell. In this mode the operator
// gets a message and the run does not advance by itself.
TEST_F(CounterResult, AdjustmentTellsTheOperator) {
    SetUpCounter(1);
    ui.readings = std::array<double, 3>{101.05, 201, 301};
    Result("E1000");
    EXPECT_EQ(session.GridView.Text(1, 2), "5.000");
    EXPECT_EQ(session.GridView.Colour(1, 2), session::kLightRed);
    EXPECT_EQ(ui.messages, QStringList{"Тест счетного устройства закончен!"});
    EXPECT_EQ(control.calls, QStringList{"UpdateNavigation"});
}

// No starting reading is added and none is asked for: 1234.5 / 1000 is shown as it is, and no
// result is recorded.
TEST_F(CounterResult, ManualShowsOnlyTheAmount) {
    SetUpManual();
    session.LayoutGridTestLarge();
    session.setResultKind(ResultKind::Counter);
    Result("E1234.5");
    EXPECT_EQ(session.GridTest.Text(1, 0), "1.2345");
    EXPECT_TRUE(ui.readingMoments.isEmpty());
    EXPECT_EQ(Record(0).CountResult[0], 0);
    EXPECT_TRUE(control.calls.isEmpty());
}

// The error is relative to the point's energy, so with zero there is nothing to divide by; the
// places stay uncounted instead of receiving an infinite value.
TEST_F(CounterResult, ZeroEnergyGivesNoErrorAndTheRunGoesOn) {
    SetUpCounter(2, 0);
    ui.readings = std::array<double, 3>{101, 201, 301};
    Result("E1000");
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(Record(2).CountResult[c], 0);
    EXPECT_EQ(session.GridView.Text(1, 2), "");
    EXPECT_EQ(control.calls, (QStringList{"UpdateNavigation", "FinishTest"}));
}

// An "E" further inside the message changes the state, but asks for no readings and starts no
// navigation.
TEST_F(CounterResult, EndMarkerAfterTheFirstByteOnlyEntersTheEndState) {
    SetUpCounter(2);
    Result("x10E0");
    EXPECT_EQ(session.ResultKind(), provixm::session::ResultKind::CounterFinished);
    EXPECT_TRUE(ui.readingMoments.isEmpty());
    EXPECT_TRUE(control.calls.isEmpty());
}

} // namespace
} // namespace provixm::results::testing
