/*
 * Checks messages that carry one number without a channel marker, such as converter, power and
 * calibrator values, which are credited to channel 1. The number text is extracted and converted
 * before anything changes, then it updates the record and the live cell. Whether the point table
 * is filled, a colour is judged or the run advances depends on the working mode, the checked
 * regime button and the result kind, so tests set the button and the kind together.
 */
#include "resultstest.h"

namespace provixm::results::testing {

using session::ResultKind;
namespace {

class SingleValue : public ResultsTest {
protected:
    // Takes a point number from 1 to 4 and puts only channel 1 in use, so the count of that
    // channel alone completes a point.
    void SetUpConverter(int mode, int point, int count = 3) {
        QVector<data::TestPoint> rows;
        for (int n = 1; n <= 4; ++n)
            rows << Point(n, 0, 100, count);
        SetUpProgram(mode, rows, point - 1, {true, false, false});
        // Must follow SetUpProgram, which lays out the grid with headers. In the large layout the
        // live value is at column 1, row 0.
        session.LayoutGridTestLarge();
        session.RBMeasureP.SetChecked(true);
        session.setResultKind(ResultKind::ConverterError);
    }
};

TEST_F(SingleValue, ConverterValueInAdjustment) {
    SetUpConverter(1, 3);
    // The spaces around the number are dropped for the live cell, which otherwise keeps the
    // received text. The table shows it with three decimals, and a single value has the deviation
    // 0.
    Result(" -0.25 ");
    EXPECT_EQ(session.GridTest.Text(1, 0), "-0.25");
    EXPECT_EQ(session.GridView.Text(1, 3), "-0.250");
    EXPECT_EQ(session.GridView.Text(2, 3), "-0.250");
    EXPECT_EQ(session.GridView.Text(3, 3), "0.000");
    EXPECT_EQ(session.GridView.Colour(1, 3), session::kWhite);
    EXPECT_TRUE(session.ResultsShown());
}

TEST_F(SingleValue, ValueOutsideLimitsIsLightRedInErrorRegimes) {
    SetUpConverter(1, 1);
    // Just beyond the upper limit of 1, and still distinguishable from it after rounding to three
    // decimals.
    Result("1.001");
    EXPECT_EQ(session.GridView.Colour(1, 1), session::kLightRed);
    EXPECT_EQ(session.GridTest.Colour(1, 0), session::kLightRed);
    Result("1");
    // The shown value is the last one; 1 is on the limit and white.
    EXPECT_EQ(session.GridView.Colour(1, 1), session::kWhite);
}

TEST_F(SingleValue, PowerValuesAreNeverJudged) {
    SetUpConverter(1, 1);
    // The buttons are set one by one in these tests, so the old regime is cleared explicitly
    // before the new one is checked.
    session.RBMeasureP.SetChecked(false);
    session.RBPower.SetChecked(true);
    session.setResultKind(ResultKind::Power);
    // Far outside the limits of +1 and -1 that are still in force, so a white cell proves that no
    // judgement was made.
    Result("250");
    EXPECT_EQ(session.GridView.Text(1, 1), "250.000");
    EXPECT_EQ(session.GridView.Colour(1, 1), session::kWhite);
    EXPECT_EQ(session.GridTest.Colour(1, 0), session::kWhite);
}

TEST_F(SingleValue, ForeignCharacterDropsTheMessage) {
    SetUpConverter(1, 1);
    // Readable as 1200 in exponent notation, but the letter E is a foreign character here and the
    // whole message is dropped.
    Result("1.2E3");
    EXPECT_EQ(session.GridTest.Text(1, 0), "");
    EXPECT_EQ(Record(1).CountResult[0], 0);
}

TEST_F(SingleValue, UnreadableNumberIsDropped) {
    SetUpConverter(1, 1);
    Result("0.5");
    // Ten decimals cannot be read as the stand writes numbers.
    Result("0.1234567891");
    // The live cell still shows the earlier value, so conversion has to succeed before the display
    // is touched.
    EXPECT_EQ(session.GridTest.Text(1, 0), "0.5");
    EXPECT_EQ(Record(1).CountResult[0], 1);
    EXPECT_EQ(session.GridView.Text(2, 1), "0.500");
}

TEST_F(SingleValue, ChannelOneNotInUseTakesNothing) {
    SetUpConverter(1, 1);
    // The other two channels are in use, yet the value is not passed on to them.
    session.Stend.ChannelInUse = {false, true, true};
    Result("0.5");
    EXPECT_EQ(Record(1).CountResult[0], 0);
    EXPECT_EQ(session.GridTest.Text(1, 0), "");
}

TEST_F(SingleValue, CalibratorReplyLosesItsMarker) {
    SetUpConverter(1, 1);
    session.RBMeasureP.SetChecked(false);
    session.RBKalib.SetChecked(true);
    session.setResultKind(ResultKind::Calibrator);
    // The letter P would be refused as a foreign character if it were not removed before the
    // number is extracted.
    Result("P 57.5");
    EXPECT_EQ(session.GridTest.Text(1, 0), "57.5");
    EXPECT_EQ(session.GridView.Text(1, 1), "57.500");
}

TEST_F(SingleValue, AutomaticConverterAdvancesOnTheCountAndFinishesAfterTheLast) {
    SetUpConverter(2, 3, 3);
    session.ANext.SetEnabled(true);
    Result("0.1");
    Result("0.2");
    EXPECT_TRUE(control.calls.isEmpty());
    // The third value reaches the count of 3. The mean of 0.1, 0.2 and 0.3 is 0.200, and the fake
    // control moves from point 3 to point 4.
    Result("0.3");
    EXPECT_EQ(control.calls, QStringList{"ANext"});
    EXPECT_TRUE(Record(3).PointDone);
    EXPECT_EQ(session.GridView.Text(2, 3), "0.200");

    // The last point: no next point, the test is finished.
    session.ANext.SetEnabled(false);
    control.calls.clear();
    // These values belong to point 4, which starts its own count. With ANext disabled, completing
    // it finishes the test.
    for (int k = 0; k < 3; ++k)
        Result("0.4");
    EXPECT_EQ(control.calls, QStringList{"FinishTest"});
}

// The regime button no longer matches the converter kind. Values still enter the statistics, but
// the table stays empty and the count of 2 is passed without an advance.
TEST_F(SingleValue, AutomaticOtherRegimeAccumulatesWithoutShowing) {
    SetUpConverter(2, 1, 2);
    session.RBMeasureP.SetChecked(false);
    session.RBMeasureCH.SetChecked(true);
    session.ANext.SetEnabled(true);
    for (int k = 0; k < 4; ++k)
        Result("0.5");
    EXPECT_EQ(Record(1).CountResult[0], 4);
    EXPECT_EQ(session.GridView.Text(1, 1), "");
    EXPECT_FALSE(session.ResultsShown());
    EXPECT_TRUE(control.calls.isEmpty());
}

TEST_F(SingleValue, ManualValuesFillTheTableAndTheChart) {
    SetUpManual({true, false, false});
    session.LayoutGridTestLarge();
    session.setResultKind(ResultKind::ManualTelemetry);
    Result("0.5");
    Result("0.7");
    Result("0.3");
    ASSERT_EQ(session.RXchan1.RowCount(), 3);
    // The first row holds number 1, the value, a mean equal to it and the deviation 0; the two
    // limit fields stay empty for this kind.
    EXPECT_EQ(session.RXchan1.Rows()[0], (session::ResultRow{1, 0.5, 0.5, 0, {}, {}}));
    EXPECT_EQ(session.RXchan1.Rows()[2].ID, 3);
    EXPECT_DOUBLE_EQ(session.RXchan1.Rows()[2].Middle, 0.5);
    // The squares 0.25, 0.49 and 0.09 average 0.2767; less the squared mean 0.25, the root is
    // 0.1633, which the table keeps rounded to 0.163.
    EXPECT_DOUBLE_EQ(session.RXchan1.Rows()[2].SKO, 0.163);
    // Channel 1 uses chart series 1 to 3, and x is the number of the measurement, so all three
    // series grow together by one point per value.
    for (int n : {1, 2, 3}) {
        ASSERT_EQ(session.Chart1.Series(n).Count(), 3);
        EXPECT_EQ(session.Chart1.Series(n).Points()[2].x, 3);
        EXPECT_EQ(session.Chart1.Series(n).Points()[2].colour, session::kOrange);
    }
    EXPECT_DOUBLE_EQ(session.Chart1.Series(1).Points()[1].y, 0.7);
    EXPECT_EQ(session.GridTest.Text(1, 0), "0.3");
}

TEST_F(SingleValue, PointOutsideTheStoreIsIgnored) {
    SetUpConverter(1, 1);
    // A single record leaves only index 0, while the current point is number 1, the first index
    // outside the store.
    session.resizeResults(1);
    Result("0.5");
    EXPECT_EQ(session.GridTest.Text(1, 0), "");
    EXPECT_EQ(session.GridView.Text(1, 1), "");
}

} // namespace
} // namespace provixm::results::testing
