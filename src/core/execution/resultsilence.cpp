#include "resultsilence.h"

#include "core/session/session.h"

namespace provixm::execution {

namespace {
// The stand's own period when no measuring time was set, and that of the power, converter and
// calibrator screens at their slower choice.
constexpr int kDefaultPeriodMs = 10000;
} // namespace

std::optional<int> LongestResultSilenceMs(const session::Session& session) {
    using session::ResultKind;
    if (!session.testRunning() && session.WorkingMode() != session::WorkingMode::Manual)
        return std::nullopt;
    // A warm-up ends by its count-down, whatever the stand reports meanwhile.
    if (session.testRunning() && session.CurrentPointMode() == data::PointKind::WarmUp)
        return std::nullopt;
    const int timeS = session.StandState.TimeS;
    switch (session.ResultKind()) {
    case ResultKind::MeterError:
    case ResultKind::ManualTelemetry:
        return timeS >= 1 ? timeS * 1000 : kDefaultPeriodMs;
    case ResultKind::Sensitivity:
    case ResultKind::Creep:
        // The test time is in minutes; the stand may report only at its end.
        return timeS >= 1 ? timeS * 60000 : kDefaultPeriodMs;
    case ResultKind::Power:
    case ResultKind::ConverterError:
    case ResultKind::Calibrator:
    case ResultKind::Counter:
        return kDefaultPeriodMs;
    case ResultKind::None:
    case ResultKind::CounterFinished:
        break;
    }
    return std::nullopt;
}

} // namespace provixm::execution
