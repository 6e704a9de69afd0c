/*
 * Checks the command steps that FirstPointPrograms queues for the first point of a measurement. A
 * case adjusts the base point and the session, one program runs, and its queue is split into the
 * source set-up and the program's own tail. The set-up is compared with what SourceSetup queues
 * alone, the tail with the steps written in the case. Afterwards the session must hold no result
 * kind, and a case can also check what was recorded in StandState.
 */
#include "core/execution/firstpointprograms.h"
#include "programfixture.h"

#include <functional>

using provixm::session::ResultKind;

using namespace provixm;
using namespace provixm::execution;
using namespace provixm::execution::testing;

namespace {

using Setup = std::function<void(PointParameters&, Env&)>;
using Program = bool (FirstPointPrograms::*)(const PointParameters&);

// In these tables wire names just the tail texts that contain a decimal point, such as "0.5=" sent
// as "0:5="; a case without one leaves it empty. The check is optional and receives the
// environment after the program has run.
struct Case {
    const char* name;
    Setup setup;
    std::vector<Step> tail; // the steps after the full source set-up
    std::vector<std::string> wire = {};
    std::function<void(const Env&)> check = nullptr;
};

// The full source set-up of the base point on a stand that is not in SPS mode.
const std::vector<Step> kBaseSetup = {
    {">", "П0"},     {"=", "U"},     {ph(128), "go"}, {"F", "F"},   {"50=", "U"},
    {"57.7=", "UP"}, {"100=", "@@"}, {"@", "pause"},  {"5=", "IP"}, {"100=C", "CC"}};

// Every first-point program begins with the source set-up: the test compares the queue with
// that set-up's steps followed by the case's own steps, and its own wire texts likewise.
void runTable(const std::vector<Case>& cases, Program program) {
    for (const auto& c : cases) {
        Env env;
        // Both values are set before the case's own setup, which may replace them. A result kind
        // other than None is needed here, or the later check for None would pass without the
        // program resetting it.
        env.ss().setUnknown();
        env.session.setResultKind(ResultKind::MeterError);
        PointParameters p = basePoint();
        c.setup(p, env);

        Env reference;
        // The settings are copied after the case's setup has run, since that may have switched on
        // the delay; otherwise the two set-ups could differ for a reason the case does not test.
        reference.session.setSpsMode(env.session.SpsMode());
        reference.session.setDelayBeforeMeasurement(env.session.delayBeforeMeasurement());
        reference.session.setDelaySeconds(env.session.delaySeconds());
        // The adjusted point is used, so a case that changes PercentI or PhaseMask changes the
        // expected set-up as well and has to list only its tail.
        SourceSetup(reference.queue, reference.session).SendSourceSetup(p);

        EXPECT_TRUE((FirstPointPrograms(env.queue, env.session).*program)(p)) << c.name;
        const auto& all = env.queue.entries();
        const auto setupSize = reference.queue.entries().size();
        // The split below needs at least the set-up's steps. A failure here leaves runTable, so
        // the later rows of the table are not run.
        ASSERT_GE(all.size(), setupSize) << c.name;
        EXPECT_EQ(dump(all.mid(0, setupSize)), dump(reference.queue.entries())) << c.name;
        EXPECT_EQ(dump(all.mid(setupSize)), stepsOf(c.tail)) << c.name;

        // wireOfSigned takes a whole queue, so the tail is copied into one of its own and the
        // set-up's texts stay out of the comparison.
        link::CommandQueue tail;
        for (const auto& t : all.mid(setupSize))
            tail.Enqueue(t);
        EXPECT_EQ(wireOfSigned(tail), c.wire) << c.name;
        EXPECT_EQ(env.session.ResultKind(), provixm::session::ResultKind::None) << c.name;
        if (c.check)
            c.check(env);
    }
}

} // namespace

// runTable takes its reference from SourceSetup itself and would not notice a wrong set-up there.
// This test compares with steps written out by hand. The "=" step marked "T" still belongs to the
// set-up; the program adds the "go" and "mode" steps.
TEST(FirstPointPrograms, SourceSetupOfTheBasePoint) {
    Env env;
    FirstPointPrograms(env.queue, env.session).StartPowerMeasurement(basePoint());
    std::vector<Step> expected = kBaseSetup;
    expected.insert(expected.end(), {{"=", "T"}, {"=", "go"}, {"mode", "CP"}});
    EXPECT_EQ(dump(env.queue.entries()), stepsOf(expected));
}

TEST(StartPowerMeasurement, Table) {
    // TimeChoice 0 queues "=" and 1 queues ";=", and the choice is recorded in StandState. Fictive
    // load adds a last step "0", which must follow the mode step.
    const std::vector<Case> cases = {
        {"1 s",
         [](PointParameters&, Env&) {},
         {{"=", "go"}, {"mode", "CP"}},
         {},
         [](const Env& e) {
             EXPECT_EQ(e.session.StandState.TimeChoice, 0);
             EXPECT_FALSE(e.session.StandState.Fictive);
         }},
        {"10 s",
         [](PointParameters& p, Env&) { p.TimeChoice = 1; },
         {{";=", "go"}, {"mode", "CP"}},
         {},
         [](const Env& e) { EXPECT_EQ(e.session.StandState.TimeChoice, 1); }},
        {"fictive load after the mode key",
         [](PointParameters& p, Env&) { p.Fictive = true; },
         {{"=", "go"}, {"mode", "CP"}, {"0", "go"}},
         {},
         [](const Env& e) { EXPECT_TRUE(e.session.StandState.Fictive); }},
    };
    runTable(cases, &FirstPointPrograms::StartPowerMeasurement);
}

TEST(StartCalibrator, Table) {
    // The calibrator starts with the calculated view, so KalibView 0 needs no further step; 1 adds
    // one "?" after the mode step to switch the view.
    const std::vector<Case> cases = {
        {"calculated power shown",
         [](PointParameters&, Env&) {},
         {{"0", "go"}, {"mode", "CLB"}},
         {},
         [](const Env& e) { EXPECT_EQ(e.session.StandState.KalibView, 0); }},
        {"measured power shown",
         [](PointParameters& p, Env&) { p.KalibView = 1; },
         {{"0", "go"}, {"mode", "CLB"}, {"?", "go"}},
         {},
         [](const Env& e) { EXPECT_EQ(e.session.StandState.KalibView, 1); }},
    };
    runTable(cases, &FirstPointPrograms::StartCalibrator);
}

TEST(StartEnergyOutput, Table) {
    // The second energy is a product that may carry a binary rounding tail; the text must still be
    // "12.3456", with no stray digits.
    const std::vector<Case> cases = {
        {"whole watt-hours",
         [](PointParameters& p, Env&) { p.EnergyWh = 1500; },
         {{"1", "E"}, {"1500", "go"}, {"=", "go"}, {"mode", "EL"}},
         {},
         [](const Env& e) { EXPECT_EQ(e.session.StandState.EnergyWh, 1500); }},
        {"fractional watt-hours",
         [](PointParameters& p, Env&) { p.EnergyWh = 0.0123456 * 1000; },
         {{"1", "E"}, {"12.3456", "go"}, {"=", "go"}, {"mode", "EL"}},
         {"12:3456"}},
    };
    runTable(cases, &FirstPointPrograms::StartEnergyOutput);
}

TEST(StartConverterError, Table) {
    // The number of "?" steps is Diapason but at least one: 0 and 1 both give one, 4 gives four.
    // They stand between two "go" steps, and the mode step comes last.
    const std::vector<Case> cases = {
        {"Diapason 0: one range step",
         [](PointParameters& p, Env&) { p.Diapason = 0; },
         {{"=", "go"}, {"?", "go"}, {"=", "go"}, {"mode", "ПHЧ"}},
         {},
         [](const Env& e) { EXPECT_EQ(e.session.StandState.TimeChoice, 0); }},
        {"Diapason 1: one range step",
         [](PointParameters& p, Env&) { p.Diapason = 1; },
         {{"=", "go"}, {"?", "go"}, {"=", "go"}, {"mode", "ПHЧ"}}},
        {"Diapason 4: four range steps, 10 s",
         [](PointParameters& p, Env&) {
             // The time choice changes the first "go" step alone, to ";="; the one after the range
             // steps stays "=".
             p.Diapason = 4;
             p.TimeChoice = 1;
         },
         {{";=", "go"},
          {"?", "go"},
          {"?", "go"},
          {"?", "go"},
          {"?", "go"},
          {"=", "go"},
          {"mode", "ПHЧ"}},
         {},
         [](const Env& e) { EXPECT_EQ(e.session.StandState.TimeChoice, 1); }},
        {"delay before measurement",
         [](PointParameters&, Env& e) {
             // The delay of 30 s becomes "30000" and goes in after the first "go" step, ahead of
             // the range steps.
             e.session.setDelayBeforeMeasurement(true);
             e.session.setDelaySeconds(30);
         },
         {{"=", "go"}, {"30000", "@"}, {"?", "go"}, {"=", "go"}, {"mode", "ПHЧ"}}},
    };
    runTable(cases, &FirstPointPrograms::StartConverterError);
}

TEST(StartMeterError, Table) {
    // Returns a check that the constant and the time were recorded. Both are captured by value,
    // because the check runs long after this call has returned.
    auto recorded = [](double constant, int seconds) {
        return [=](const Env& e) {
            EXPECT_EQ(e.session.StandState.MeterConstant, constant);
            EXPECT_EQ(e.session.StandState.TimeS, seconds);
        };
    };
    // The base point supplies constant 0.5, time 10 and OutTelem 0, so a row shows only its
    // differences. With OutTelem 0 the current percentage chooses the mode step: 0 gives "CC1",
    // 0.4 gives "ЧC1", and from 1 upwards it is "CE".
    const std::vector<Case> cases = {
        {"low-frequency output, error point",
         [](PointParameters&, Env&) {},
         {{"=", "pause"}, {"=", "C 0"}, {"0.5=", "T"}, {"10=", "go"}, {"mode", "CE"}},
         {"0:5="},
         recorded(0.5, 10)},
        {"low-frequency output, sensitivity point",
         [](PointParameters& p, Env&) {
             p.PercentI = 0.4;
             p.TimeS = 20;
         },
         {{"=", "pause"}, {"=", "C 0"}, {"0.5=", "T"}, {"20=", "go"}, {"mode", "ЧC1"}},
         {"0:5="},
         recorded(0.5, 20)},
        {"low-frequency output, creep point",
         [](PointParameters& p, Env&) {
             // Zero is also below 1 %, so it has to be told apart from the sensitivity range for
             // this row to end in "CC1".
             p.PercentI = 0;
             p.PhaseMask = 184;
         },
         {{"=", "pause"}, {"=", "C 0"}, {"0.5=", "T"}, {"10=", "go"}, {"mode", "CC1"}},
         {"0:5="}},
        {"exactly 1 % is an error point",
         [](PointParameters& p, Env&) { p.PercentI = 1; },
         {{"=", "pause"}, {"=", "C 0"}, {"0.5=", "T"}, {"10=", "go"}, {"mode", "CE"}},
         {"0:5="}},
        {"high-frequency output of channel 1",
         [](PointParameters& p, Env&) {
             // OutTelem 1 replaces the "C 0" step by "C" and one "?"; the mode step is still
             // chosen from the percentage.
             p.OutTelem = 1;
             p.MeterConstant = 3.2;
         },
         {{"=", "pause"}, {"=", "C"}, {"?", "C"}, {"3.2=", "T"}, {"10=", "go"}, {"mode", "CE"}},
         {"3:2="},
         recorded(3.2, 10)},
        {"manual telemetry: no mode step, the time waits for SCEI",
         [](PointParameters& p, Env&) {
             // OutTelem 2 queues ";" marked "P" and puts the time in a step marked "SCEI", where
             // the other outputs have a "go" step and a mode step.
             p.OutTelem = 2;
             p.TimeS = 5;
             p.MeterConstant = 1;
         },
         {{"=", "pause"}, {"=", "C"}, {"1=", "T"}, {";", "P"}, {"5=", "SCEI"}},
         {},
         recorded(1, 5)},
        {"manual telemetry at creep current: still no mode step",
         [](PointParameters& p, Env&) {
             // At 0 % the low-frequency output would end in "CC1"; manual telemetry must win over
             // that choice.
             p.OutTelem = 2;
             p.PercentI = 0;
         },
         {{"=", "pause"}, {"=", "C"}, {"0.5=", "T"}, {";", "P"}, {"10=", "SCEI"}},
         {"0:5="}},
        {"fictive load after the mode key",
         [](PointParameters& p, Env&) { p.Fictive = true; },
         {{"=", "pause"}, {"=", "C 0"}, {"0.5=", "T"}, {"10=", "go"}, {"mode", "CE"}, {"0", "go"}},
         {"0:5="},
         [](const Env& e) { EXPECT_TRUE(e.session.StandState.Fictive); }},
        {"fictive load with manual telemetry",
         [](PointParameters& p, Env&) {
             // With no mode step to follow, the fictive load step comes after the "SCEI" step and
             // is still the last one.
             p.OutTelem = 2;
             p.Fictive = true;
         },
         {{"=", "pause"}, {"=", "C"}, {"0.5=", "T"}, {";", "P"}, {"10=", "SCEI"}, {"0", "go"}},
         {"0:5="}},
    };
    runTable(cases, &FirstPointPrograms::StartMeterError);
}
