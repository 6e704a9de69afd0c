// The line and the process going away under a running test: the program notices at once, says
// so, and never leaves the stand with its source on when it can still reach it.
#include "standrunfixture.h"

#include "core/execution/processend.h"
#include "core/link/standlink.h"

#include <QDeadlineTimer>
#include <QJsonObject>
#include <QProcess>
#include <QTest>
#include <csignal>

namespace provixm::runner::test {
namespace {

class RunnerLine : public testsupport::StandRunFixture {
protected:
    // provixm-run started on the sample verification against `stand`, not waited for.
    void StartRunner(QProcess& p, const testsupport::SimulatorProcess& stand,
                     const QStringList& more = {}) {
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(RUNNER_EXE),
                QStringList{"--port", stand.path(), "--type", "Бета-3", "--program", "Поверка",
                            "--places", "1,2,3", "--db", db, "--time-scale",
                            QString::number(kScale)} +
                    more);
        // A failed ASSERT leaves this helper alone, not the calling test, which goes on to its own
        // checks.
        ASSERT_TRUE(p.waitForStarted());
    }
    // Waits until the stand's source is on: the test is under way.
    static bool SourceOn(const testsupport::SimulatorProcess& stand) {
        // Both voltage and current must be up, since a point may have one before the other. The
        // long limit covers the start of the program and of its first point.
        const QDeadlineTimer deadline(20000);
        while (!deadline.hasExpired()) {
            const QJsonObject s = stand.state();
            if (s[QStringLiteral("voltage")].toDouble() > 0 &&
                s[QStringLiteral("current")].toDouble() > 0)
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    // The last command may still be on its way when the runner has ended.
    static bool SourceOff(const testsupport::SimulatorProcess& stand) {
        const QDeadlineTimer deadline(3000);
        while (!deadline.hasExpired()) {
            const QJsonObject s = stand.state();
            if (s[QStringLiteral("voltage")].toDouble() == 0 &&
                s[QStringLiteral("current")].toDouble() == 0)
                return true;
            QTest::qWait(50);
        }
        return false;
    }
    // The program asked to end `requests` times while a test runs: it quits once, and only when
    // the stand's source is off.
    void AskToEndDuringATest(int requests) {
        // Runs the program inside the test process, unlike the other tests here, so that the
        // moment of quitting can be watched from within.
        ASSERT_TRUE(Connect({}));
        ASSERT_TRUE(StartMode(2, QStringLiteral("Короткая"), {true, true, true}));
        Run().AGoExecute();
        ASSERT_TRUE(
            WaitUntil([this] { return sim->state()[QStringLiteral("current")].toDouble() > 0; }));
        // Keeps the latest command that really went out, to be judged at the moment of quitting.
        QByteArray lastSent;
        QObject::connect(&c->Link(), &link::StandLink::commandTransmitted,
                         [&](const QByteArray& bytes) { lastSent = bytes; });
        int quits = 0;
        bool resetOutAtQuit = false;
        // The callback stands for quitting the application. It notes whether the reset ">" was the
        // last command sent and whether the link had nothing left to do; checked any later, a
        // reset sent after the quit would look just as good.
        execution::ProcessEnd end(S(), Run(), c->Link(), [&] {
            ++quits;
            resetOutAtQuit = lastSent == ">" && c->Link().isIdle();
        });
        // The requests follow each other without the event loop running between them, so the
        // second one meets a stop that has barely begun.
        for (int i = 0; i < requests; ++i)
            end.Request();
        ASSERT_TRUE(WaitUntil([&] { return quits > 0; }, 10000));
        EXPECT_TRUE(resetOutAtQuit);
        EXPECT_TRUE(SourceOff(*sim));
        // A request after the end must be ignored, otherwise the program would quit twice.
        end.Request();
        EXPECT_EQ(quits, 1);
    }
    // Returns the exit code, -1 for a program that had to be killed after `ms`, or -2 for one that
    // crashed. Exit codes are not negative here, so neither can be mistaken for an expected
    // status.
    static int Finish(QProcess& p, int ms) {
        if (!p.waitForFinished(ms)) {
            p.kill();
            p.waitForFinished();
            return -1;
        }
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -2;
    }
};

TEST_F(RunnerLine, LostPortEndsTheRunWithinSecondsAndSaysSo) {
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    QProcess runner;
    StartRunner(runner, stand);
    ASSERT_TRUE(SourceOn(stand));
    // The simulator dies with its side of the line, which the runner must notice as a lost port
    // with status 3, not as a stand that is slow to answer.
    stand.Kill();
    EXPECT_EQ(Finish(runner, 10000), 3);
    const QString out = QString::fromUtf8(runner.readAllStandardOutput());
    const QString err = QString::fromUtf8(runner.readAllStandardError());
    EXPECT_TRUE(out.contains(QStringLiteral("COM порт не доступен"))) << out.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("связь с установкой потеряна"))) << err.toStdString();
}

TEST_F(RunnerLine, SilentStandStopsTheRunAfterTheReplyTimeout) {
    // The stand goes quiet in the middle of the first point's measurement.
    testsupport::SimulatorProcess stand(
        {"--time-scale", QString::number(kScale), "--silent-after", "1200"});
    ASSERT_TRUE(stand.ok());
    QProcess runner;
    StartRunner(runner, stand, {"--reply-timeout", "2"});
    // Status 5 marks a test that was stopped, in contrast to 3 for a lost port: here the line
    // still exists and carries the stop.
    EXPECT_EQ(Finish(runner, 30000), 5);
    const QString err = QString::fromUtf8(runner.readAllStandardError());
    EXPECT_TRUE(err.contains(QStringLiteral("установка не ответила за 2 с"))) << err.toStdString();
    // The stop still went out: a silent stand takes its commands.
    EXPECT_TRUE(SourceOff(stand));
}

// One request stops the test in order and gives 5; another one during that stop resets at once and
// gives 130, even if it is a different signal. SIGPIPE does not count as a request, so the SIGTERM
// after it is the first one and the status is 5.
TEST_F(RunnerLine, EndRequestsNeverLeaveTheSourceOn) {
    const struct {
        const char* what;
        std::vector<int> requests;
        int status;
    } cases[] = {
        {"a hang-up is a termination", {SIGHUP}, 5},
        {"a second termination during the stop resets at once", {SIGTERM, SIGTERM}, 130},
        {"a closed output pipe is no reason to end", {SIGPIPE, SIGTERM}, 5},
        {"Ctrl-\\ at the terminal is a termination", {SIGQUIT}, 5},
        {"a user signal is a termination", {SIGUSR1}, 5},
        {"the other user signal is a termination", {SIGUSR2}, 5},
        {"an alarm is a termination", {SIGALRM}, 5},
        {"a virtual timer is a termination", {SIGVTALRM}, 5},
        {"a profiling timer is a termination", {SIGPROF}, 5},
        {"the CPU time limit is a termination", {SIGXCPU}, 5},
        {"the file size limit is a termination", {SIGXFSZ}, 5},
        {"an input signal is a termination", {SIGIO}, 5},
        {"a power failure is a termination", {SIGPWR}, 5},
        {"a real-time signal is a termination", {SIGRTMIN + 3}, 5},
        {"a user signal during the stop resets at once", {SIGUSR1, SIGQUIT}, 130},
    };
    for (const auto& c : cases) {
        testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
        ASSERT_TRUE(stand.ok());
        QProcess runner;
        StartRunner(runner, stand);
        // A signal sent before the source is on would not test the stop of a running test.
        ASSERT_TRUE(SourceOn(stand)) << c.what;
        for (int s : c.requests) {
            ::kill(pid_t(runner.processId()), s);
            // Equal signals that are still pending merge into one, so the first needs a moment to
            // be taken. The pause is also short enough for the second to arrive during the stop.
            QTest::qWait(10);
        }
        EXPECT_EQ(Finish(runner, 20000), c.status) << c.what;
        EXPECT_TRUE(SourceOff(stand)) << c.what;
    }
}

TEST_F(RunnerLine, ProgramAskedToEndStopsTheTestBeforeItQuits) {
    AskToEndDuringATest(1);
}

// With two requests the orderly stop is cut short, but the same conditions hold: the reset is out
// and the source is off before the single quit.
TEST_F(RunnerLine, ProgramAskedTwiceResetsTheStandAtOnceBeforeItQuits) {
    AskToEndDuringATest(2);
}

} // namespace
} // namespace provixm::runner::test
