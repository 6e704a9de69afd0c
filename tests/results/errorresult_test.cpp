/*
 * Sends result payloads through the dispatcher under the meter error kind and checks the
 * statistics, the table cells and the run control calls that follow. Each test first loads a
 * program or manual mode, since a payload is judged against the mode, the places in use and the
 * current point set beforehand. An accepted value updates the point's record first; grids, chart
 * and any advance to the next point follow from that record. A rejected payload must leave all of
 * them as they were.
 */
#include "resultstest.h"

namespace provixm::results::testing {

using session::ResultKind;
namespace {

class ErrorResult : public ResultsTest {
protected:
    // Takes the point number, counted from 1, while the program wants a row index, hence current -
    // 1 below. The rows are numbered 1 to 5, so point 4 sits at index 3 but keeps its results in
    // Record(4).
    void SetUpPoints(int mode, int current, std::array<bool, 3> places = {true, true, true},
                     int count = 5) {
        QVector<data::TestPoint> rows;
        for (int n = 1; n <= 5; ++n)
            rows << Point(n, 0, 100, count);
        SetUpProgram(mode, rows, current - 1, places);
        session.RBMeasureCH.SetChecked(true);
        session.setResultKind(ResultKind::MeterError);
    }
};

// Channel c owns table columns 3c-2 to 3c, so channel 2 fills 4, 5 and 6 with worst value, mean
// and deviation. The mean is 0.1 / 3 = 0.033. The deviation divides by the full count: 0.45 / 3 -
// 0.0333² = 0.1489, whose root is 0.386. The live cell shows the last value as it was received,
// without padding to three decimals.
TEST_F(ErrorResult, AdjustmentShowsWorstMeanAndDeviation) {
    SetUpPoints(1, 4);
    Result("C2 0.2");
    Result("C2 -0.5");
    Result("C2 0.4");
    EXPECT_EQ(session.GridView.Text(4, 4), "-0.500");
    EXPECT_EQ(session.GridView.Text(5, 4), "0.033");
    EXPECT_EQ(session.GridView.Text(6, 4), "0.386");
    EXPECT_EQ(session.GridTest.Text(1, 1), "0.4");
    EXPECT_EQ(Record(4).CountResult[1], 3);
    EXPECT_TRUE(session.ResultsShown());
}

// A new value replaces the worst one only if its magnitude is strictly larger, so -0.5 does not
// displace 0.5.
TEST_F(ErrorResult, EqualMagnitudeKeepsTheEarlierWorstValue) {
    SetUpPoints(1, 1);
    Result("C1 0.5");
    Result("C1 -0.5");
    EXPECT_EQ(Record(1).ValueResult[0], 0.5L);
    EXPECT_EQ(session.GridView.Text(1, 1), "0.500");
}

TEST_F(ErrorResult, ColoursFollowWorstValueAndMeanNeverDeviation) {
    SetUpPoints(1, 1);
    session.StandState.ErrorMax = 0.5;
    session.StandState.ErrorMin = -0.5;
    Result("C3 0.9");
    Result("C3 -0.1");
    Result("C3 -0.1");
    // Worst 0.9 is outside; the mean 0.233 is inside.
    EXPECT_EQ(session.GridView.Colour(7, 1), session::kLightRed);
    // The live cell takes the colour of the worst value too: it is red here although the last
    // value, -0.1, is inside the limits.
    EXPECT_EQ(session.GridTest.Colour(2, 1), session::kLightRed);
    EXPECT_EQ(session.GridView.Colour(8, 1), session::kWhite);
    EXPECT_EQ(session.GridView.Colour(9, 1), session::kWhite);
}

TEST_F(ErrorResult, SecondChannelMarkerSpoilsTheNumber) {
    SetUpPoints(1, 1);
    // Channel 3 is named last and wins, but its marker sits in the number part.
    Result("C1C3 0.7");
    // Here the foreign marker follows the digits instead of preceding them; the letter C makes the
    // number part unreadable either way.
    Result("C3 0.7C1");
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(Record(1).CountResult[c], 0);
}

TEST_F(ErrorResult, MessagesThatCannotBeTakenLeaveNoTrace) {
    SetUpPoints(1, 1, {true, false, true});
    Result(" 0.5");    // no channel
    Result("C2 0.5");  // channel not in use
    Result("C1 0.5x"); // foreign character
    Result("C1 ");     // no number
    // Every character here is allowed, so this payload passes the character filter and fails only
    // when the text is converted.
    Result("C1 1-2");  // a minus between digits cannot be read
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(Record(1).CountResult[c], 0);
    // The live cell must stay empty as well, so a payload has to be checked completely before
    // anything is displayed.
    EXPECT_EQ(session.GridTest.Text(0, 1), "");
    EXPECT_EQ(session.GridView.Text(1, 1), "");
}

TEST_F(ErrorResult, GarbledNumbersAreNeverCountedAsZero) {
    SetUpPoints(2, 1, {true, false, false}, 2);
    session.StandState.ErrorMax = 1;
    session.StandState.ErrorMin = -1;
    Result("C1 2.5");
    // Each of these consists of permitted characters only. If one were taken as zero, the count
    // would reach 2, the mean would fall to 1.25 and the point would be complete.
    for (const char* garbled : {"C1 .", "C1 -", "C1 1.2.3", "C1 0.5-"})
        Result(garbled);
    EXPECT_EQ(Record(1).CountResult[0], 1);
    EXPECT_EQ(Record(1).MeanResult[0], 2.5L);
    EXPECT_EQ(session.GridTest.Text(0, 1), "2.5");
}

// Channel 2 is not in use and channel 3 is in error, so the point waits for channel 1 alone. Four
// values are not enough for a count of 5; the fifth completes the point and moves on.
TEST_F(ErrorResult, AutomaticAdvancesWhenActiveChannelsHaveTheirCount) {
    SetUpPoints(2, 1, {true, false, true});
    session.ANext.SetEnabled(true);
    session.ChannelError[2] = true;
    for (int k = 0; k < 4; ++k)
        Result("C1 0.1");
    EXPECT_TRUE(control.calls.isEmpty());
    Result("C1 0.1");
    EXPECT_EQ(control.calls, QStringList{"ANext"});
    EXPECT_TRUE(Record(1).PointDone);
}

// With no channel left to wait for, a single value ends the point although 5 are required. ANext
// is not enabled in this test, so the advance becomes FinishTest.
TEST_F(ErrorResult, AutomaticWithEveryChannelInErrorAdvancesOnTheNextValue) {
    SetUpPoints(2, 1, {true, true, false});
    session.ChannelError = {true, true, false};
    Result("C2 0.1");
    EXPECT_EQ(control.calls, QStringList{"FinishTest"});
}

// Channel 2 has no values yet, which keeps the point open after channel 1 has its five. The sixth
// value is dropped whole: had it been taken, 0.9 would be the new worst value and the live text.
TEST_F(ErrorResult, AutomaticRefusesTheSixthValue) {
    SetUpPoints(2, 1, {true, true, false});
    for (int k = 0; k < 5; ++k)
        Result("C1 0.1");
    Result("C1 0.9");
    EXPECT_EQ(Record(1).CountResult[0], 5);
    EXPECT_EQ(session.GridTest.Text(0, 1), "0.1");
    EXPECT_EQ(session.GridView.Text(1, 1), "0.100");
    EXPECT_TRUE(control.calls.isEmpty());
}

TEST_F(ErrorResult, WarmUpIsCountedAndCompletedButNotShown) {
    // The first row is point number 0, so its results go to Record(0), and its count of 3 decides
    // when the run moves on.
    QVector<data::TestPoint> rows{Point(0, 5, 100, 3), Point(1), Point(2)};
    SetUpProgram(2, rows, 0, {true, false, false});
    session.setResultKind(ResultKind::MeterError);
    session.ANext.SetEnabled(true);
    for (int k = 0; k < 3; ++k)
        Result("C1 0.2");
    EXPECT_EQ(Record(0).CountResult[0], 3);
    EXPECT_FALSE(Record(0).PointDone);
    EXPECT_FALSE(session.ResultsShown());
    // The advance happens even though PointDone stays false for this point.
    EXPECT_EQ(control.calls, QStringList{"ANext"});
    // The warm-up has no row in the point table.
    EXPECT_EQ(session.GridView.RowCount(), 3);
    EXPECT_EQ(session.GridView.Text(1, 1), "");
}

TEST_F(ErrorResult, ManualChannelTwoFillsItsTableSeriesAndLimitLines) {
    SetUpManual();
    session.LayoutGridTestWithHeaders();
    session.setResultKind(ResultKind::MeterError);
    Result("C1 0.1");
    Result("C1 0.1");
    Result("C2 1.5");
    // Manual mode shows the last value, not the worst.
    Result("C2 0.5");
    ASSERT_EQ(session.RXchan2.RowCount(), 2);
    // The values 1.5 and 0.5 give the mean 1.0 and the deviation 0.5; the last two fields are the
    // upper and lower limits.
    EXPECT_EQ(session.RXchan2.Rows()[1], (session::ResultRow{2, 0.5, 1.0, 0.5, 1.0, -1.0}));
    for (int n : {4, 5, 6}) {
        ASSERT_EQ(session.Chart1.Series(n).Count(), 2);
        EXPECT_EQ(session.Chart1.Series(n).Points()[0].colour, session::kBlue);
    }
    // The limit lines reach the largest count of any channel.
    ASSERT_EQ(session.Chart1.Series(10).Count(), 4);
    EXPECT_EQ(session.Chart1.Series(10).Points()[2],
              (session::ChartSeries::Point{2, 1, session::kRed}));
    EXPECT_EQ(session.Chart1.Series(11).Points()[3],
              (session::ChartSeries::Point{2, -1, session::kRed}));
    // The cell is white again because the last value is judged here; the earlier 1.5 was outside
    // the limits.
    EXPECT_EQ(session.GridTest.Colour(1, 1), session::kWhite);
    EXPECT_EQ(session.GridTest.Text(1, 1), "0.5");
    EXPECT_TRUE(session.ResultsShown());
}

TEST_F(ErrorResult, PointOutsideTheStoreIsIgnored) {
    SetUpPoints(1, 5);
    // Three records cover indices 0 to 2, while the current point is number 5. The value must be
    // refused before the record is accessed.
    session.resizeResults(3);
    Result("C1 0.5");
    EXPECT_EQ(session.GridTest.Text(0, 1), "");
}

} // namespace
} // namespace provixm::results::testing
