// The stand's messages reach their handlers through the real link: the meter errors, scripted
// error codes and mode report of the simulator's stand in this process, read by StandLink and
// handed to the result dispatcher, change the session as the handlers say, at two paces of the
// stand.

#include "recordingcontrol.h"
#include "simulatedstandport.h"
#include "standconnection.h"

#include "core/data/testpoint.h"
#include "core/execution/firstpointprograms.h"
#include "core/execution/pointparameters.h"
#include "core/results/resultdispatcher.h"

#include <QSignalSpy>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace provixm::results::testing {

using session::WorkingMode;
using testsupport::kLongWaitMs;
using testsupport::SimulatedStandPort;
using testsupport::StandConnection;
namespace {

// Goes to StandConnection alone. The test parameter scales the stand's own clock in Stand(), so
// the two paces of the suite change the stand while this factor stays fixed.
constexpr double kTimeFactor = 0.02;

// The stand's pace against the link's waits: as on the pty, and three times quicker (a slower
// stand is the run control's case, with these programs run through it).
class ResultsOnStand : public ::testing::TestWithParam<double> {
protected:
    // The stand at this case's pace, its measuring periods at 1/100 of their length.
    SimulatedStandPort::Options Stand(std::array<double, 4> errors = {},
                                      char modeByte = '7') const {
        // Options not set here keep their defaults. The pace parameter multiplies a base of 0.01,
        // so 1.0 gives a TimeScale of 0.01 and 1.0 / 3 gives about 0.0033.
        SimulatedStandPort::Options o;
        o.TimeScale = 0.01 * GetParam();
        o.ModeByte = modeByte;
        // The array is read by place number: with {0, 0.2, -0.5, 0.4} places 1 to 3 report 0.2,
        // -0.5 and 0.4, and no check here depends on element 0.
        o.Results.Errors = errors;
        return o;
    }
};

// The link and the dispatcher wired as the test window wires them, with a recording run
// control, over the simulator's stand in this process.
struct WiredStand {
    // The connections are made before open() is called, so a message that arrives right after the
    // port opens already has its handler.
    explicit WiredStand(const SimulatedStandPort::Options& stand)
        : sim(stand), c(kTimeFactor, sim), control(c.session),
          dispatcher(c.session, c.link, control) {
        using link::StandLink;
        using results::ResultDispatcher;
        // Result messages come by way of c.rules, while errors, the mode report and the clearing
        // of the display come straight from the link.
        QObject::connect(&c.rules, &execution::MessageRules::resultReceived, &dispatcher,
                         &ResultDispatcher::HandleResultMessage);
        QObject::connect(&c.link, &StandLink::standErrorReceived, &dispatcher,
                         &ResultDispatcher::HandleStandError);
        QObject::connect(&c.link, &StandLink::standModeReceived, &dispatcher,
                         &ResultDispatcher::ShowStandMode);
        QObject::connect(&c.link, &StandLink::errorDisplayCleared, &dispatcher,
                         &ResultDispatcher::ClearErrorDisplay);
    }

    // An automatic verification of the given error points is running at the first one.
    void StartProgram(std::array<bool, 3> places, int points, int countMeasure) {
        // Puts the session by hand into the state of a running test. The rows go in first, because
        // the result store and the point table built below are sized for them.
        session::Session& s = c.session;
        s.setWorkingMode(WorkingMode::AutoVerification);
        s.Stend.Unom = 57.7;
        s.Stend.Inom = 5;
        s.Stend.ReductRate = 0.5;
        s.Stend.ReductRateUnit = 3;
        s.Stend.ChannelInUse = places;
        s.RBMeasureCH.SetChecked(true);
        QVector<data::TestPoint> rows;
        for (int i = 1; i <= points; ++i) {
            data::TestPoint r;
            // The two numbers differ at every point (1 and 10, 2 and 20), so neither can pass for
            // the other by chance.
            r.PNumPoint1 = i;
            r.PNumPointBuf = i * 10;
            r.PPersentU = 100;
            r.PPersentI = 100;
            r.PPhaseUA = r.PPhaseUB = r.PPhaseUC = true;
            r.PPhaseIA = r.PPhaseIB = r.PPhaseIC = true;
            r.PTimeS = 10;
            // The number of values each place needs before the point counts as done; with 3, every
            // CountResult ends at 3.
            r.PCountMeasure = countMeasure;
            r.PMeasureMax = 1;
            r.PMeasureMin = -1;
            rows.append(r);
        }
        s.Points.SetRows(rows);
        s.setCurrentPointMode(provixm::data::PointKind::Error);
        // Records are looked up by point number, which starts at 1, so two points need three
        // records and element 0 stays unused.
        s.resizeResults(points + 1);
        s.BuildPointTable();
        s.ResetAllResults();
        s.LayoutGridTestWithHeaders();
        // The same limits as in the rows above. They are set here directly because this fixture
        // selects the point itself.
        s.StandState.ErrorMax = 1;
        s.StandState.ErrorMin = -1;
        s.setTestRunning(true);
        s.AStop.SetEnabled(true);
        // Moving on is possible only when a second point exists.
        s.ANext.SetEnabled(points > 1);
    }

    // What the simulator's state file would show.
    QJsonObject state() const { return sim.Menu().view().toJson(); }
    bool open() { return c.open(sim.ComNo()); }

    // The order of these members matters: c is built on sim, and dispatcher on the session and
    // link inside c and on control. Destruction runs the other way, so the dispatcher goes before
    // the objects it refers to.
    SimulatedStandPort sim;
    StandConnection c;
    testsupport::RecordingControl control;
    results::ResultDispatcher dispatcher;
};

// Runs a real meter error program through queue, link, rules and dispatcher. Each place gets its
// own constant error, so a value stored under the wrong place shows up at once.
TEST_P(ResultsOnStand, MeterErrorsPerPlaceFillThePointsAndMoveOn) {
    WiredStand w(Stand({0, 0.2, -0.5, 0.4}));
    StandConnection& c = w.c;
    ASSERT_TRUE(w.open());
    w.StartProgram({true, true, true}, 2, 3);

    execution::RegimeChoices choices;
    choices.Regim = execution::Regime::MeterError;
    const auto p = ReadProgramPointParameters(*c.session.Points.Current(), c.session.Stend, choices,
                                              provixm::session::WorkingMode::AutoVerification);
    // The program sends its commands through the link's queue, so the port must be open by now.
    execution::FirstPointPrograms programs(c.link.queue(), c.session);
    ASSERT_TRUE(programs.StartMeterError(p));

    // Three values per place at each point: the first point hands over to the second, whose
    // last value ends the test.
    ASSERT_TRUE(c.waitFor([&] { return w.control.calls.contains("FinishTest"); }))
        << c.describe() << w.control.calls.join(' ').toStdString();
    // The whole list is compared, so a second ANext at the first point or an early FinishTest
    // fails the test as well.
    EXPECT_EQ(w.control.calls, (QStringList{"ANext", "FinishTest"}));
    EXPECT_EQ(c.session.ResultKind(), provixm::session::ResultKind::MeterError);
    EXPECT_TRUE(c.session.ResultsShown());

    const long double expected[3] = {0.2L, -0.5L, 0.4L};
    const char* shown[3] = {"0.200", "-0.500", "0.400"};
    for (int point = 1; point <= 2; ++point) {
        SCOPED_TRACE("point " + std::to_string(point));
        const session::PointRecord& r = c.session.PointResults[point];
        EXPECT_TRUE(r.PointDone);
        for (int ch = 1; ch <= 3; ++ch) {
            SCOPED_TRACE("place " + std::to_string(ch));
            const int i = ch - 1;
            EXPECT_EQ(r.CountResult[i], 3);
            EXPECT_NEAR(double(r.ValueResult[i]), double(expected[i]), 1e-9);
            EXPECT_NEAR(double(r.MeanResult[i]), double(expected[i]), 1e-9);
            // Three equal values have no spread. The tolerance is wider than for the mean because
            // a square root enlarges rounding: a residue of 1e-14 becomes 1e-7.
            EXPECT_NEAR(double(r.SkoResult[i]), 0.0, 1e-6);
            // Each place takes three columns of GridView, so place 2 has 4, 5 and 6. The first two
            // read alike here because the values of a place are all equal; the third is the
            // spread.
            EXPECT_EQ(c.session.GridView.Text(3 * ch - 2, point), shown[i]);
            EXPECT_EQ(c.session.GridView.Text(3 * ch - 1, point), shown[i]);
            EXPECT_EQ(c.session.GridView.Text(3 * ch, point), "0.000");
            // GridTest counts its columns from 0, unlike GridView above, hence i and not ch.
            EXPECT_EQ(c.session.GridTest.Text(i, 1), shown[i]);
        }
    }
}

// The scripted moments, played once the link has opened the port (opening clears it) and the
// program is running.
QByteArray at(int ms, const char* action) {
    // The closing newline lets steps be joined with +: at(0, "error 8 1") + at(300, "error 7 3")
    // gives the two lines "0 error 8 1" and "300 error 7 3".
    return QByteArray::number(ms) + ' ' + action + '\n';
}

// One script with the reaction it must cause. done is polled until it holds and check then runs
// once, so done has to name something that is still false before the script plays.
struct ErrorCase {
    const char* name;
    QByteArray script;
    std::array<bool, 3> places;
    // The session once the reaction is complete.
    std::function<bool(WiredStand&)> done;
    // May wait further itself, as the first case does for the cleared text.
    std::function<void(WiredStand&)> check;
    // The answer the test's user interface gives to a question; it matters to the ERR15 cases.
    bool answerYes = true;
};

// No measuring program is started here: StartProgram only prepares the session, and the scripted
// messages cause the reactions.
TEST_P(ResultsOnStand, ScriptedStandErrorsGetTheirReactions) {
    const QString err8 = QStringLiteral("  Err8 - Нет сигнала от поверяемого счетчика");
    const ErrorCase cases[] = {
        {"ERR8 on place 2 marks its channel; the next message starts the text's timer",
         at(0, "error 8 2") + at(100, "send 1 П0"),
         {true, true, true},
         [](WiredStand& w) { return w.c.session.ChannelError[1]; },
         [&](WiredStand& w) {
             // The channel mark ends the wait, and the text is read straight away, since the
             // message scripted for 100 ms sets its removal going.
             session::Session& s = w.c.session;
             EXPECT_EQ(s.PError.Text(), err8);
             EXPECT_EQ(s.GridTest.Text(1, 1), "Err8");
             EXPECT_EQ(s.ChannelError, (std::array<bool, 3>{false, true, false}));
             EXPECT_TRUE(w.c.waitFor([&] { return s.PError.Text().isEmpty(); }))
                 << "the error display is cleared";
             // Places 1 and 3 can still measure, so one failed place must not end the point.
             EXPECT_TRUE(w.control.calls.isEmpty()) << w.control.calls.join(' ').toStdString();
         }},
        {"ERR8 then ERR7 on the two places in use end the point",
         at(0, "error 8 1") + at(300, "error 7 3"),
         {true, false, true},
         [](WiredStand& w) { return w.c.session.ChannelError[2]; },
         [](WiredStand& w) {
             // Place 2 is not in use and stays unmarked, yet the point ends: what counts is that
             // no place in use is left. Point 1 of 3 is not the last, hence ANext and not
             // FinishTest.
             EXPECT_EQ(w.c.session.ChannelError, (std::array<bool, 3>{true, false, true}));
             EXPECT_EQ(w.control.calls, QStringList{"ANext"});
             EXPECT_EQ(w.c.session.PError.Text(), QStringLiteral("  Err7 - Погрешность > 1000%"));
         }},
        {"ERR6 while measuring meter errors resets the stand",
         at(0, "error 6"),
         {true, true, true},
         [](WiredStand& w) { return w.state()["resets"].toInt() == 1 && w.c.link.isIdle(); },
         [](WiredStand& w) {
             // Exactly one reset command goes out, with nothing before or after it.
             EXPECT_EQ(w.c.transmitted, QList<QByteArray>{">"});
             EXPECT_EQ(w.c.session.PError.Text(),
                       QStringLiteral("  Err6 - Нет сигнала от образцового счетчика"));
             // This error names no place, so no channel is marked.
             EXPECT_EQ(w.c.session.ChannelError, (std::array<bool, 3>{}));
         }},
        {"ERR15 asks the operator; yes goes to the stand as 0",
         at(0, "error 15 1"),
         {true, true, true},
         [](WiredStand& w) { return !w.c.transmitted.isEmpty() && w.c.link.isIdle(); },
         [](WiredStand& w) {
             EXPECT_EQ(w.c.ui.questions, QStringList{"Изменить предел регулирования?"});
             EXPECT_EQ(w.c.transmitted, QList<QByteArray>{"0"});
         }},
        {"ERR15 answered no goes to the stand as =",
         at(0, "error 15 1"),
         {true, true, true},
         [](WiredStand& w) { return !w.c.transmitted.isEmpty() && w.c.link.isIdle(); },
         [](WiredStand& w) { EXPECT_EQ(w.c.transmitted, QList<QByteArray>{"="}); },
         false},
    };
    for (const ErrorCase& k : cases) {
        SCOPED_TRACE(k.name);
        WiredStand w(Stand());
        // Set before the script plays, because the question comes as soon as the error is handled.
        w.c.ui.yes = k.answerYes;
        // Watching starts before the port opens, so a reset that completes during the waits below
        // is still counted.
        QSignalSpy resetDone(&w.c.link, &link::StandLink::standResetDone);
        ASSERT_TRUE(w.open());
        w.StartProgram(k.places, 3, 5);
        QString why;
        ASSERT_TRUE(w.sim.Play(k.script, &why)) << why.toStdString();
        ASSERT_TRUE(w.c.waitFor([&] { return k.done(w); })) << w.c.describe();
        k.check(w);
        // Applies to the ERR6 case alone. The signal may have come already or may still be due, so
        // a count of 1 is accepted before waiting.
        if (k.script.contains("error 6")) {
            EXPECT_TRUE(resetDone.count() == 1 || resetDone.wait(kLongWaitMs));
        }
    }
}

// The session stays idle here, without StartProgram, so the enabled actions come from the mode
// report.
TEST_P(ResultsOnStand, ModeReportSetsTheStandMode) {
    const struct {
        const char* modeByte;
        // Compared exactly, including the two spaces at the end.
        const char* caption;
        int energyMode;
        int wiringMode;
        // True for the two three-wire modes and false for the four-wire ones.
        bool fictive;
    } cases[] = {
        {"7", "Режим: Активный - 4х. проводный  ", 0, 1, false},
        {"5", "Режим: Реактивный - 4х. проводный  ", 1, 1, false},
        {"6", "Режим: Активный - 3х. проводный  ", 0, 0, true},
        {"3", "Режим: Новый реактивный - 3х. проводный  ", 1, 2, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.modeByte);
        WiredStand w(Stand({}, k.modeByte[0]));
        session::Session& s = w.c.session;
        // The action must start disabled, as its becoming enabled is the sign below that the
        // report was handled.
        ASSERT_FALSE(s.AHand.Enabled());
        ASSERT_TRUE(w.open());
        // The start-up reset: the stand answers with its mode.
        w.c.link.Transmit(">");
        ASSERT_TRUE(w.c.waitFor([&] { return s.AHand.Enabled(); })) << w.c.describe();
        EXPECT_EQ(s.Lmode.Text(), QString::fromUtf8(k.caption));
        EXPECT_EQ(s.EnergyMode(), k.energyMode);
        EXPECT_EQ(s.WiringMode(), k.wiringMode);
        EXPECT_EQ(s.DBFictive.Enabled(), k.fictive);
        EXPECT_EQ(s.DBFictiveA.Enabled(), k.fictive);
        // Enabled in every mode, unlike the two fictive controls.
        EXPECT_TRUE(s.AAutoMistake.Enabled());
        EXPECT_TRUE(s.AAutoRegul.Enabled());
    }
}

// The whole suite runs once per pace. The names contain letters only, as GoogleTest requires of
// parameter names.
INSTANTIATE_TEST_SUITE_P(StandPaces, ResultsOnStand, ::testing::Values(1.0, 1.0 / 3),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param == 1.0 ? std::string("AsOnThePty")
                                                      : std::string("Quicker");
                         });

} // namespace
} // namespace provixm::results::testing
