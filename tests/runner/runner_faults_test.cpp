// provixm-run against hostile options, files and a bad line: it refuses clearly, before the port
// is opened where it can, and never sends what the stand must not get.
#include "e2efixture.h"
#include "runnerprocess.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace provixm::runner::test {
namespace {

class RunnerFaults : public E2eTest {
protected:
    RunnerProcess Run(const QStringList& args) { return RunnerProcess::Run(dir.path(), args); }
    QStringList Common(const SimStand& stand, const QString& program) {
        return {"--port",    stand.path(), "--type",       "Бета-3",
                "--program", program,      "--places",     "1,2,3",
                "--db",      db,           "--time-scale", QString::number(kScale)};
    }
    static QJsonObject ReadJson(const QString& path) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object();
    }
};

TEST_F(RunnerFaults, WarmupOutsideTheFieldRangesIsRefused) {
    const struct {
        const char* warmup;
        const char* named;
    } cases[] = {{"10,500,100", "PPerUProgon"},
                 {"10,-5,100", "PPerUProgon"},
                 {"10,100,nan", "PPerIProgon"},
                 {"10,100,2000", "PPerIProgon"},
                 {"inf,100,100", "PTimeSProgon"}};
    for (const auto& c : cases) {
        const RunnerProcess r =
            Run({"--port", "/dev/null", "--type", "Бета-3", "--program", "Короткая", "--places",
                 "1", "--db", db, "--warmup", c.warmup});
        EXPECT_EQ(r.status, 1) << c.warmup;
        EXPECT_TRUE(r.err.contains(QLatin1String(c.named))) << c.warmup << r.err.toStdString();
    }
}

TEST_F(RunnerFaults, TimeScaleMustBeFiniteAndPositive) {
    for (const char* scale : {"nan", "-nan", "inf", "0", "-1"}) {
        const RunnerProcess r =
            Run({"--port", "/dev/null", "--type", "Бета-3", "--program", "Короткая", "--places",
                 "1", "--db", db, "--time-scale", scale});
        EXPECT_EQ(r.status, 1) << scale;
        EXPECT_TRUE(r.err.contains(QStringLiteral("--time-scale"))) << scale;
    }
}

TEST_F(RunnerFaults, ProgramPointOutsideTheRangesIsRefusedBeforeTheSourceIsSet) {
    AddProgram(QStringLiteral("Чужая"), {{100, 1, 1}, {100, 1, 1, 0, 1, -1, 1, 0, 500}});
    const QString state = dir.filePath(QStringLiteral("stand.json"));
    SimStand stand({"--time-scale", QString::number(kScale), "--state-file", state});
    ASSERT_TRUE(stand.ok());
    const RunnerProcess r = Run(Common(stand, QStringLiteral("Чужая")));
    EXPECT_EQ(r.status, 4) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("Точка 2: PPersentU"))) << r.out.toStdString();
    // Only the reset went out: no phase of the source was ever switched on.
    const QJsonObject s = ReadJson(state);
    ASSERT_FALSE(s.isEmpty());
    EXPECT_TRUE(s[QStringLiteral("phases")].toArray().isEmpty());
    EXPECT_EQ(s[QStringLiteral("regime")].toString(), QStringLiteral("none"));
}

} // namespace
} // namespace provixm::runner::test
