// Manual mode from the main window's action to the protocol datasets, against the simulator's
// stand in the test's own process: every regime started and continued, the 10 A refusal, the places in use, the stop
// that enables the report and the channel tables as the manual protocol reads them.

#include "standrunfixture.h"

#include "core/data/dataset.h"
#include "core/reports/manualbuilder.h"
#include "core/reports/reportassembly.h"
#include "core/session/rgb.h"

#include <QJsonObject>
#include <cmath>

namespace provixm::execution::testing {
namespace {

// These are plain numbers because StartManual takes the regime as an int and converts it with
// session::RegimeFromNumber. The telemetry choice is a separate number passed beside it, so
// kMeterError with telemetry 0, 1 and 2 makes three different cases.
constexpr int kPower = 0;
constexpr int kMeterError = 1;
constexpr int kConverter = 2;
constexpr int kCalibrator = 3;
constexpr int kEnergy = 4;

class ManualRunTest : public testsupport::StandRunFixture {
protected:
    // The errors are given per place, in order: with {0.2, -0.5, 2.5} channel 1 measures 0.2 and
    // channel 3 measures 2.5. The default of zeros suits tests that don't look at the measured
    // values.
    bool ConnectStand(std::array<double, 3> errors = {0, 0, 0}) {
        return ConnectInProcess(StandErring(errors));
    }

    // The object comes back by value, so a caller that wants to compare two moments saves the
    // number it needs first, as the tests do with "resets".
    QJsonObject State() const { return StandState(); }

    // The stand's source current once it has taken every keystroke sent.
    bool WaitForCurrent(double amperes) {
        // The lambda asks the stand again on each poll; a state read once before the wait would
        // never change. The explicit limit replaces WaitUntil's default.
        return WaitUntil([&] { return std::abs(State()["current"].toDouble() - amperes) < 1e-9; },
                         10000);
    }

    // A value counts as entered after both steps, the field write and the post of the row. A
    // failed ASSERT leaves just this helper, so the calling test carries on to its next line.
    void SetHand(const QString& field, const QVariant& value) {
        data::Dataset& hand = c->Data().ADOHand();
        ASSERT_TRUE(hand.setValue(field, value));
        ASSERT_TRUE(c->Data().postHand());
    }

    // The main window's choices and AHand, then the regime and telemetry of the test window.
    bool StartManual(const QString& type, std::array<bool, 3> places, int regime, int telemetry) {
        // The type goes first because AHandExecute fills the hand row's nominal voltage and
        // current from it. A test that wants its own PVoltage or PTok has to set them after
        // StartManual, since earlier values are overwritten.
        if (!c->SelectTip(type))
            return false;
        c->Window().SetCBUseCh(places);
        // The short circuit keeps the regime untouched when manual mode could not be entered. The
        // caller gets false and must not start a run.
        if (!c->Modes().AHandExecute() ||
            !c->Modes().SelectRegime(session::RegimeFromNumber(regime)))
            return false;
        S().setRGOutTelem(telemetry);
        return true;
    }

    // Channels count from 1 here, while the places and tables arrays count from 0, hence the n - 1
    // in the loops below.
    int Rows(int channel) { return S().RXchan(channel).RowCount(); }
    int TotalRows() { return Rows(1) + Rows(2) + Rows(3); }
};

// The cases are filled by position, so a new field belongs at the end with a default, or the whole
// list of cases has to be adjusted.
struct RegimeCase {
    const char* name;
    const char* type;
    int regime;
    int telemetry;
    std::array<bool, 3> places;
    // The simulator's regime while measuring; none for the energy output, which ends by itself.
    const char* standRegime;
    // Compared through session::ToNumber, and just for cases that name a standRegime; the energy
    // case is recognised by CounterFinished instead.
    int resultKind;
    std::array<bool, 3> tables; // channels whose table fills
    bool limits;                // the rows carry the error limits
    bool headers;               // GridTest with the "Сч №" header row
    // The continue sends half the current; else it sends nothing new.
    bool changeOnContinue = true;
};

// Names the case in test listings.
void PrintTo(const RegimeCase& c, std::ostream* os) {
    *os << c.name;
}

class ManualRegimes : public ManualRunTest, public ::testing::WithParamInterface<RegimeCase> {};

// First start, a continue with half the current, the stop: rows, chart, layout and report.
TEST_P(ManualRegimes, StartContinueStop) {
    // All expectations come from the case, so a new regime needs a new RegimeCase and no change in
    // the body unless it ends in a new way.
    const RegimeCase& rc = GetParam();
    ASSERT_TRUE(ConnectStand({0.2, -0.5, 2.5}));
    ASSERT_TRUE(StartManual(rc.type, rc.places, rc.regime, rc.telemetry));
    // The hand values follow StartManual, after AHandExecute has prepared the row. With limits of
    // ±1 the simulated errors 0.2 and -0.5 lie inside and 2.5 lies outside.
    SetHand("PDop", 1.0);
    SetHand("PDopMin", -1.0);
    SetHand("PPerI", 100.0);
    SetHand("PTimeS", 1);
    // Read once the type is chosen, as the basis for the current expected after the continue: a 5
    // A type at 50 % gives 2.5 A.
    const double inom = S().Stend.Inom;

    // The checks right after this call don't wait, so the stop action and the places in use must
    // be settled before AGoExecute returns. Measured values arrive later and are polled for.
    Run().AGoExecute();
    EXPECT_TRUE(S().AStop.Enabled());
    // Only the meter error regime on the low-frequency outputs keeps the places ticked.
    const bool threePlaces = rc.regime == kMeterError && rc.telemetry == 0;
    // In the other regimes the ticks give way to place 1 alone: the manual counting case ticks
    // {false, true, true} and still runs as {true, false, false}.
    EXPECT_EQ(S().Stend.ChannelInUse,
              threePlaces ? rc.places : (std::array<bool, 3>{true, false, false}));
    // Place 1 starts unticked in the manual counting case, so there the start itself must have
    // ticked it in the window.
    EXPECT_TRUE(c->Window().CBUseCh()[0]);

    // Regimes that fill a table run until stopped and are awaited by rows; the energy output has
    // no rows and is awaited by its result kind.
    const bool fills = rc.tables[0] || rc.tables[1] || rc.tables[2];
    if (fills) {
        // Two rows per expected channel are the least that shows the numbering going from 1 to 2
        // and makes the chart check below ask for at least one point.
        ASSERT_TRUE(WaitUntil([&] {
            for (int n = 1; n <= 3; ++n)
                if (rc.tables[n - 1] && Rows(n) < 2)
                    return false;
            return true;
        })) << TotalRows();
    } else {
        ASSERT_TRUE(
            WaitUntil([&] { return S().ResultKind() == session::ResultKind::CounterFinished; }));
        // The grid is addressed by column, then row. The energy case has no header row, so its
        // value stands in row 0.
        EXPECT_FALSE(S().GridTest.Text(1, 0).isEmpty());
    }
    // A null standRegime marks the energy case: the output has already ended, so the amount the
    // stand was given is checked in place of a running regime.
    if (rc.standRegime) {
        EXPECT_EQ(State()["regime"].toString(), rc.standRegime);
        EXPECT_EQ(session::ToNumber(S().ResultKind()), rc.resultKind);
    } else {
        EXPECT_DOUBLE_EQ(State()["EnergyWh"].toDouble(), 100);
    }
    EXPECT_EQ(S().GridTest.RowCount(), rc.headers ? 2 : 1);
    // Start is available again while the measurement runs, which is what makes the continue
    // further down possible.
    EXPECT_TRUE(S().AGo.Enabled());

    for (int n = 1; n <= 3; ++n) {
        const auto& rows = S().RXchan(n).Rows();
        // A ticked place doesn't imply a table: the power case ticks all three places and fills
        // channel 1 alone. Channels 2 and 3 must then stay empty.
        if (!rc.tables[n - 1]) {
            EXPECT_TRUE(rows.isEmpty()) << "channel " << n;
            continue;
        }
        // IDs count from 1 without gaps. Both limits are present or absent together, so a row with
        // one of them fails here.
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].ID, i + 1);
            EXPECT_EQ(rows[i].max.has_value(), rc.limits);
            EXPECT_EQ(rows[i].min.has_value(), rc.limits);
        }
        // Every value is a chart point of the channel's value series.
        EXPECT_GE(S().Chart1.ChannelSeries(n, 0).Count(), rows.size() - 1);
    }

    // Continue: a new current goes to the stand and the values go on counting.
    const int before = TotalRows();
    // Saved before the second start, because the stand's counter is cumulative and only its
    // difference tells a continue from a new start.
    const int resets = State()["resets"].toInt();
    // Manual counting keeps its current: a new source would stop the count and turn the result
    // kind into the meter error, as ManualCountingStopsBeforeANewSource shows, and the checks for
    // "manual-error" below would fail.
    if (rc.changeOnContinue)
        SetHand("PPerI", 50.0);
    Run().AGoExecute();
    ASSERT_TRUE(WaitForCurrent(rc.changeOnContinue ? inom * 0.5 : inom))
        << State()["current"].toDouble();
    if (fills) {
        // Waiting relative to the earlier total makes sure the rows examined next include some
        // measured after the continue.
        ASSERT_TRUE(WaitUntil([&] { return TotalRows() >= before + 2; }));
        EXPECT_EQ(State()["regime"].toString(), rc.standRegime);
        EXPECT_EQ(session::ToNumber(S().ResultKind()), rc.resultKind);
        // The last ID equals the row count, so numbering runs on over the continue: after 2 rows
        // the next one is 3, not 1.
        EXPECT_EQ(S().RXchan1.Rows().last().ID, S().RXchan1.RowCount());
        // A continue is no new start: the stand is not reset.
        EXPECT_EQ(State()["resets"].toInt(), resets);
    } else {
        ASSERT_TRUE(
            WaitUntil([&] { return S().ResultKind() == session::ResultKind::CounterFinished; }));
    }

    Run().AStopExecute();
    // The stop finishes some time after AStopExecute returns. The action states below are final
    // once stopDone is set.
    ASSERT_TRUE(WaitUntil([&] { return stopDone; }));
    // The report needs measured rows, so it stays disabled after the energy output, which fills no
    // table.
    EXPECT_EQ(S().AReport.Enabled(), fills);
    EXPECT_FALSE(S().AStop.Enabled());
    EXPECT_TRUE(S().AGo.Enabled());
}

// The values stand in the field order of RegimeCase. The last field is given just for manual
// counting, the one case that turns changeOnContinue off; the others keep its default of true.
INSTANTIATE_TEST_SUITE_P(EveryRegime, ManualRegimes,
                         ::testing::Values(RegimeCase{"Power",
                                                      "Альфа-1",
                                                      kPower,
                                                      0,
                                                      {true, true, true},
                                                      "power",
                                                      1,
                                                      {true, false, false},
                                                      false,
                                                      false},
                                           RegimeCase{"MeterErrorLowFrequency",
                                                      "Альфа-1",
                                                      kMeterError,
                                                      0,
                                                      {true, false, true},
                                                      "error",
                                                      2,
                                                      {true, false, true},
                                                      true,
                                                      true},
                                           RegimeCase{"MeterErrorHighFrequency",
                                                      "Альфа-1",
                                                      kMeterError,
                                                      1,
                                                      {true, true, true},
                                                      "error",
                                                      2,
                                                      {true, false, false},
                                                      true,
                                                      true},
                                           RegimeCase{"MeterErrorManualCounting",
                                                      "Альфа-1",
                                                      kMeterError,
                                                      2,
                                                      {false, true, true},
                                                      "manual-error",
                                                      3,
                                                      {true, false, false},
                                                      false,
                                                      false,
                                                      false},
                                           RegimeCase{"Converter",
                                                      "Дельта-П",
                                                      kConverter,
                                                      0,
                                                      {true, true, false},
                                                      "converter",
                                                      6,
                                                      {true, false, false},
                                                      false,
                                                      false},
                                           RegimeCase{"Calibrator",
                                                      "Альфа-1",
                                                      kCalibrator,
                                                      0,
                                                      {true, false, false},
                                                      "calibrator",
                                                      7,
                                                      {true, false, false},
                                                      false,
                                                      false},
                                           RegimeCase{"Energy",
                                                      "Альфа-1",
                                                      kEnergy,
                                                      0,
                                                      {true, false, false},
                                                      nullptr,
                                                      8,
                                                      {false, false, false},
                                                      false,
                                                      false}),
                         [](const ::testing::TestParamInfo<RegimeCase>& info) {
                             // The name becomes part of the test's name, so it has to be unique
                             // and made of letters and digits, without spaces or hyphens.
                             return info.param.name;
                         });

// Counting by hand, a new source stops the count (":" until "CEI") before it is sent; the stand's
// reply then selects the error measurement.
TEST_F(ManualRunTest, ManualCountingStopsBeforeANewSource) {
    ASSERT_TRUE(ConnectStand());
    ASSERT_TRUE(StartManual("Альфа-1", {true, false, false}, kMeterError, 2));
    SetHand("PTimeS", 1);
    Run().AGoExecute();
    // One counted row proves that counting is under way; otherwise the new source would have
    // nothing to stop.
    ASSERT_TRUE(WaitUntil([&] { return Rows(1) >= 1; }));
    ASSERT_TRUE(S().SceiActive());
    SetHand("PPerI", 50.0);
    Run().AGoExecute();
    // Half of the type's 5 A.
    ASSERT_TRUE(WaitForCurrent(2.5));
    // The current can be right while later keystrokes and replies are still pending. The result
    // kind changes with the stand's reply, so the checks wait for an idle link.
    ASSERT_TRUE(WaitUntil([&] { return c->Link().isIdle(); }));
    EXPECT_FALSE(S().SceiActive());
    EXPECT_EQ(State()["screen"].toString(), "SceiStop");
    EXPECT_EQ(S().ResultKind(), session::ResultKind::MeterError);
}

TEST_F(ManualRunTest, HandStartsWithTheTypesNominalVoltageAndCurrent) {
    ASSERT_TRUE(ConnectStand());
    // Both values differ from the type's 57.7 and 5, so if entering manual mode left them alone
    // the checks below would see 12.5 and 0.25.
    SetHand("PVoltage", 12.5);
    SetHand("PTok", 0.25);
    ASSERT_TRUE(StartManual("Бета-3", {true, false, false}, kPower, 0));
    const auto hand = c->Data().hand();
    // The hand row can be absent, so it is checked before it is read.
    ASSERT_TRUE(hand);
    EXPECT_DOUBLE_EQ(hand->PVoltage, 57.7);
    EXPECT_DOUBLE_EQ(hand->PTok, 5);
    EXPECT_EQ(S().WorkingMode(), session::WorkingMode::Manual);
    EXPECT_EQ(c->Window().Caption.Text(), "Ручной режим");
}

// Above 10 A nothing is sent and nothing is remembered, on the first start and on a continue.
TEST_F(ManualRunTest, CurrentAboveTenAmperesIsRefusedBeforeAnythingIsSent) {
    ASSERT_TRUE(ConnectStand());
    ASSERT_TRUE(StartManual("Альфа-1", {true, false, false}, kMeterError, 0));
    SetHand("PDop", 0.5);
    SetHand("PPerI", 201.0); // 5 A × 201 % = 10.05 A
    // A marker that differs from the PDop of 0.5: had the refused start stored its point, ErrorMax
    // would read 0.5 instead of 7.
    S().StandState.ErrorMax = 7;
    const int resets = State()["resets"].toInt();

    Run().AGoExecute();
    // The refusal comes within AGoExecute itself, so no wait is needed. The count is cumulative
    // and reaches 2 after the second refusal.
    EXPECT_EQ(op.count("Превышение допустимого тока 10А"), 1);
    EXPECT_FALSE(S().AStop.Enabled());
    EXPECT_TRUE(S().AGo.Enabled());
    EXPECT_TRUE(c->Link().queue().isEmpty());
    EXPECT_EQ(S().StandState.ErrorMax, 7);
    EXPECT_EQ(State()["resets"].toInt(), resets);

    // At 100 % the current is 5 A and the start is accepted. The same field that kept its marker
    // above now takes the limit of 0.5.
    SetHand("PPerI", 100.0);
    Run().AGoExecute();
    ASSERT_TRUE(WaitUntil([&] { return Rows(1) >= 1; }));
    EXPECT_EQ(S().StandState.ErrorMax, 0.5);

    // 5 A × 250 % = 12.5 A, this time while a measurement is running.
    SetHand("PPerI", 250.0);
    Run().AGoExecute();
    EXPECT_EQ(op.count("Превышение допустимого тока 10А"), 2);
    EXPECT_TRUE(c->Link().queue().isEmpty());
    EXPECT_DOUBLE_EQ(State()["current"].toDouble(), 5);
    // Unlike the refused first start, a refused continue leaves the running measurement and its
    // stop action as they were. The stand stays at 5 A.
    EXPECT_TRUE(S().AStop.Enabled());
    Run().AStopExecute();
    ASSERT_TRUE(WaitUntil([&] { return stopDone; }));
}

// The manual protocol's datasets from a real run: the tables as measured, the verdict per place
// by the limits, every place numbered whether it took part or not.
TEST_F(ManualRunTest, ManualProtocolDatasetsFromAMeterErrorRun) {
    ASSERT_TRUE(ConnectStand({0.2, -0.5, 2.5}));
    ASSERT_TRUE(StartManual("Альфа-1", {true, false, true}, kMeterError, 0));
    SetHand("PDop", 1.0);
    SetHand("PDopMin", -1.0);
    SetHand("PTimeS", 1);
    Run().AGoExecute();
    // Place 2 is not ticked and gets no rows, so waiting for it would run into the time limit.
    ASSERT_TRUE(WaitUntil([&] { return Rows(1) >= 3 && Rows(3) >= 3; }));
    // Place 3 is outside its limits: its live cell is light red.
    EXPECT_EQ(S().GridTest.Colour(0, 1), session::kWhite);
    // Column 2 is place 3, and row 1 holds the values under the header row. Its error of 2.5
    // exceeds the limit of 1.0, while place 1 with 0.2 stays white.
    EXPECT_EQ(S().GridTest.Colour(2, 1), session::kLightRed);
    Run().AStopExecute();
    ASSERT_TRUE(WaitUntil([&] { return stopDone; }));
    ASSERT_TRUE(S().AReport.Enabled());

    reports::ReportSelection selection;
    // Numbers are matched to places by position: index 0 belongs to place 1. Place 2 gets one too,
    // although it takes no part.
    selection.Numbers = {"M-1", "M-2", "M-3"};
    reports::ReportData data;
    // Built after the stop, when the tables no longer grow, so the datasets can be compared with
    // them row by row.
    reports::ReportAssembly(S(), c->Data()).Build(selection, data);

    const reports::ReportDataset* tip = data.find("Тип(Ручной)");
    ASSERT_TRUE(tip);
    ASSERT_EQ(tip->rowCount(), 1);
    EXPECT_EQ(tip->value(0, "PTip").toString(), "Альфа-1");
    struct Place {
        int n;
        const char* verdict;
    };
    // Place 2 has no rows that could break a limit, and its verdict is "Годен". Place 3 fails
    // because 2.5 is above 1.0.
    for (const Place place : {Place{1, "Годен"}, Place{2, "Годен"}, Place{3, "Не годен"}}) {
        const reports::ReportDataset* number = data.find(QStringLiteral("Номер%1").arg(place.n));
        const reports::ReportDataset* channel = data.find(QStringLiteral("Канал%1").arg(place.n));
        ASSERT_TRUE(number && channel) << place.n;
        EXPECT_EQ(number->value(0, "PNumber").toString(), selection.Numbers[place.n - 1]);
        EXPECT_EQ(number->value(0, "PTotalS").toString(), place.verdict) << place.n;
        const auto& rows = S().RXchan(place.n).Rows();
        // For place 2 both counts are 0 and the row loop is skipped; its channel dataset must
        // still exist.
        ASSERT_EQ(channel->rowCount(), rows.size());
        for (int r = 0; r < rows.size(); ++r) {
            EXPECT_EQ(channel->value(r, "ID").toInt(), rows[r].ID);
            EXPECT_DOUBLE_EQ(channel->value(r, "Result").toDouble(), rows[r].Result);
            EXPECT_DOUBLE_EQ(channel->value(r, "max").toDouble(), 1.0);
            EXPECT_DOUBLE_EQ(channel->value(r, "min").toDouble(), -1.0);
        }
    }
    // The first row already carries the error the stand was given for that place, so no start-up
    // value gets into the table.
    EXPECT_DOUBLE_EQ(S().RXchan1.Rows().first().Result, 0.2);
    EXPECT_DOUBLE_EQ(S().RXchan3.Rows().first().Result, 2.5);
}

} // namespace
} // namespace provixm::execution::testing
