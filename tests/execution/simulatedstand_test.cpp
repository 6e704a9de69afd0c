// The first-point programs of manual mode sent by the real stand link to the simulator's stand
// in the test's own process: each queue drains, the stand measures in the program's regime and
// its results reach the link.
#include "scriptedoperator.h"
#include "simulatedstandport.h"

#include "core/execution/firstpointprograms.h"
#include "core/execution/messagerules.h"
#include "core/link/standlink.h"
#include "core/session/session.h"

#include <QTest>
#include <functional>
#include <gtest/gtest.h>

namespace provixm::execution::testing {
namespace {

// One row of the suite: the program to start, the telemetry setting put into OutTelem, and the
// result kind and regime name expected afterwards. MeterError and ManualCounting start the same
// method and differ only in telemetry, 0 against 2, which must lead to kind 2 with "error" and
// kind 3 with "manual-error".
struct ProgramCase {
    const char* name;
    std::function<bool(FirstPointPrograms&, const PointParameters&)> start;
    int telemetry;
    int resultKind;
    const char* regime;
};

// Names the case in test listings.
void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.name;
}

class SimulatedStand : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(SimulatedStand, FirstProgramDrainsAndResultsFollow) {
    const ProgramCase& pc = GetParam();
    testsupport::ScriptedOperator ui;
    session::Session session(ui);
    // The factor is set before the link is given session.Time, so it holds from the first command
    // on.
    session.Time.factor = 0.01;
    session.setWorkingMode(session::WorkingMode::Manual);
    testsupport::SimulatedStandPort port;
    link::StandLink link(port, session.Time);
    MessageRules rules(session, link);
    int results = 0;
    // Connected before the port opens, so that no early result goes uncounted.
    QObject::connect(&rules, &MessageRules::resultReceived, [&] { ++results; });
    ASSERT_TRUE(link.OpenPort(QStringLiteral("simulated")));

    PointParameters p;
    p.Unom = 57.7;
    p.PercentU = 100;
    p.Inom = 5;
    p.PercentI = 100;
    p.Km = 1;
    p.Frequency = 50;
    p.PhaseMask = 128;
    p.TimeS = 1;
    p.MeterConstant = 3.2;
    p.EnergyWh = 100;
    p.OutTelem = pc.telemetry;
    FirstPointPrograms programs(link.queue(), session);
    ASSERT_TRUE(pc.start(programs, p));

    // An idle link alone does not prove that results arrive, and two results alone do not prove
    // that the queue has drained, so both must hold at once. qWaitFor keeps the event loop running
    // and gives up after 10 s.
    EXPECT_TRUE(QTest::qWaitFor([&] { return link.isIdle() && results >= 2; }, 10000)) << results;
    EXPECT_EQ(session::ToNumber(session.ResultKind()), pc.resultKind);
    const standsim::StandView stand = port.Menu().view();
    EXPECT_EQ(stand.Regime, pc.regime);
    // The stand shows nominal value times percentage: 57.7 at 100 % gives 57.7, and 5 at 100 %
    // gives 5.
    EXPECT_DOUBLE_EQ(stand.voltage(), 57.7);
    EXPECT_DOUBLE_EQ(stand.current(), 5);
    EXPECT_EQ(stand.PhaseMask, 128);
    EXPECT_TRUE(ui.log.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    ManualRegimes, SimulatedStand,
    ::testing::Values(
        ProgramCase{"Power", &FirstPointPrograms::StartPowerMeasurement, 0, 1, "power"},
        ProgramCase{"MeterError", &FirstPointPrograms::StartMeterError, 0, 2, "error"},
        ProgramCase{"ManualCounting", &FirstPointPrograms::StartMeterError, 2, 3, "manual-error"},
        ProgramCase{"Converter", &FirstPointPrograms::StartConverterError, 0, 6, "converter"},
        ProgramCase{"Calibrator", &FirstPointPrograms::StartCalibrator, 0, 7, "calibrator"}),
    [](const ::testing::TestParamInfo<ProgramCase>& info) { return info.param.name; });

} // namespace
} // namespace provixm::execution::testing
