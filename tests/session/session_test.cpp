/*
 * Drives the fixture's session with mode bytes, point programs and result lines, then compares the
 * captions, enabled states, grid cells, chart series and point records that this leaves behind.
 * Two tables of cases cover the mode captions and the point labels; the other tests each play one
 * scenario. The result kind has to be set before a result line is fed, because it decides which
 * handler takes the line. Many scenarios first put a value into the opposite state, so that the
 * later check can only pass if the tested call changed it.
 */
#include "resultstest.h"

#include <QSignalSpy>

namespace provixm::results::testing {

using session::ResultKind;
namespace {

using SessionState = ResultsTest;

// One mode byte with what it must produce. The fictive flag serves four checks, the enabled state
// and the tick of both fictive load controls, so '7' with false expects both boxes grey and empty.
struct ModeCase {
    char byte;
    int energy;
    int wiring;
    const char* caption;
    bool fictive;
};

// Names the case in test listings.
void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.caption;
}

// WithParamInterface is used instead of TestWithParam because ResultsTest already brings in the
// test base class; TestWithParam would add a second one and make the class ambiguous.
class StandMode : public ResultsTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(StandMode, CaptionModesAndFictiveLoad) {
    // Both boxes are ticked before the mode arrives. Without this an unticked box after '7' would
    // prove nothing, and a kept tick after '6' could not be seen.
    session.DBFictive.SetChecked(true);
    session.DBFictiveA.SetChecked(true);
    dispatcher.ShowStandMode(GetParam().byte);
    EXPECT_EQ(session.EnergyMode(), GetParam().energy);
    EXPECT_EQ(session.WiringMode(), GetParam().wiring);
    EXPECT_EQ(session.Lmode.Text(), QString::fromUtf8(GetParam().caption));
    EXPECT_EQ(session.TestLmode.Text(), QString::fromUtf8(GetParam().caption));
    EXPECT_EQ(session.DBFictive.Enabled(), GetParam().fictive);
    EXPECT_EQ(session.DBFictiveA.Enabled(), GetParam().fictive);
    // A disabled fictive load is unticked as well.
    EXPECT_EQ(session.DBFictiveA.Checked(), GetParam().fictive);
    EXPECT_EQ(session.DBFictive.Checked(), GetParam().fictive);
    EXPECT_TRUE(session.AHand.Enabled());
    EXPECT_TRUE(session.AAutoRegul.Enabled());
    EXPECT_TRUE(session.AAutoMistake.Enabled());
}

// The bytes '3' and '0' must end in the same state, energy 1 and wiring 2. The two spaces that
// close each caption are part of the comparison.
INSTANTIATE_TEST_SUITE_P(
    Bytes, StandMode,
    ::testing::Values(ModeCase{'6', 0, 0, "Режим: Активный - 3х. проводный  ", true},
                      ModeCase{'7', 0, 1, "Режим: Активный - 4х. проводный  ", false},
                      ModeCase{'4', 1, 0, "Режим: Реактивный - 3х. проводный  ", false},
                      ModeCase{'5', 1, 1, "Режим: Реактивный - 4х. проводный  ", false},
                      ModeCase{'3', 1, 2, "Режим: Новый реактивный - 3х. проводный  ", true},
                      ModeCase{'0', 1, 2, "Режим: Новый реактивный - 3х. проводный  ", true}));

// No mode byte has been fed here, so this pins the starting state: the manual action is disabled
// and the caption reports no link.
TEST_F(SessionState, ModeActionsWaitForTheStand) {
    EXPECT_FALSE(session.AHand.Enabled());
    EXPECT_EQ(session.Lmode.Text(), "  Нет связи с установкой  ");
}

// A mode is shown first so that both captions hold the same text. showNoConnection must then
// replace Lmode and leave TestLmode alone. Its text has no closing spaces, unlike the starting
// caption, so the two cannot be mixed up.
TEST_F(SessionState, PortChoiceShowsNoConnectionInTheMainWindowOnly) {
    dispatcher.ShowStandMode('7');
    session.showNoConnection();
    EXPECT_EQ(session.Lmode.Text(), "  Нет связи с установкой");
    EXPECT_EQ(session.TestLmode.Text(), "Режим: Активный - 4х. проводный  ");
}

TEST_F(SessionState, FillStendNeedsAMeterType) {
    // An empty choice is refused with exactly one message, and channel 1 stays out of use because
    // nothing was filled in.
    EXPECT_FALSE(session.FillStend(std::nullopt));
    EXPECT_EQ(ui.messages, QStringList{"Необходимо выбрать тип счетчика!"});
    EXPECT_FALSE(session.Stend.inUse(1));

    session::TStend stend;
    stend.TypeIndex = 7;
    stend.TypeName = "СЭТ-1";
    stend.Unom = 57.7;
    stend.Inom = 5;
    stend.Imax = 10;
    stend.Instrument = 2;
    // The array counts channels from 0 while inUse counts them from 1: the false at index 0 is
    // read back as inUse(1), the true at index 2 as inUse(3).
    stend.ChannelInUse = {false, true, true};
    EXPECT_TRUE(session.FillStend(stend));
    EXPECT_EQ(session.Stend.TypeIndex, 7);
    EXPECT_EQ(session.Stend.TypeName, "СЭТ-1");
    EXPECT_EQ(session.Stend.Unom, 57.7);
    EXPECT_EQ(session.Stend.Imax, 10);
    EXPECT_EQ(session.Stend.Instrument, 2);
    EXPECT_FALSE(session.Stend.inUse(1));
    EXPECT_TRUE(session.Stend.inUse(3));
}

// The fields of one test point and the label they must give: number and kind letters, then voltage
// percent, current percent, power factor with its load letter, and the phases as three digits.
struct LabelCase {
    int number;
    int mode;
    int percentU;
    double percentI;
    double km;
    int lc;
    // In the order A, B, C; true prints as 1, so {true, false, true} ends the label with 101.
    std::array<bool, 3> phases;
    const char* label;
};

// Names the case in test listings.
void PrintTo(const LabelCase& c, std::ostream* os) {
    *os << c.label;
}

// pointLabel is called on the class and not on an object, so these cases need no session and no
// ResultsTest.
class PointLabel : public ::testing::TestWithParam<LabelCase> {};

TEST_P(PointLabel, NumberKindLoadAndPhases) {
    const LabelCase& c = GetParam();
    data::TestPoint p;
    p.PNumPoint1 = c.number;
    p.PMode = provixm::data::PointKindFromNumber(c.mode);
    p.PPersentU = c.percentU;
    p.PPersentI = c.percentI;
    p.PKM = c.km;
    p.PLC = c.lc;
    p.PPhaseIA = c.phases[0];
    p.PPhaseIB = c.phases[1];
    p.PPhaseIC = c.phases[2];
    EXPECT_EQ(session::Session::pointLabel(p), QString::fromUtf8(c.label));
}

// The rows go through kind numbers 0 to 3, which print as п, ч, с and су. PLC adds nothing for 0,
// L for 1 and C for 2, so power factor 0.8 with PLC 2 becomes 0.8C.
INSTANTIATE_TEST_SUITE_P(
    Table, PointLabel,
    ::testing::Values(LabelCase{2, 1, 100, 0.4, 1, 0, {true, true, true}, "2ч 100/0.4/1/111"},
                      LabelCase{1, 0, 100, 10, 0.5, 1, {true, false, false}, "1п 100/10/0.5L/100"},
                      LabelCase{3, 2, 115, 0, 1, 0, {false, false, false}, "3с 115/0/1/000"},
                      LabelCase{
                          4, 3, 100, 120, 0.8, 2, {true, false, true}, "4су 100/120/0.8C/101"}));

TEST_F(SessionState, PointTableHasNoWarmUpRow) {
    // Three points go in, the first of them the warm-up. The grid has a heading row and one row
    // for each of the other two, which makes 3; a warm-up row would make it 4.
    SetUpProgram(2, {Point(0, 5), Point(1), Point(2, 1, 0.4)}, 0);
    EXPECT_EQ(session.GridView.RowCount(), 3);
    // The nine value columns, then one "U, %" column per place.
    EXPECT_EQ(session.GridView.ColCount(), 13);
    // Cells are addressed by column, then row. Column 0 holds the point labels, so the nine value
    // columns are 1 to 9 and the voltage columns 10 to 12, 13 in all.
    EXPECT_EQ(session.GridView.Text(1, 0), "Max 1");
    EXPECT_EQ(session.GridView.Text(5, 0), "Среднее 2");
    EXPECT_EQ(session.GridView.Text(9, 0), "СКО 3");
    EXPECT_EQ(session.GridView.Text(10, 0), "U, % 1");
    EXPECT_EQ(session.GridView.Text(12, 0), "U, % 3");
    EXPECT_EQ(session.GridView.Text(0, 1), "1п 100/100/1/111");
    EXPECT_EQ(session.GridView.Text(0, 2), "2ч 100/0.4/1/111");
    EXPECT_EQ(session.GridView.ColWidth(0), 140);
    EXPECT_EQ(session.GridView.ColWidth(9), 75);
    EXPECT_EQ(session.GridView.RowHeight(2), 30);
    // Five points and a warm-up row: seven records.
    session.Points.SetRows({Point(0, 5), Point(1), Point(2), Point(3), Point(4), Point(5)});
    session.resizeResults(session.Points.RowCount() + 1);
    EXPECT_EQ(session.PointResults.Size(), 7);
}

TEST_F(SessionState, GridTestLayouts) {
    // This layout has a heading row and one value row: (2, 0) is the third heading and (0, 1) the
    // value under the first.
    session.LayoutGridTestWithHeaders();
    EXPECT_EQ(session.GridTest.ColCount(), 3);
    EXPECT_EQ(session.GridTest.RowCount(), 2);
    EXPECT_EQ(session.GridTest.FixedRows(), 1);
    EXPECT_EQ(session.GridTest.Text(2, 0), "Сч №3");
    EXPECT_EQ(session.GridTest.FontSize(), 24);
    // The grid gets a text and a colour before the layout changes. The large layout has a single
    // row and no heading, and its cell must start empty and white.
    session.GridTest.SetCell(0, 1, "0.5", session::kLightRed);
    session.LayoutGridTestLarge();
    EXPECT_EQ(session.GridTest.RowCount(), 1);
    EXPECT_EQ(session.GridTest.FixedRows(), 0);
    EXPECT_EQ(session.GridTest.RowHeight(0), 92);
    EXPECT_EQ(session.GridTest.FontSize(), 40);
    EXPECT_EQ(session.GridTest.Text(0, 0), "");
    EXPECT_EQ(session.GridTest.Colour(0, 0), session::kWhite);
    // Clearing leaves no rows, so the later write to row 1 is out of range. It has to be ignored,
    // and reading the same cell has to give an empty text.
    session.ClearGridTest();
    EXPECT_EQ(session.GridTest.RowCount(), 0);
    // A stand error written while the grid is cleared goes nowhere.
    session.GridTest.SetText(0, 1, "Err7");
    EXPECT_EQ(session.GridTest.Text(0, 1), "");
}

TEST_F(SessionState, ResetOfTheCurrentPointKeepsTheOthers) {
    SetUpProgram(1, {Point(1), Point(2)}, 0);
    session.setResultKind(ResultKind::MeterError);
    Result("C1 0.3");
    // The current index counts from 0 and the records from 1, so index 1 sends 0.4 to record 2.
    // Going back to index 0 makes record 1 the one to be reset.
    session.Points.SetCurrentIndex(1);
    Result("C1 0.4");
    session.Points.SetCurrentIndex(0);
    session.ResetCurrentPointResults();
    EXPECT_EQ(Record(1).CountResult[0], 0);
    // Both the count and the value have to be reset; a count of 0 beside a leftover 0.3 would be a
    // half-cleared record.
    EXPECT_EQ(Record(1).ValueResult[0], session::PointRecord::kNotMeasured);
    EXPECT_EQ(session.GridView.Text(1, 1), "");
    EXPECT_EQ(session.GridTest.Text(0, 1), "");
    EXPECT_EQ(Record(2).CountResult[0], 1);
    // The neighbour's cell shows that the reset touched one row only. Errors are shown with three
    // decimals here, hence 0.400 for 0.4.
    EXPECT_EQ(session.GridView.Text(1, 2), "0.400");
}

TEST_F(SessionState, ResetAllRearmsTheArchive) {
    SetUpProgram(2, {Point(1)}, 0);
    // Each of these is set against what the reset must produce: the point done, the report
    // enabled, the archive action disabled.
    session.PointResults[1].PointDone = true;
    session.AReport.SetEnabled(true);
    session.ADateInBase.SetEnabled(false);
    QSignalSpy reset(&session, &session::Session::reportDatasetsReset);
    session.ResetAllResults();
    EXPECT_FALSE(Record(1).PointDone);
    EXPECT_FALSE(session.AReport.Enabled());
    EXPECT_TRUE(session.ADateInBase.Enabled());
    EXPECT_EQ(reset.count(), 1);
}

TEST_F(SessionState, ChartShowsTheChosenDataOfTickedChannels) {
    session::Chart& chart = session.Chart1;
    // Series are numbered 3 * (channel - 1) + data choice + 1, so channel 2 with choice 1 is 3 + 1
    // + 1 = 5. Series 10 and 11 are the tolerance lines and follow CBDopusk, whatever the channel.
    chart.RGChartMode = 1;
    chart.CBChan2.SetChecked(true);
    session.ApplyChartMode();
    for (int n = 1; n <= 11; ++n)
        EXPECT_EQ(chart.Series(n).Active(), n == 5) << n;
    chart.CBDopusk.SetChecked(true);
    session.ApplyChartMode();
    for (int n = 1; n <= 11; ++n)
        EXPECT_EQ(chart.Series(n).Active(), n == 5 || n == 10 || n == 11) << n;

    chart.CBChan1.SetChecked(true);
    chart.RGChartMode = 2;
    session.ApplyChartMode();
    EXPECT_TRUE(chart.Series(3).Active());
    // Unticking the channel has to switch off its whole group, series 1 to 3, and not just series
    // 3, which was the one showing.
    chart.CBChan1.SetChecked(false);
    session.ApplyChartMode();
    EXPECT_FALSE(chart.Series(1).Active());
    EXPECT_FALSE(chart.Series(2).Active());
    EXPECT_FALSE(chart.Series(3).Active());
}

TEST(ChartColours, ChannelSeriesInTheirChannelColourToleranceLinesRed) {
    // Series count from 1 and this array from 0, hence n - 1 below. Channels own three
    // neighbouring entries each; the last two are the tolerance lines.
    const session::Rgb expected[] = {session::kOrange, session::kOrange, session::kOrange,
                                     session::kBlue,   session::kBlue,   session::kBlue,
                                     session::kGreen,  session::kGreen,  session::kGreen,
                                     session::kRed,    session::kRed};
    for (int n = 1; n <= 11; ++n)
        EXPECT_EQ(session::Chart::SeriesColour(n), expected[n - 1]) << n;
}

TEST_F(SessionState, StoredChartChoicesAreAppliedAndGivenBack) {
    session::Chart& chart = session.Chart1;
    QSignalSpy applied(&chart, &session::Chart::modeApplied);
    // Three kinds of choice change at once, yet the mode is applied a single time. The 7 is
    // limited to 2, so channel 3 gives series 6 + 2 + 1 = 9, with 10 and 11 from the tolerance
    // tick.
    chart.RestoreChoices({{false, false, true}, 7, true});
    EXPECT_EQ(applied.count(), 1);
    // A stored choice beyond "СКО" takes "СКО".
    EXPECT_EQ(chart.RGChartMode, 2);
    for (int n = 1; n <= 11; ++n)
        EXPECT_EQ(chart.Series(n).Active(), n == 9 || n == 10 || n == 11) << n;
    // What is given back is the limited choice 2, not the 7 that came in.
    const data::ChartSettings back = chart.Choices();
    EXPECT_EQ(back.ch, (std::array<bool, 3>{false, false, true}));
    EXPECT_EQ(back.Data, 2);
    EXPECT_TRUE(back.Dopusk);

    // A choice below the range takes 0. The earlier channel 3 and tolerance ticks must be replaced
    // as well, which leaves series 1 alone.
    chart.RestoreChoices({{true, false, false}, -1, false});
    EXPECT_EQ(chart.RGChartMode, 0);
    for (int n = 1; n <= 11; ++n)
        EXPECT_EQ(chart.Series(n).Active(), n == 1) << n;
}

TEST_F(SessionState, ClearChartEmptiesSeriesAndTables) {
    SetUpManual();
    session.LayoutGridTestWithHeaders();
    session.setResultKind(ResultKind::MeterError);
    Result("C3 0.3");
    // Stops the test if the result never reached the third channel's table, since an empty table
    // after the clear would then say nothing.
    ASSERT_EQ(session.RXchan3.RowCount(), 1);
    session.ClearChart();
    EXPECT_EQ(session.RXchan3.RowCount(), 0);
    for (int n = 1; n <= 11; ++n)
        EXPECT_EQ(session.Chart1.Series(n).Count(), 0);
}

TEST_F(SessionState, ReadingsBeforeTheTestResetTheResultKind) {
    // A kind other than None is set first, so that None below can only come from asking for the
    // readings.
    session.setResultKind(ResultKind::MeterError);
    ui.readings = std::array<double, 3>{1, 2, 3};
    session.AskMeterReadings(true);
    EXPECT_EQ(session.ResultKind(), provixm::session::ResultKind::None);
    EXPECT_EQ(session.MeterReadings(), (std::array<double, 3>{1, 2, 3}));
    EXPECT_EQ(ui.readingMoments, QStringList{"перед началом теста"});
}

TEST_F(SessionState, DispatchByResultKind) {
    SetUpProgram(1, {Point(1)}, 0, {true, false, false});
    session.RBMeasureP.SetChecked(true);
    // Neither form of result, with or without the channel marker, may be counted for these kinds,
    // so the count is still 0 after six lines.
    for (int kind : {0, 9, 10}) {
        session.setResultKind(provixm::session::ResultKindFromNumber(kind));
        Result("C1 0.5");
        Result("0.5");
    }
    EXPECT_EQ(Record(1).CountResult[0], 0);
    session.setResultKind(ResultKind::MeterError);
    Result("C1 0.5");
    EXPECT_EQ(Record(1).CountResult[0], 1);
    // The single-value handler refuses the channel marker of an error result.
    session.setResultKind(ResultKind::ConverterError);
    Result("C1 0.5");
    EXPECT_EQ(Record(1).CountResult[0], 1);
    // The line without a marker goes to channel 1 of the same record, so its count goes on from 1
    // to 2.
    Result("0.5");
    EXPECT_EQ(Record(1).CountResult[0], 2);
}

} // namespace
} // namespace provixm::results::testing
