// provixm-run killed in the middle of "Поверка" (SIGKILL, as a crash or a power cut would end
// it) and started again: the stand is reset before anything else, a plain start is refused
// naming both ways out, --resume continues at the first unfinished point and the archived test
// has the means of an uninterrupted one; --discard-journal ends the journal instead.
#include "runnerprocess.h"
#include "standrunfixture.h"

#include "core/data/dbconnection.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <csignal>

namespace provixm::runner::test {
namespace {

class RunnerResume : public testsupport::StandRunFixture {
protected:
    RunnerProcess Run(const QStringList& args) { return RunnerProcess::Run(dir.path(), args); }
    QStringList Test(const testsupport::SimulatorProcess& stand) {
        return {"--port", stand.path(), "--type", "Бета-3", "--program", "Поверка",
                "--places", "1,2,3", "--db", db, "--time-scale", QString::number(kScale),
                "--readings-before", "1000,2000,3000", "--readings-after",
                "1000.01,2000.01,3000.01"};
    }
    // The runner started and killed once its journal holds `donePoints` finished points and the
    // next point has its first value.
    bool KillAfter(const testsupport::SimulatorProcess& stand, int donePoints) {
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(QStringLiteral(RUNNER_EXE), Test(stand));
        if (!p.waitForStarted(5000))
            return false;
        // In the middle of the next point: it has a value but is not done.
        const bool reached = WaitUntil(
            [&] {
                return Done() >= donePoints &&
                       Scalar(QStringLiteral("SELECT COUNT(*) FROM TRunJournalValue WHERE "
                                             "PNumPoint1 NOT IN (SELECT PNumPoint1 FROM "
                                             "TRunJournalPoint WHERE PDone = 1)"))
                               .toInt() > 0;
            },
            60000);
        ::kill(pid_t(p.processId()), SIGKILL);
        p.waitForFinished(5000);
        return reached;
    }
    QVariant Scalar(const QString& sql) {
        QVariant v;
        QString error;
        if (data::DbConnection::OpenReadOnly(db, QStringLiteral("resume-check"), &error)) {
            {
                QSqlQuery q(QSqlDatabase::database(QStringLiteral("resume-check")));
                if (q.exec(sql) && q.next())
                    v = q.value(0);
            }
            data::DbConnection::Close(QStringLiteral("resume-check"));
        }
        return v;
    }
    int Done() {
        return Scalar(QStringLiteral("SELECT COUNT(*) FROM TRunJournalPoint WHERE PDone = 1"))
            .toInt();
    }
};

TEST_F(RunnerResume, KilledTestContinuesAtItsFirstUnfinishedPoint) {
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale), "--errors",
                                         "1:0.2,2:-0.4,3:1.3"});
    ASSERT_TRUE(stand.ok());
    ASSERT_TRUE(KillAfter(stand, 4));
    // The source still runs the killed test's point.
    EXPECT_NE(stand.state()["regime"].toString(), "none");

    const RunnerProcess plain = Run(Test(stand));
    EXPECT_EQ(plain.status, 4);
    EXPECT_TRUE(plain.err.contains(QStringLiteral("незавершенный тест"))) << plain.err.toStdString();
    EXPECT_TRUE(plain.err.contains(QStringLiteral("--resume")));
    EXPECT_TRUE(plain.err.contains(QStringLiteral("--discard-journal")));
    // It was reset before the refusal.
    EXPECT_EQ(stand.state()["regime"].toString(), "none");
    EXPECT_EQ(stand.state()["voltage"].toDouble(), 0);

    // Another program is not the journal's test.
    const RunnerProcess other =
        Run({"--port", stand.path(), "--resume", "--program", "Короткая", "--db", db});
    EXPECT_EQ(other.status, 1) << other.err.toStdString();

    const QString json = dir.filePath(QStringLiteral("resumed.json"));
    const QString pdf = dir.filePath(QStringLiteral("resumed.pdf"));
    const RunnerProcess resumed =
        Run(Test(stand) + QStringList{"--resume", "--archive", "--numbers", "11,12,13", "--json",
                                      json, "--protocol", QStringLiteral(PROVIXM_REPORT_DIR "/protocol.html"), "--pdf",
                                      pdf});
    ASSERT_EQ(resumed.status, 0) << resumed.err.toStdString() << resumed.out.toStdString();
    EXPECT_TRUE(resumed.out.contains(QStringLiteral("Продолжение теста"))) << resumed.out.toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TMeasure")).toInt(), 1);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TRunJournal WHERE PState = 0")).toInt(),
              0);
    // Every error point archived with its three values and the meter's own error.
    const double errors[] = {0.2, -0.4, 1.3};
    for (int place = 1; place <= 3; ++place) {
        const QString where = QStringLiteral(
                                  "FROM TResult r JOIN TPositionCH p ON r.PSecIndex = p.PIndex "
                                  "WHERE p.PPositionCh = %1 AND r.PCountMeasure = 3")
                                  .arg(place);
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) ") + where).toInt(), 7) << place;
        EXPECT_NEAR(Scalar(QStringLiteral("SELECT MIN(r.PMeasure) ") + where).toDouble(),
                    errors[place - 1], 1e-9);
        EXPECT_NEAR(Scalar(QStringLiteral("SELECT MAX(r.PMeasure) ") + where).toDouble(),
                    errors[place - 1], 1e-9);
    }
    // The archive and the protocol say when the test was cut off and continued.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TTestResumption")).toInt(), 1);
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    text.waitForFinished(60000);
    EXPECT_TRUE(QString::fromUtf8(text.readAllStandardOutput()).contains(
        QStringLiteral("Поверка прервана")));
    QFile f(json);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QJsonDocument::fromJson(f.readAll()).object()["finished"].toBool());

    // With no unfinished test left, --resume has nothing to continue.
    const RunnerProcess nothing = Run(Test(stand) + QStringList{"--resume"});
    EXPECT_EQ(nothing.status, 4);
    EXPECT_TRUE(nothing.err.contains(QStringLiteral("нет незавершенного теста")));
}

TEST_F(RunnerResume, DiscardedJournalLetsANewTestStart) {
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    ASSERT_TRUE(KillAfter(stand, 1));
    const RunnerProcess discard = Run({"--discard-journal", "--db", db});
    EXPECT_EQ(discard.status, 0) << discard.err.toStdString();
    EXPECT_TRUE(discard.out.contains(QStringLiteral("закрыт без продолжения")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT PState FROM TRunJournal")).toInt(), 2);
    const RunnerProcess again = Run({"--port", stand.path(), "--type", "Бета-3", "--program",
                                     "Короткая", "--places", "1", "--db", db, "--time-scale",
                                     QString::number(kScale)});
    EXPECT_EQ(again.status, 0) << again.err.toStdString();
}

} // namespace
} // namespace provixm::runner::test
