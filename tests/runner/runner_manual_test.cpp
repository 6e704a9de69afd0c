// provixm-run --manual as a program against provixm-standsim: live values, the count that ends
// the measurement, Ctrl-C, the JSON channel tables and the options it refuses.
#include "runnerprocess.h"
#include "standrunfixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <csignal>

namespace provixm::runner::test {
namespace {

// Runs the runner's manual mode as a separate program against a stand simulator that each test
// starts for itself, and judges it by what an operator would have: exit status, printed lines and
// the JSON file. The fixture builds the common command line and the tests add their own options.
// Tests that wait for the end get a finished RunnerProcess; tests that must act or watch during
// the measurement drive a QProcess and collect its output as it arrives. After the runner ends,
// the simulator is still alive and can be asked what state it was left in. The refusal table needs
// no simulator.
class RunnerManual : public testsupport::StandRunFixture {
protected:
    // The options in `more` go after the common ones. The time scale given here must match the one
    // the simulator was started with, which is why both sides take it from kScale.
    QStringList Manual(const testsupport::SimulatorProcess& stand, const QString& regime,
                       const QStringList& more) {
        return QStringList{"--port",  stand.path(),   "--type",
                           "Альфа-1", "--manual",     "--regime",
                           regime,    "--time-scale", QString::number(kScale)} +
               more;
    }
    RunnerProcess Run(const QStringList& args) { return RunnerProcess::Run(dir.path(), args); }
    // A file that cannot be opened gives an empty object, whose values read as false, 0 or an
    // empty array, so a report that was not written shows up as failed expectations in the test.
    QJsonObject Json(const QString& file) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
};

TEST_F(RunnerManual, MeterErrorUntilEveryPlaceHasTheCount) {
    // Place 1 gets an error of 0.2 and place 3 one of 2.5. With the limits 1 and -1 given below,
    // the first is inside and the second outside, so one run covers both outcomes.
    testsupport::SimulatorProcess stand(
        {"--time-scale", QString::number(kScale), "--errors", "1:0.2,3:2.5"});
    ASSERT_TRUE(stand.ok());
    const QString json = dir.filePath(QStringLiteral("manual.json"));
    const RunnerProcess r =
        Run(Manual(stand, "meter-error",
                   {"--places", "1,3", "--count", "3", "--time", "1", "--limits", "1,-1",
                    "--percent-i", "50", "--km", "0.5", "--json", json}));
    ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Ручной режим: Альфа-1")));
    // №3 is the third result, the one that completes the count. Three equal results of 0.2 have
    // the mean 0.2 and the deviation 0. The line break right after the deviation proves that no
    // mark follows a value within the limits.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Место 1: №3 0.200  среднее 0.200  СКО 0.000\n")));
    // 2.5 is above the upper limit of 1, so the same line ends with the "!" mark.
    EXPECT_TRUE(r.out.contains(QStringLiteral("Место 3: №3 2.500  среднее 2.500  СКО 0.000  !")));
    EXPECT_FALSE(r.out.contains(QStringLiteral("Место 2:")));

    const QJsonObject root = Json(json);
    EXPECT_TRUE(root["countReached"].toBool());
    const QJsonArray places = root["channels"].toArray();
    // The table has an entry for each of the three places, including place 2, which was not asked
    // for. An entry is therefore found by place number minus one, and the test stops here if the
    // size is different.
    ASSERT_EQ(places.size(), 3);
    for (int n : {1, 3}) {
        const QJsonObject place = places[n - 1].toObject();
        EXPECT_TRUE(place["inUse"].toBool());
        const QJsonArray rows = place["rows"].toArray();
        // At least three rows, not exactly three: the places need not reach the count together,
        // and one of them may have gone on measuring while the other caught up.
        ASSERT_GE(rows.size(), 3) << n;
        EXPECT_EQ(rows[0].toObject()["ID"].toInt(), 1);
        // --limits takes the maximum first, so "1,-1" must arrive as max 1 and min -1 and not the
        // other way round.
        EXPECT_DOUBLE_EQ(rows[0].toObject()["max"].toDouble(), 1);
        EXPECT_DOUBLE_EQ(rows[0].toObject()["min"].toDouble(), -1);
    }
    EXPECT_DOUBLE_EQ(places[2].toObject()["rows"].toArray()[0].toObject()["Result"].toDouble(),
                     2.5);
    // Place 2 keeps its entry but has no rows, which matches its absence from the printed output.
    EXPECT_TRUE(places[1].toObject()["rows"].toArray().isEmpty());
}

TEST_F(RunnerManual, EnergyOutputsStartedAgainUntilTheCount) {
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    const QString json = dir.filePath(QStringLiteral("energy.json"));
    // With a count of 2, one finished output of 0.05 is not the end: the runner has to start the
    // next one itself before it may stop.
    const RunnerProcess r = Run(Manual(
        stand, "energy", {"--places", "1", "--count", "2", "--energy", "0.05", "--json", json}));
    ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Место 1: 0.0500 кВт*ч")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Выдача энергии 2 закончена")));
    EXPECT_EQ(Json(json)["outputs"].toInt(), 2);
}

// However the stand reports an output (its end alone, the end first after a restart, progress and
// end in one read), every end counts once and the runner stops at the count.
TEST_F(RunnerManual, EnergyOutputEndCountedInEveryMessageOrder) {
    const QStringList orders[] = {
        {"--energy-steps", "1"},
        {"--energy-burst"},
        {"--energy-steps", "2", "--energy-burst"},
    };
    // Each order gets a new simulator, so no count or screen is carried over from the order
    // before. The trace puts the simulator options into the failure message, since the
    // expectations are the same for all three.
    for (const QStringList& order : orders) {
        SCOPED_TRACE(order.join(' ').toStdString());
        testsupport::SimulatorProcess stand(
            QStringList{"--time-scale", QString::number(kScale)} + order);
        ASSERT_TRUE(stand.ok());
        const QString json = dir.filePath(QStringLiteral("energy.json"));
        const RunnerProcess r = Run(Manual(
            stand, "energy", {"--places", "1", "--count", "3", "--energy", "0.05", "--json", json}));
        ASSERT_EQ(r.status, 0) << r.err.toStdString() << r.out.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("Выдача энергии 3 закончена")));
        // An end counted too few times would lead to a fourth output, and this line would show it.
        // An end counted twice would leave the third line above missing.
        EXPECT_FALSE(r.out.contains(QStringLiteral("Выдача энергии 4")));
        EXPECT_EQ(Json(json)["outputs"].toInt(), 3);
        // The stop brought the stand back to its main screen.
        EXPECT_EQ(stand.state()["regime"].toString(), "none");
    }
}

// Without a count the measurement runs until Ctrl-C, which stops the stand as the stop button.
TEST_F(RunnerManual, CtrlCStopsTheStandAndEnds) {
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // Started directly and not through Run, because the signal has to be sent while the runner is
    // still measuring.
    p.start(QStringLiteral(RUNNER_EXE), Manual(stand, "power", {"--places", "1,2"}));
    ASSERT_TRUE(p.waitForStarted(5000));
    QString out;
    // Each read empties the pipe, so the pieces are added up in `out`. Waiting for the second
    // result of place 1 makes sure the signal arrives during the measurement and not while the
    // runner is starting up.
    ASSERT_TRUE(WaitUntil([&] {
        out += QString::fromUtf8(p.readAllStandardOutput());
        return out.contains(QStringLiteral("Место 1: №2 "));
    })) << out.toStdString();
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(30000));
    out += QString::fromUtf8(p.readAllStandardOutput());
    // A process killed by the signal itself would report a crash exit. A normal exit with code 0
    // shows that the runner handled Ctrl-C and finished its own stop sequence.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Остановка")));
    // The stop sequence ended with the reset ">": the stand is back on its main screen.
    const QJsonObject st = stand.state();
    EXPECT_EQ(st["regime"].toString(), "none");
    // One reset in the whole run is not enough. The lower bound leaves room for further resets
    // without tying the test to their number.
    EXPECT_GE(st["resets"].toInt(), 2);
}

// A stand that goes quiet in the middle of a manual measurement is watched as in a test: after
// the reply timeout beyond its measuring period the runner stops the stand and says why.
TEST_F(RunnerManual, SilentStandStopsTheMeasurement) {
    // The stand measures for three seconds, then says nothing more.
    testsupport::SimulatorProcess stand(
        {"--time-scale", QString::number(kScale), "--silent-after", "3000"});
    ASSERT_TRUE(stand.ok());
    QProcess p;
    // No --count is given, so the measurement has no end of its own and only the reply timeout can
    // finish it. The timeout of 2 here is the number both messages below must repeat.
    p.setWorkingDirectory(dir.path());
    p.start(QStringLiteral(RUNNER_EXE),
            Manual(stand, "meter-error", {"--places", "1", "--time", "1", "--reply-timeout", "2"}));
    ASSERT_TRUE(p.waitForStarted(5000));
    QString out;
    // The first result must be seen before the silence, otherwise the test could pass on a stand
    // that never answered at all.
    ASSERT_TRUE(WaitUntil([&] {
        out += QString::fromUtf8(p.readAllStandardOutput());
        return out.contains(QStringLiteral("Место 1: №1 "));
    })) << out.toStdString();
    ASSERT_TRUE(p.waitForFinished(60000));
    out += QString::fromUtf8(p.readAllStandardOutput());
    const QString err = QString::fromUtf8(p.readAllStandardError());
    // Status 5 sets a stand that stopped answering apart from the refusals in this file, which end
    // with 4 or 1.
    EXPECT_EQ(p.exitCode(), 5) << err.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("Установка не отвечает 2 с, остановка")))
        << out.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("установка не ответила за 2 с"))) << err.toStdString();
}

TEST_F(RunnerManual, CurrentAboveTenAmperesDoesNotStart) {
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    // 250 percent of 5 A is 12.5 A, above the 10 A limit. Each option is accepted alone; it is
    // their product that is refused, so the status is 4 and not the 1 of a bad option.
    const RunnerProcess r =
        Run(Manual(stand, "power", {"--places", "1", "--current", "5", "--percent-i", "250"}));
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(r.out.contains(QStringLiteral("Превышение допустимого тока 10А")));
}

TEST_F(RunnerManual, RefusedOptions) {
    struct Case {
        QStringList args;
        const char* says;
    };
    // /dev/null stands in for the port: these command lines have to fail on their options, so no
    // simulator is started for them.
    const QStringList base{"--port", "/dev/null", "--type", "Альфа-1", "--places", "1"};
    const Case cases[] = {
        {{"--manual"}, "--manual needs --regime"},
        {{"--regime", "power", "--program", "Короткая"}, "--regime is meter-error or converter"},
        {{"--manual", "--regime", "power", "--percent-i", "2000"}, "--percent-i takes"},
        // Numbers that are not finite pass no range: the stand would receive 0.
        {{"--manual", "--regime", "power", "--voltage", "nan"}, "--voltage takes"},
        {{"--manual", "--regime", "power", "--current", "nan"}, "--current takes"},
        {{"--manual", "--regime", "power", "--percent-u", "nan"}, "--percent-u takes"},
        {{"--manual", "--regime", "power", "--percent-i", "nan"}, "--percent-i takes"},
        {{"--manual", "--regime", "power", "--percent-i", "inf"}, "--percent-i takes"},
        {{"--manual", "--regime", "power", "--km", "nan"}, "--km takes"},
        {{"--manual", "--regime", "power", "--frequency", "-inf"}, "--frequency takes"},
        {{"--manual", "--regime", "meter-error", "--limits", "nan,-1"}, "--limits takes"},
        {{"--manual", "--regime", "meter-error", "--limits", "1,nan"}, "--limits takes"},
        {{"--manual", "--regime", "energy", "--energy", "nan"}, "--energy takes"},
        {{"--manual", "--regime", "meter-error", "--telemetry", "manual", "--time", "1500"},
         "--time takes a number from 1 to 1000"},
        {{"--manual", "--regime", "power", "--program", "Короткая"}, "--program is not for"},
        {{"--manual", "--regime", "power", "--phases", "UA,XB"}, "--phases lists"},
        {{"--manual", "--regime", "power", "--limits", "1"}, "--limits takes MAX,MIN"},
        {{"--program", "Короткая", "--km", "0.5"}, "--km needs --manual"},
        {{"--program", "Короткая", "--readings-before", "1,,3"}, "Введены недопустимые значения!"},
    };
    // EXPECT is used so that one failing row does not hide the rest, and the arguments are printed
    // because the rows share these lines. `says` is only a part of the message, and it goes
    // through fromUtf8 because one row is in Russian.
    for (const Case& c : cases) {
        const RunnerProcess r = Run(base + c.args);
        EXPECT_EQ(r.status, 1) << c.args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.says)))
            << c.args.join(' ').toStdString() << ": " << r.err.toStdString();
    }
}

} // namespace
} // namespace provixm::runner::test
