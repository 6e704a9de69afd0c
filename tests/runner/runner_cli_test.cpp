// provixm-run as a program: its command line, output, JSON file and exit status.
#include "runnerprocess.h"
#include "standrunfixture.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace provixm::runner::test {
namespace {

class RunnerCli : public testsupport::StandRunFixture {
protected:
    // Hands the fixture's folder to the run, so the tests need to give just the arguments. The
    // name hides any Run inherited from the base class.
    RunnerProcess Run(const QStringList& args) { return RunnerProcess::Run(dir.path(), args); }
};

// Place 1 is given an error of 0.3 and place 2 one of -1.2, so one passes and the other fails. The
// exit status is still 0: it tells that the test ran to its end, not that every meter passed.
TEST_F(RunnerCli, ShortProgramFinishesWithTableVerdictsAndJson) {
    testsupport::SimulatorProcess stand(
        {"--time-scale", QString::number(kScale), "--errors", "1:0.3,2:-1.2"});
    ASSERT_TRUE(stand.ok());
    const QString json = dir.filePath(QStringLiteral("result.json"));
    const RunnerProcess r =
        Run({"--port", stand.path(), "--type", "Альфа-1", "--program", "Короткая", "--places",
             "1,2", "--time-scale", QString::number(kScale), "--json", json});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Тест завершен")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Среднее 1")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Место 1: погрешность Годен")));
    EXPECT_TRUE(r.out.contains(QStringLiteral("Место 2: погрешность Не годен")));

    QFile f(json);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QJsonObject root = QJsonDocument::fromJson(f.readAll()).object();
    EXPECT_TRUE(root[QStringLiteral("finished")].toBool());
    // The store's record 0 (no warm-up here) and the three points.
    const QJsonArray all = root[QStringLiteral("points")].toArray();
    ASSERT_EQ(all.size(), 4);
    EXPECT_FALSE(all[0].toObject().contains(QStringLiteral("label")));
    // Record 0 is cut off, so that points[0] is the first point of the program and the indexes
    // below count from there.
    const QJsonArray points = QJsonArray::fromVariantList(all.toVariantList().mid(1));
    for (const QJsonValue& v : points) {
        const QJsonObject p = v.toObject();
        const QJsonArray channels = p[QStringLiteral("channels")].toArray();
        // Three channels are written although two places were chosen. The unused one keeps its
        // slot, so a channel's index is its place minus one.
        ASSERT_EQ(channels.size(), 3);
        EXPECT_EQ(channels[0].toObject()[QStringLiteral("CountResult")].toInt(), 3);
        EXPECT_NEAR(channels[0].toObject()[QStringLiteral("MeanResult")].toDouble(), 0.3, 1e-9);
        EXPECT_NEAR(channels[1].toObject()[QStringLiteral("MeanResult")].toDouble(), -1.2, 1e-9);
        // Place 3 is not in use.
        EXPECT_EQ(channels[2].toObject()[QStringLiteral("MeanResult")].toDouble(), -201);
    }
    // -1.2 is outside ±1 % and inside ±1.5 %.
    auto red = [&](int point, int place) {
        return points[point]
            .toObject()[QStringLiteral("channels")]
            .toArray()[place]
            .toObject()[QStringLiteral("cells")]
            .toArray()[1]
            .toObject()[QStringLiteral("red")]
            .toBool();
    };
    EXPECT_TRUE(red(0, 1));
    // The third point has the wider limits, so the same -1.2 that is marked at the first point is
    // not marked here.
    EXPECT_FALSE(red(2, 1));
    EXPECT_FALSE(red(0, 0));
    const QJsonArray verdicts = root[QStringLiteral("verdicts")].toArray();
    // Unlike the channels, verdicts exist just for the places in use, so index 1 is place 2. One
    // point outside its limits is enough to make its total a failure.
    ASSERT_EQ(verdicts.size(), 2);
    EXPECT_EQ(verdicts[1].toObject()[QStringLiteral("total")].toString(),
              QStringLiteral("Не годен"));
}

// The exit status tells the kinds of refusal apart: 1 for the command line, 2 for the database or
// a program not found in it, 3 for a port that cannot be opened. Scripts that call the runner can
// depend on these numbers, so a change here is a change of its interface.
TEST_F(RunnerCli, RefusesWhatItCannotRun) {
    const RunnerProcess usage = Run({"--port", "/dev/null"});
    EXPECT_EQ(usage.status, 1);
    EXPECT_TRUE(usage.err.contains(QStringLiteral("--type is required")));

    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    const RunnerProcess program = Run({"--port", stand.path(), "--type", "Альфа-1", "--program",
                                       "Нет такой", "--places", "1", "--db", db});
    EXPECT_EQ(program.status, 2);
    EXPECT_TRUE(program.err.contains(QStringLiteral("Нет такой")));

    const RunnerProcess noDb =
        Run({"--port", stand.path(), "--type", "1", "--program", "1", "--places", "1", "--db",
             dir.filePath(QStringLiteral("none.sqlite"))});
    EXPECT_EQ(noDb.status, 2);

    const RunnerProcess port =
        Run({"--port", dir.filePath(QStringLiteral("no-such-port")), "--type", "Альфа-1",
             "--program", "Короткая", "--places", "1", "--db", db});
    EXPECT_EQ(port.status, 3);
}

// The arguments, the database and the port are all good here. The refusal comes from the check at
// the start of the test, hence status 4 and a message on the standard output instead of the error
// output.
TEST_F(RunnerCli, ConverterRegimeRefusesAProgramWithAdditionalTests) {
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    const RunnerProcess r =
        Run({"--port", stand.path(), "--type", "Дельта-П", "--program", "Поверка", "--places", "1",
             "--regime", "converter", "--db", db, "--time-scale", QString::number(kScale)});
    EXPECT_EQ(r.status, 4);
    EXPECT_TRUE(r.out.contains(QStringLiteral("В режиме измерения погрешности преобразователя "
                                              "не должно быть дополнительных тестов!")));
}

} // namespace
} // namespace provixm::runner::test
