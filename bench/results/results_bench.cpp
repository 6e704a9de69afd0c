// Handling of one stand result message: number reading, statistics and the grid updates.
// Run: results_bench --benchmark_repetitions=10 --benchmark_report_aggregates_only=true

#include "core/link/commandqueue.h"
#include "core/link/linkcontrol.h"
#include "core/results/resultdispatcher.h"
#include "core/session/operatorinterface.h"
#include "core/session/session.h"
#include "core/session/testcontrol.h"

#include <benchmark/benchmark.h>

using provixm::session::ResultKind;

namespace {

using namespace provixm;

// Keeps dialogs out of the timing: messages vanish, questions get no, and readings come back as
// the previous ones.
class SilentUi : public session::OperatorInterface {
public:
    using session::OperatorInterface::showMessage;
    void showMessage(const QString&, const QString&, session::MessageIcon) override {}
    bool askYesNo(const QString&, const QString&, session::MessageIcon) override { return false; }
    std::optional<std::array<double, 3>> askReadings(const session::ReadingsRequest& r) override {
        return r.Previous;
    }
};

// Drops whatever the dispatcher sends, so no device traffic is timed. The queue is a real object
// because queue() has to return a reference.
class IdleLink : public link::LinkControl {
public:
    void Enqueue(const link::TTrans&) override {}
    void ClearQueue() override {}
    void Transmit(const QByteArray&) override {}
    void ResetStand() override {}
    void setBusy(bool) override {}
    void setErrorPending() override {}
    link::CommandQueue& queue() override { return queue_; }

private:
    link::CommandQueue queue_;
};

// Ignores requests to stop, advance or finish, so a handled message cannot end the test through
// this interface.
class IdleControl : public session::TestControl {
public:
    void AStopExecute() override {}
    void ANextExecute() override {}
    void FinishTest() override {}
    void UpdateNavigation() override {}
};

// The dispatcher is built from session, link and control, so it must stay declared after them;
// session likewise follows ui.
struct Bench {
    SilentUi ui;
    session::Session session{ui};
    IdleLink link;
    IdleControl control;
    results::ResultDispatcher dispatcher{session, link, control};

    // Brings a session to the state of a running test without a stand. The points go in before the
    // current index and the tables that depend on them, and the test is marked running last.
    explicit Bench(int workingMode) {
        QVector<data::TestPoint> rows;
        for (int n = 1; n <= 20; ++n) {
            data::TestPoint p;
            p.PNumPoint1 = n;
            p.PPersentU = 100;
            p.PPersentI = 100;
            p.PCountMeasure = 1 << 30; // the point never completes during the run
            rows << p;
        }
        session.setWorkingMode(provixm::session::WorkingModeFromNumber(workingMode));
        session.Stend.ChannelInUse = {true, true, true};
        session.Points.SetRows(rows);
        session.Points.SetCurrentIndex(9);
        // One entry more than there are points: 20 points give 21.
        session.resizeResults(int(rows.size()) + 1);
        session.BuildPointTable();
        session.ResetAllResults();
        session.LayoutGridTestWithHeaders();
        // With limits of ±0.5 the payloads fall on both sides: 0.213 and -0.452 are inside, 0.507
        // and 0.61 outside.
        session.StandState.ErrorMax = 0.5;
        session.StandState.ErrorMin = -0.5;
        session.RBMeasureCH.SetChecked(true);
        session.setTestRunning(true);
    }
};

// Meter error values for the three channels; they change the cells and colours every time.
const QByteArray kErrorPayloads[] = {"C1 0.213",  "C2 -0.452", "C3  0.61",
                                     "C1 -0.118", "C2 0.507",  "C3 -0.05"};

void ErrorResult(benchmark::State& state) {
    Bench b(int(state.range(0)));
    b.session.setResultKind(ResultKind::MeterError);
    std::size_t i = 0;
    for (auto _ : state) {
        // The divisor must equal the number of payloads. The channels take turns, and each gets
        // its other value on the next round: C1 has 0.213, then -0.118.
        b.dispatcher.HandleResultMessage(kErrorPayloads[i++ % 6]);
        // Makes the compiler treat the results as stored, so the updates cannot be optimised away.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(ErrorResult)->Arg(1)->Arg(2)->ArgName("mode");

// Values without a channel prefix, some padded with spaces, so trimming is part of the timed work.
const QByteArray kSinglePayloads[] = {" 0.213 ", "-0.452", "0.61", "-1.118"};

void SingleValueConverter(benchmark::State& state) {
    Bench b(1);
    // Bench leaves RBMeasureCH checked and its grid laid out; the choice is switched first and the
    // grid then laid out anew for a single value.
    b.session.RBMeasureCH.SetChecked(false);
    b.session.RBMeasureP.SetChecked(true);
    b.session.LayoutGridTestLarge();
    b.session.setResultKind(ResultKind::ConverterError);
    std::size_t i = 0;
    for (auto _ : state) {
        b.dispatcher.HandleResultMessage(kSinglePayloads[i++ % 4]);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(SingleValueConverter);

} // namespace

// The macro supplies a main() that creates no Qt application, so nothing benchmarked here may
// depend on timers or queued signals.
BENCHMARK_MAIN();
