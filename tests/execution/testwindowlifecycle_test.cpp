// The test window's show and close sequences and the settings they read and write, on a sample
// database file and settings in a temporary folder; no stand is needed.
#include "samplefilestest.h"

#include <QSignalSpy>
#include <QSqlQuery>

namespace provixm::execution::testing {
namespace {

// Tests reach the window through a controller built by Make, then drive StartMode, BView1Click and
// FormClose on it. Settings a test needs are stored before Make, because the chart choices are
// already in force when Make returns, before any mode is started.
class TestWindowLifecycleTest : public SampleFilesTest {
protected:
    // The checks here are EXPECT and not ASSERT because a fatal gtest assertion can only stand in
    // a function returning void. A failed step therefore marks the test as failed but lets it run
    // on.
    execution::StandController& Make() {
        MakeController();
        c->Session().Time.factor = 0.01;
        EXPECT_TRUE(c->OpenDatabase(Db()));
        EXPECT_TRUE(c->SelectTip(QStringLiteral("Бета-3")));
        EXPECT_TRUE(c->SelectTest(QStringLiteral("Поверка")));
        c->Window().SetCBUseCh({true, true, false});
        c->TestWindow().FormCreate();
        return *c;
    }
    // Both accessors go through c on each call, so a test that calls Make in a loop holds no
    // reference from an earlier round.
    session::Session& S() { return c->Session(); }
    execution::TestWindowLifecycle& Life() { return c->TestWindow(); }

};

TEST_F(TestWindowLifecycleTest, ShowTakesTheStoredChoicesWithinWhatTheModeOffers) {
    // Mode, the two stored strings, then the expected regime, number of telemetry choices and
    // chosen telemetry. Mode 2 with a stored output of "2" has two choices, so the last index, 1,
    // is taken; mode 3 has three, so "2" stands and "7" comes down to 2. "-1" and "x" both give 0.
    const struct {
        int mode;
        const char* regim;
        const char* outTelem;
        int checkedRegime;
        int telemetryChoices;
        int telemetry;
    } cases[] = {
        // Power measurement is not offered outside manual mode: the first enabled regime.
        {2, "0", "2", 1, 2, 1},
        {1, "3", "1", 3, 2, 1},
        // The manual counting output exists in manual mode only.
        {3, "0", "2", 0, 3, 2},
        {3, "4", "7", 4, 3, 2},
        // Unreadable or out-of-range values fall back.
        {3, "x", "-1", 0, 3, 0},
        {2, "9", "x", 1, 2, 0},
    };
    for (const auto& k : cases) {
        // Stored ahead of Make so that the new controller finds this row's values and not those of
        // the row before.
        Store(QStringLiteral("confMeasure/Regim"), QString::fromUtf8(k.regim));
        Store(QStringLiteral("confMeasure/OutTelem"), QString::fromUtf8(k.outTelem));
        Store(QStringLiteral("confMeasure/TimePower"), QStringLiteral("5"));
        Make();
        ASSERT_TRUE(Life().StartMode(k.mode)) << k.mode;
        EXPECT_TRUE(Life().IsOpen());
        EXPECT_EQ(session::ToNumber(S().WorkingMode()), k.mode);
        EXPECT_EQ(S().checkedRegime(), session::RegimeFromNumber(k.checkedRegime))
            << k.mode << " " << k.regim;
        EXPECT_EQ(c->Window().OutTelemChoices.size(), k.telemetryChoices);
        EXPECT_EQ(S().RGOutTelem(), k.telemetry) << k.mode << " " << k.outTelem;
        EXPECT_EQ(S().RGtimePower(), 1) << "an index beyond the list selects the last entry";
    }
}

TEST_F(TestWindowLifecycleTest, ShowAppendsTheDefaultManualRowWhenThereIsNone) {
    Make();
    QSqlQuery(c->Data().database()).exec(QStringLiteral("DELETE FROM THand"));
    // The rows were deleted by a separate query, so the set is reopened to count the table as it
    // now is. The zero count is the precondition: with a row left, the default one would not be
    // tested.
    c->Data().ADOHand().close();
    ASSERT_TRUE(c->Data().ADOHand().open());
    ASSERT_EQ(c->Data().ADOHand().count(), 0);
    ASSERT_TRUE(Life().StartMode(3));
    const std::optional<data::HandRow> hand = c->Data().hand();
    ASSERT_TRUE(hand);
    EXPECT_DOUBLE_EQ(hand->PPerU, 100);
    EXPECT_DOUBLE_EQ(hand->PFreq, 50);
}

TEST_F(TestWindowLifecycleTest, StartingAModeWhileOpenPreparesTheWindowAgain) {
    Make();
    // The second StartMode must change the mode, caption and navigator without a second shown
    // signal, hence a count of 1 after two starts.
    QSignalSpy shown(&Life(), &execution::TestWindowLifecycle::shown);
    ASSERT_TRUE(Life().StartMode(2));
    ASSERT_TRUE(Life().StartMode(1));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(S().WorkingMode(), session::WorkingMode::Adjustment);
    EXPECT_EQ(c->Window().Caption.Text(), "Режим регулировки");
    EXPECT_TRUE(c->Window().PNavigatorVisible);
}

TEST_F(TestWindowLifecycleTest, CloseAsksTheArchiveQuestionOnlyForAnUnsavedProgramTest) {
    // The question needs all three: mode 1 or 2, the report action enabled and the archive
    // unsaved. Rows three to five each break one of these, and the answer there is yes, so a
    // question asked by mistake would also open the report.
    const struct {
        int mode;
        bool report;
        bool saved;
        bool answer;
        bool asked;
        bool opened;
    } cases[] = {
        {2, true, false, true, true, true},   {1, true, false, false, true, false},
        {2, true, true, true, false, false},  {2, false, false, true, false, false},
        {3, true, false, true, false, false},
    };
    for (const auto& k : cases) {
        Make();
        int opened = 0;
        // The hook belongs to the controller, so it is set again after each Make, with a fresh
        // counter.
        Life().OpenReportWindow = [&] { ++opened; };
        ASSERT_TRUE(Life().StartMode(k.mode));
        S().AReport.SetEnabled(k.report);
        S().setArchiveSaved(k.saved);
        op.yes = k.answer;
        // Cleared so that the count covers only what the close itself asks.
        op.log.clear();
        Life().FormClose();
        EXPECT_EQ(op.count(QStringLiteral("Сохранить данные в архив?")), k.asked ? 1 : 0)
            << k.mode << k.report << k.saved;
        EXPECT_EQ(opened, k.opened ? 1 : 0);
        // The saved flag must be down after every close, including the third row, where it was up
        // beforehand.
        EXPECT_FALSE(S().ArchiveSaved());
        EXPECT_EQ(S().WorkingMode(), session::WorkingMode::None);
        EXPECT_FALSE(Life().IsOpen());
    }
}

TEST_F(TestWindowLifecycleTest, CloseResetsTheWindowAndWritesItsSettings) {
    Store(QStringLiteral("confGraf/ch2"), QStringLiteral("1"));
    Store(QStringLiteral("confGraf/Data"), QStringLiteral("2"));
    Make();
    EXPECT_TRUE(S().Chart1.CBChan2.Checked());
    EXPECT_EQ(S().Chart1.RGChartMode, 2);
    // Mode 3 is needed for the telemetry index 2 set below, which the other modes do not offer.
    ASSERT_TRUE(Life().StartMode(3));
    c->Modes().SelectRegime(session::Regime::Calibrator);
    S().setRGKalib(1);
    S().setRGOutTelem(2);
    S().Chart1.CBChan3.SetChecked(true);
    S().Chart1.CBDopusk.SetChecked(true);
    S().LTime.SetText(QStringLiteral("3:25"));
    c->Window().Page = 2;
    c->Window().BViewDown = true;
    c->Window().GBParamHeight = 300;
    Life().FormClose();

    EXPECT_EQ(S().LTime.Text(), "0:00");
    EXPECT_EQ(S().LTimeDec.Text(), "0:00");
    EXPECT_FALSE(c->Run().Clocks().GlobalTimeActive());
    EXPECT_EQ(c->Window().Page, 0);
    EXPECT_FALSE(c->Window().BViewDown);
    EXPECT_EQ(c->Window().GBParamHeight, 223);
    EXPECT_FALSE(S().AStop.Enabled());
    EXPECT_EQ(Raw(QStringLiteral("confMeasure/Regim")), "3");
    EXPECT_EQ(Raw(QStringLiteral("confMeasure/Kalib")), "1");
    EXPECT_EQ(Raw(QStringLiteral("confMeasure/OutTelem")), "2");
    // Channel 1 was never checked and is still written, as "0". Channel 2 and the chart mode come
    // back as they were stored, while channel 3 and the tolerance box carry the changes made while
    // the window was open.
    EXPECT_EQ(Raw(QStringLiteral("confGraf/ch1")), "0");
    EXPECT_EQ(Raw(QStringLiteral("confGraf/ch2")), "1");
    EXPECT_EQ(Raw(QStringLiteral("confGraf/ch3")), "1");
    EXPECT_EQ(Raw(QStringLiteral("confGraf/Data")), "2");
    EXPECT_EQ(Raw(QStringLiteral("confGraf/Dopusk")), "1");
}

TEST_F(TestWindowLifecycleTest, ViewToggleShowsThePointTableOrTheChartByMode) {
    const struct {
        int mode;
        int downPage;
    } cases[] = {{1, 1}, {2, 1}, {3, 2}};
    for (const auto& k : cases) {
        Make();
        ASSERT_TRUE(Life().StartMode(k.mode));
        // Created after StartMode so that its signals are left out. Each click alters both the
        // button state and the page but may signal once only, so down and up give 2.
        QSignalSpy changed(&c->Window(), &execution::TestWindowState::changed);
        Life().BView1Click(true);
        EXPECT_TRUE(c->Window().BViewDown);
        EXPECT_EQ(c->Window().Page, k.downPage) << k.mode;
        Life().BView1Click(false);
        EXPECT_FALSE(c->Window().BViewDown);
        EXPECT_EQ(c->Window().Page, 0);
        EXPECT_EQ(changed.count(), 2);
    }
}

} // namespace
} // namespace provixm::execution::testing
