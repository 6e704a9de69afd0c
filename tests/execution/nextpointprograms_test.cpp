/*
 * Checks which keystrokes are queued when the stand moves from one measuring point to the next.
 * Each table case starts from a common base, changes the new parameters or the recorded
 * StandState, and compares the queued steps, the reported change and, in places, what StandState
 * holds afterwards. The programs send just the settings that differ, so StandState has to match
 * what the stand was last given. Energy output is the exception and is restarted even when nothing
 * differs.
 */
#include "core/execution/firstpointprograms.h"
#include "core/execution/nextpointprograms.h"
#include "programfixture.h"

using provixm::session::ResultKind;

using namespace provixm;
using namespace provixm::execution;
using namespace provixm::execution::testing;

namespace {

// The nominal current is entered before the percentage: "5=" and then "50=", for 2.5 A. The same
// five steps open each case that changes the current to 50 %.
const std::vector<Step> kCurrentTo50 = {
    {"C", "go"}, {"=", "I"}, {"5=", "IP"}, {"50=", "CC"}, {"C", "pause3000"}};

// The first list is taken by value, so appending to it leaves the shared kCurrentTo50 unchanged.
std::vector<Step> join(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

} // namespace

TEST(NextPowerPoint, Table) {
    // A case lists the expected steps, then the texts in which "." turns into ":" and "-" into
    // ";", then whether a change is reported, then a check of the session. "nothing differs" must
    // queue nothing and report false.
    const std::vector<NextCase> cases = {
        {"nothing differs", [](PointParameters&, Env&) {}, {}, {}, false},
        {"current percentage only: the five current steps and nothing else",
         [](PointParameters& p, Env&) { p.PercentI = 50; }, kCurrentTo50},
        {"measuring time alone, unity factor",
         [](PointParameters& p, Env&) { p.TimeChoice = 1; },
         {{";", "C"}, {"=", "T"}, {";=", "go"}},
         {},
         true,
         [](const Env& e) { EXPECT_EQ(e.session.StandState.TimeChoice, 1); }},
        {"measuring time alone, factor 0.5 L",
         [](PointParameters& p, Env& e) {
             // The factor is set on both sides so that it is no difference and the time stays the
             // only one. A factor other than ±1 has a second field for the load character, so it
             // takes "==" to pass where unity takes "=".
             e.ss().Km = p.Km = 0.5;
             e.ss().LC = p.LC = 1;
             p.TimeChoice = 1;
         },
         {{";", "C"}, {"==", "T"}, {";=", "go"}}},
        {"power factor 0.5 L",
         [](PointParameters& p, Env&) {
             p.Km = 0.5;
             p.LC = 1;
         },
         {{";", "C"}, {"0.5=I=", "T"}, {"=", "go"}},
         {"0:5=I="},
         true,
         [](const Env& e) {
             // The new factor and character must be recorded, or the next point would be compared
             // with outdated values.
             EXPECT_EQ(e.session.StandState.Km, 0.5);
             EXPECT_EQ(e.session.StandState.LC, 1);
         }},
        {"power factor -1 and 10 s",
         [](PointParameters& p, Env&) {
             // Factor and time share one pass through the entry: the factor is typed in the second
             // step, the time choice in the third as ";=" instead of "=". A factor of -1 has no
             // load character to enter.
             p.Km = -1;
             p.TimeChoice = 1;
         },
         {{";", "C"}, {"-1=", "T"}, {";=", "go"}},
         {";1="}},
        {"fictive load switched",
         [](PointParameters& p, Env&) { p.Fictive = true; },
         {{"0", "go"}},
         {},
         true,
         [](const Env& e) { EXPECT_TRUE(e.session.StandState.Fictive); }},
        {"current and power factor",
         [](PointParameters& p, Env&) {
             // The current steps come first and the factor follows as a block of its own.
             p.PercentI = 50;
             p.Km = 0.8;
             p.LC = 2;
         },
         join(kCurrentTo50, {{";", "C"}, {"0.8=H=", "T"}, {"=", "go"}}),
         {"0:8=H="}},
    };
    runNextTable(cases, &NextPointPrograms::NextPowerPoint);
}

TEST(NextCalibratorPoint, Table) {
    // A voltage or current change alone must be closed by the "mode" step. A change of factor or
    // display already ends in a "CLB" step, so "mode" is left out there.
    const std::vector<NextCase> cases = {
        {"nothing differs", [](PointParameters&, Env&) {}, {}, {}, false},
        {"display choice alone: one ? and no mode step",
         [](PointParameters& p, Env&) { p.KalibView = 1; },
         {{"?", "CLB"}},
         {},
         true,
         [](const Env& e) { EXPECT_EQ(e.session.StandState.KalibView, 1); }},
        {"voltage alone ends with mode",
         [](PointParameters& p, Env&) { p.PercentU = 80; },
         {{"@=", "U"}, {"57.7=", "UP"}, {"80=", "."}, {"@", "pause3000"}, {"mode", "CLB"}},
         {"57:7="}},
        {"power factor answers for itself",
         [](PointParameters& p, Env&) {
             // The current changes as well, yet no "mode" step follows, because the factor's last
             // step ends in "CLB".
             p.PercentI = 50;
             p.Km = 0.5;
             p.LC = 2;
         },
         join(kCurrentTo50, {{";", "C"}, {"0.5=H=", "CLB"}}),
         {"0:5=H="}},
        {"power factor and display",
         [](PointParameters& p, Env&) {
             // The display comes after the factor, with a single "?" of its own.
             p.Km = -1;
             p.KalibView = 1;
         },
         {{";", "C"}, {"-1=", "CLB"}, {"?", "CLB"}},
         {";1="}},
    };
    runNextTable(cases, &NextPointPrograms::NextCalibratorPoint);
}

TEST(NextCalibratorPoint, AfterStartWithCalculatedDisplayTheMeasuredDisplayIsOneQuestionMark) {
    Env env;
    PointParameters p = basePoint();
    // The start has to record display 0 in the session; the following point is compared with that
    // record, not with what the first program queued.
    p.KalibView = 0;
    FirstPointPrograms(env.queue, env.session).StartCalibrator(p);
    // Drops the start's steps so that the dump below holds those of the next point alone. The
    // session record stays.
    env.queue.ClearQueue();
    p.KalibView = 1;
    EXPECT_TRUE(NextPointPrograms(env.queue, env.session).NextCalibratorPoint(p));
    EXPECT_EQ(dump(env.queue.entries()), stepsOf({{"?", "CLB"}}));
}

TEST(NextEnergyPoint, Table) {
    // The output sequence is the same in each case and comes last, after any source change. The
    // 1000 is the base point's amount, sent again even though it equals the recorded one.
    const std::vector<NextCase> cases = {
        {"same source, new amount",
         [](PointParameters& p, Env&) { p.EnergyWh = 250.5; },
         {{"=", "null1000"}, {"=", "null1000"}, {"250.5", "go"}, {"=", "go"}},
         {"250:5"},
         true,
         [](const Env& e) { EXPECT_EQ(e.session.StandState.EnergyWh, 250.5); }},
        {"nothing differs still restarts the output",
         [](PointParameters&, Env&) {},
         {{"=", "null1000"}, {"=", "null1000"}, {"1000", "go"}, {"=", "go"}}},
        {"current changed first", [](PointParameters& p, Env&) { p.PercentI = 50; },
         join(kCurrentTo50, {{"=", "null1000"}, {"=", "null1000"}, {"1000", "go"}, {"=", "go"}})},
    };
    runNextTable(cases, &NextPointPrograms::NextEnergyPoint);
}

TEST(NextConverterPoint, Table) {
    // The phase change passes through 128, which is all phases on, before it reaches 182, voltage
    // and current of phase A. A "5000" step follows both switchings.
    const std::vector<NextCase> cases = {
        {"nothing differs", [](PointParameters&, Env&) {}, {}, {}, false},
        {"phases: the slow phase step",
         [](PointParameters& p, Env&) { p.PhaseMask = 182; },
         {{ph(128), "go"}, {"5000", "@"}, {ph(182), "pause5000"}, {"5000", "@"}}},
        {"measuring time alone",
         [](PointParameters& p, Env&) { p.TimeChoice = 1; },
         {{";", "C"}, {"=", "T"}, {";=", "go"}}},
        {"power factor 0.5 C",
         [](PointParameters& p, Env&) {
             // The factor and time entries take the same form here as in the power table.
             p.Km = 0.5;
             p.LC = 2;
         },
         {{";", "C"}, {"0.5=H=", "T"}, {"=", "go"}},
         {"0:5=H="}},
        {"current percentage only", [](PointParameters& p, Env&) { p.PercentI = 50; },
         kCurrentTo50},
    };
    runNextTable(cases, &NextPointPrograms::NextConverterPoint);
}

TEST(NextMeterErrorPoint, Table) {
    // The delay is kept in the session and not in the point. Seconds become milliseconds in the
    // steps: 2 gives "2000".
    auto delay = [](Env& e, int seconds) {
        e.session.setDelayBeforeMeasurement(true);
        e.session.setDelaySeconds(seconds);
    };
    // The entry is gone through twice when a setting differs, and the measuring time is typed at
    // the very end of the second pass. With the delay on, its step stands between the two passes;
    // with nothing else to send it is framed by "-" and a confirmation.
    const std::vector<NextCase> cases = {
        {"nothing differs, delay off: nothing, false",
         [](PointParameters&, Env&) {},
         {},
         {},
         false},
        {"nothing differs, delay on, unity factor",
         [=](PointParameters&, Env& e) { delay(e, 2); },
         {{"-", "C"}, {"2000", "@"}, {"=", "go"}},
         {";"}},
        {"nothing differs, delay on, factor 0.5 L",
         [=](PointParameters& p, Env& e) {
             // As in the power table, a factor with a load character needs "==" to get past both
             // fields.
             delay(e, 2);
             e.ss().Km = p.Km = 0.5;
             e.ss().LC = p.LC = 1;
         },
         {{"-", "C"}, {"2000", "@"}, {"==", "go"}},
         {";"}},
        {"current percentage only: source steps only",
         [](PointParameters& p, Env&) { p.PercentI = 50; }, kCurrentTo50},
        {"measuring time",
         [](PointParameters& p, Env&) { p.TimeS = 20; },
         {{"=", "C"}, {"=", "T"}, {"=", "go"}, {"=", "C"}, {"=", "T"}, {"20=", "go"}},
         {},
         true,
         [](const Env& e) { EXPECT_EQ(e.session.StandState.TimeS, 20); }},
        {"power factor -0.5 C: minus at the end",
         [](PointParameters& p, Env&) {
             // This regime takes the minus after the digits, "0.5-", while the power and
             // calibrator programs type "-1" with the minus in front.
             p.Km = -0.5;
             p.LC = 2;
         },
         {{"=", "C"}, {"0.5-=H=", "T"}, {"=", "go"}, {"=", "C"}, {"=", "T"}, {"=", "go"}},
         {"0:5;=H="},
         true,
         [](const Env& e) {
             EXPECT_EQ(e.session.StandState.Km, -0.5);
             EXPECT_EQ(e.session.StandState.LC, 2);
         }},
        {"power factor -1",
         [](PointParameters& p, Env&) { p.Km = -1; },
         {{"=", "C"}, {"1-=", "T"}, {"=", "go"}, {"=", "C"}, {"=", "T"}, {"=", "go"}},
         {"1;="}},
        {"meter constant compared but not sent nor recorded",
         [](PointParameters& p, Env&) { p.MeterConstant = 0.8; },
         {{"=", "C"}, {"=", "T"}, {"=", "go"}, {"=", "C"}, {"=", "T"}, {"=", "go"}},
         {},
         true,
         [](const Env& e) { EXPECT_EQ(e.session.StandState.MeterConstant, 0.5); }},
        {"measuring time with delay",
         [=](PointParameters& p, Env& e) {
             // Both the delay and the time change: the first pass, then "5000", then the second
             // pass ending in "30=".
             delay(e, 5);
             p.TimeS = 30;
         },
         {{"=", "C"},
          {"=", "T"},
          {"=", "go"},
          {"5000", "@"},
          {"=", "C"},
          {"=", "T"},
          {"30=", "go"}}},
        {"back from sensitivity to an ordinary current",
         [](PointParameters& p, Env& e) {
             // The stand is recorded at 0.4 % in the sensitivity regime. Going to 5 % takes the
             // five current steps and then three more that lead back to error measurement; leaving
             // those out would keep the stand in the former regime.
             e.session.setResultKind(ResultKind::Sensitivity);
             e.ss().PercentI = 0.4;
             p.PercentI = 5;
         },
         {{"C", "go"},
          {"=", "I"},
          {"5=", "IP"},
          {"5=", "CC"},
          {"C", "pause3000"},
          {"=", "go"},
          {"=", "go"},
          {"=", "pause"}}},
        {"after creep at an unchanged ordinary current: the three steps, nothing changed",
         [](PointParameters&, Env& e) { e.session.setResultKind(ResultKind::Creep); },
         {{"=", "go"}, {"=", "go"}, {"=", "pause"}},
         {},
         false},
        {"after creep at exactly 1 %: no return steps",
         [](PointParameters& p, Env& e) {
             // The return steps need a current above 1 %. At exactly 1 % nothing is queued,
             // although the result kind is still Creep.
             e.session.setResultKind(ResultKind::Creep);
             e.ss().PercentI = p.PercentI = 1;
         },
         {},
         {},
         false},
        {"fictive load switched off",
         [](PointParameters&, Env& e) { e.ss().Fictive = true; },
         {{"0", "go"}},
         {},
         true,
         [](const Env& e) { EXPECT_FALSE(e.session.StandState.Fictive); }},
    };
    runNextTable(cases, &NextPointPrograms::NextMeterErrorPoint);
}
