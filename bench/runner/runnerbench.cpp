// The sample verification "Поверка" with its warm-up, on three places, against provixm-standsim
// at real time (or the scale given). Reports the program's own share of the wall time and its
// CPU over the run. Run by hand: provixm-bench-runner [time scale] [warm-up seconds]
//
// Turnaround: from the handling of a complete stand message to the next command the program
// starts writing, or to the mandated wait it starts instead (pauses, the 30 ms before a "go",
// the 20 ms after each byte are the stand's pace, not the program's); a write that a timer
// starts (count-down, the stop's ">") answers no message. Handling: the CPU time of the
// process over the run, an upper bound of the time spent on messages, timers and writes.

#include "core/data/dbfile.h"
#include "core/execution/standcontroller.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <sys/resource.h>

using provixm::session::WorkingMode;

using namespace provixm;
using Clock = std::chrono::steady_clock;

namespace {

class BenchOperator : public session::OperatorInterface {
public:
    using session::OperatorInterface::showMessage;
    void showMessage(const QString& text, const QString& caption, session::MessageIcon) override {
        std::printf("  operator: %s: %s\n", caption.toUtf8().constData(),
                    text.toUtf8().constData());
    }
    bool askYesNo(const QString&, const QString&, session::MessageIcon) override { return false; }
    std::optional<std::array<double, 3>>
    askReadings(const session::ReadingsRequest& request) override {
        if (request.Moment.contains(QStringLiteral("перед")))
            return std::array<double, 3>{1000, 2000, 3000};
        return std::array<double, 3>{1000.01, 2000.01, 3000.01};
    }
};

double cpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    const double scale = argc > 1 ? std::atof(argv[1]) : 1.0;
    const int warmUp = argc > 2 ? std::atoi(argv[2]) : 60;

    QTemporaryDir dir;
    const QString db = dir.filePath(QStringLiteral("ProvixMDB.sqlite"));
    QString error;
    if (!data::DbFile::Init(db, true, &error)) {
        std::fprintf(stderr, "database: %s\n", error.toUtf8().constData());
        return 1;
    }

    QProcess sim;
    sim.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    sim.start(QStringLiteral(STANDSIM_EXE),
              {"--time-scale", QString::number(scale), "--seed", "5", "--errors",
               "1:0.2,2:-0.4,3:1.3", "--scatter", "0.05"});
    if (!sim.waitForStarted() || !sim.waitForReadyRead(5000)) {
        std::fprintf(stderr, "the simulator did not start\n");
        return 1;
    }
    const QString pty = QString::fromLocal8Bit(sim.readLine()).trimmed();

    BenchOperator op;
    execution::StandController c(op);
    session::Session& s = c.Session();
    s.Time.factor = scale;
    if (!c.OpenDatabase(db) || !c.SelectTip(QStringLiteral("Альфа-1")) ||
        !c.SelectTest(QStringLiteral("Поверка")))
        return 1;
    data::Dataset& hand = c.Data().ADOHand();
    hand.setValue(QStringLiteral("PProgon"), warmUp > 0 ? 1 : 0);
    hand.setValue(QStringLiteral("PTimeSProgon"), warmUp);
    c.Data().postHand();
    c.Window().SetCBUseCh({true, true, true});

    // Turnarounds.
    Clock::time_point messageAt{};
    bool awaitingWrite = false;
    Clock::duration turnaround{};
    Clock::duration worst{};
    int turnarounds = 0;
    int messages = 0;
    auto close = [&] {
        if (!awaitingWrite)
            return;
        const Clock::duration d = Clock::now() - messageAt;
        turnaround += d;
        worst = std::max(worst, d);
        ++turnarounds;
        awaitingWrite = false;
    };
    // Writes that follow a timer, not a message, are no turnaround: the count-down's move to
    // the next point and the stop's closing ">" five seconds after its start.
    bool stopping = false;
    QObject::connect(&s.LTimeDec, &session::TextState::textChanged, [&] { awaitingWrite = false; });
    QObject::connect(&c.Run(), &execution::RunControl::stopped, [&] { stopping = true; });
    QObject::connect(&c.Link(), &link::StandLink::messageReceived, [&] {
        ++messages;
        if (stopping)
            return;
        messageAt = Clock::now();
        awaitingWrite = true;
    });
    QObject::connect(&c.Link(), &link::StandLink::commandTransmitted, close);
    QObject::connect(&c.Link(), &link::StandLink::waitStarted, close);

    bool finished = false;
    QObject::connect(&c.Run(), &execution::RunControl::testFinished, [&] { finished = true; });
    QObject::connect(&c.Run(), &execution::RunControl::stopSequenceDone, &app,
                     [&] { QTimer::singleShot(100, &app, &QCoreApplication::quit); });
    QObject::connect(&s.AAutoMistake, &session::ControlState::enabledChanged, &app, [&](bool on) {
        if (!on || s.WorkingMode() != WorkingMode::None)
            return;
        c.Modes().AAutoMistakeExecute();
        c.Modes().SelectRegime(provixm::session::Regime::MeterError);
        std::printf("started: %s, %d points\n", c.Data().currentTestName().toUtf8().constData(),
                    s.Points.RowCount());
        c.Run().AGoExecute();
    });
    QObject::connect(&s.Points, &session::TestPoints::currentChanged, [&](int index) {
        std::printf("  point row %d at %s\n", index, s.LTime.Text().toUtf8().constData());
        std::fflush(stdout);
    });

    const Clock::time_point start = Clock::now();
    const double cpuStart = cpuSeconds();
    if (!c.Connect(pty))
        return 1;
    app.exec();
    const double wall = seconds(Clock::now() - start);
    const double cpu = cpuSeconds() - cpuStart;

    sim.terminate();
    sim.waitForFinished();

    const double own = seconds(turnaround) + cpu;
    std::printf("\nsample verification, time scale %g, warm-up %d s: %s\n", scale, warmUp,
                finished ? "finished" : "NOT finished");
    std::printf("wall time            %10.1f s\n", wall);
    std::printf("stand messages       %10d\n", messages);
    std::printf("turnarounds          %10d  sum %.4f s  mean %.3f ms  worst %.3f ms\n", turnarounds,
                seconds(turnaround), turnarounds ? seconds(turnaround) * 1000 / turnarounds : 0.0,
                seconds(worst) * 1000);
    std::printf(
        "program's own share  %10.4f %% of the wall time, turnarounds + CPU (goal < 1 %%)\n",
        own / wall * 100);
    std::printf("runner CPU           %10.3f s = %.3f %% of a core (goal < 2 %%)\n", cpu,
                cpu / wall * 100);
    return finished ? 0 : 1;
}
