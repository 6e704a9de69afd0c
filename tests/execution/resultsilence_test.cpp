/*
 * Checks how many milliseconds may pass without a result, worked out from the session alone:
 * working mode, running flag, point kind, result kind and measuring time. Each case sets these
 * five on a new session and calls one function, so no case depends on another.
 */
#include "core/execution/resultsilence.h"
#include "core/session/session.h"
#include "scriptedoperator.h"

#include <gtest/gtest.h>

namespace provixm::execution {
namespace {

using session::ResultKind;
using session::WorkingMode;

// The measuring time counts as seconds for meter error and telemetry (20 gives 20000) but as
// minutes for creep and sensitivity (3 gives 3 * 60 * 1000 = 180000). Converter, power and
// counting device results get 10000 whatever the time, as does a measuring time of -1.
TEST(ResultSilence, OneMeasuringPeriodOfTheRunningMeasurement) {
    const struct {
        const char* what;
        WorkingMode mode;
        bool running;
        data::PointKind point;
        ResultKind kind;
        int timeS;
        // Empty means that no limit applies, which is not the same as a limit of 0 ms.
        std::optional<int> ms;
    } cases[] = {
        {"meter error: the measuring time", WorkingMode::AutoVerification, true,
         data::PointKind::Error, ResultKind::MeterError, 20, 20000},
        {"measuring time not yet set", WorkingMode::Adjustment, true, data::PointKind::Error,
         ResultKind::MeterError, -1, 10000},
        {"creep: the whole test time in minutes", WorkingMode::AutoVerification, true,
         data::PointKind::Creep, ResultKind::Creep, 10, 600000},
        {"sensitivity", WorkingMode::AutoVerification, true, data::PointKind::Sensitivity,
         ResultKind::Sensitivity, 3, 180000},
        {"converter screen", WorkingMode::AutoVerification, true, data::PointKind::Error,
         ResultKind::ConverterError, 5, 10000},
        {"manual power measurement runs without a test", WorkingMode::Manual, false,
         data::PointKind::Error, ResultKind::Power, -1, 10000},
        {"manual telemetry", WorkingMode::Manual, false, data::PointKind::Error,
         ResultKind::ManualTelemetry, 30, 30000},
        {"counting device: the stand reports the energy as it goes", WorkingMode::AutoVerification,
         true, data::PointKind::CountingDevice, ResultKind::Counter, 20, 10000},
        {"energy output ended", WorkingMode::Manual, false, data::PointKind::Error,
         ResultKind::CounterFinished, 20, std::nullopt},
        {"no measurement yet", WorkingMode::AutoVerification, true, data::PointKind::Error,
         ResultKind::None, 20, std::nullopt},
        {"warm-up: its count-down ends it", WorkingMode::AutoVerification, true,
         data::PointKind::WarmUp, ResultKind::MeterError, 20, std::nullopt},
        {"stopped test", WorkingMode::AutoVerification, false, data::PointKind::Error,
         ResultKind::MeterError, 20, std::nullopt},
    };
    // A stopped test has no limit in automatic verification, yet manual power and telemetry have
    // one with the running flag off, so the flag has to be judged together with the mode.
    for (const auto& c : cases) {
        testsupport::ScriptedOperator op;
        session::Session s(op);
        s.setWorkingMode(c.mode);
        s.setTestRunning(c.running);
        s.setCurrentPointMode(c.point);
        s.setResultKind(c.kind);
        s.StandState.TimeS = c.timeS;
        EXPECT_EQ(LongestResultSilenceMs(s), c.ms) << c.what;
    }
}

} // namespace
} // namespace provixm::execution
