// provixm-run's verdicts for what never ran: a test stopped early, a counting device without
// readings. Neither is failed; each says "Не проводился" and the place gets no overall verdict.
#include "core/data/dbconnection.h"
#include "runnerprocess.h"
#include "standrunfixture.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlQuery>
#include <csignal>

namespace provixm::runner::test {
namespace {

const QString kNotPerformed = QStringLiteral("Не проводился");

class RunnerVerdict : public testsupport::StandRunFixture {
protected:
    // "Поверка" on the three places: seven error points, sensitivity, creep and the counting
    // device as the last point.
    QStringList Full(const testsupport::SimulatorProcess& stand, const QStringList& more) {
        // The program holds ten points: seven error points plus sensitivity, creep and the
        // counting device. That is the 10 in the "точка 1/10" awaited below. Options in `more`
        // follow the common ones.
        return QStringList{"--port",    stand.path(), "--type",       "Бета-3",
                           "--program", "Поверка",    "--places",     "1,2,3",
                           "--db",      db,           "--time-scale", QString::number(kScale)} +
               more;
    }
    static QJsonArray Verdicts(const QString& path) {
        QFile f(path);
        // A file that cannot be opened gives an empty array, and so does text that is not JSON, so
        // callers check the size before looking at entries.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(f.readAll()).object()[QStringLiteral("verdicts")].toArray();
    }
};

// Interrupts the run with SIGINT once the first of ten points is reported, then compares the
// console summary with the JSON file. One measured error point is enough for an error verdict on
// each place, while the three later kinds of check never started.
TEST_F(RunnerVerdict, StoppedTestReportsWhatNeverRanAsNotPerformed) {
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    const QString json = dir.filePath(QStringLiteral("stopped.json"));
    QProcess p;
    p.setWorkingDirectory(dir.path());
    // Started directly because RunnerProcess::Run returns only after the program has ended, and
    // here a signal has to reach it while it is still measuring.
    p.start(QStringLiteral(RUNNER_EXE), Full(stand, {"--json", json}));
    ASSERT_TRUE(p.waitForStarted(5000));
    QString out;
    // Without a terminal a point's line is printed as it is left: the first point is measured.
    ASSERT_TRUE(WaitUntil([&] {
        // Each read removes what has arrived so far, so the pieces are joined and the whole text
        // is searched.
        out += QString::fromUtf8(p.readAllStandardOutput());
        return out.contains(QStringLiteral("точка 1/10"));
    })) << out.toStdString();
    ::kill(pid_t(p.processId()), SIGINT);
    ASSERT_TRUE(p.waitForFinished(30000));
    // The summary is printed after the signal, so the remaining output is collected once the
    // process has ended.
    out += QString::fromUtf8(p.readAllStandardOutput());
    // A stopped test has its own exit status, 5, distinct from the 0 of a completed one.
    EXPECT_EQ(p.exitCode(), 5) << out.toStdString();

    for (int place = 1; place <= 3; ++place)
        EXPECT_TRUE(out.contains(QStringLiteral("Место %1: погрешность Годен; чувствительность "
                                                "Не проводился; самоход Не проводился; счетное "
                                                "устройство Не проводился; итог: нет\n")
                                     .arg(place)))
            << out.toStdString();
    EXPECT_FALSE(out.contains(QStringLiteral("Не годен"))) << out.toStdString();

    const QJsonArray verdicts = Verdicts(json);
    // Without this check an empty array would pass, because the loop below would have nothing to
    // compare.
    ASSERT_EQ(verdicts.size(), 3);
    for (const QJsonValue& value : verdicts) {
        const QJsonObject v = value.toObject();
        EXPECT_EQ(v[QStringLiteral("errors")].toString(), QStringLiteral("Годен"));
        EXPECT_EQ(v[QStringLiteral("sensitivity")].toString(), kNotPerformed);
        EXPECT_EQ(v[QStringLiteral("creep")].toString(), kNotPerformed);
        EXPECT_EQ(v[QStringLiteral("countingDevice")].toString(), kNotPerformed);
        EXPECT_FALSE(v.contains(QStringLiteral("countingDeviceError")));
        // The console prints "нет" for a missing overall verdict, but the JSON gives no text;
        // toString() also returns an empty string for an absent or null value.
        EXPECT_EQ(v[QStringLiteral("total")].toString(), QString());
    }
}

// No terminal and no readings options: nobody read the registers, so the counting device is not
// judged, in the summary, the JSON, the archive and the protocol alike; the rest keeps its
// verdicts.
TEST_F(RunnerVerdict, CountingDeviceWithoutReadingsIsNotJudged) {
    // The run names the template just as protocol.html, so a copy is placed in Report under the
    // working directory. The directory comes first because QFile::copy does not create it.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Report")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(PROVIXM_REPORT_DIR "/protocol.html"),
                            dir.filePath(QStringLiteral("Report/protocol.html"))));
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    const QString json = dir.filePath(QStringLiteral("full.json"));
    const QString pdf = dir.filePath(QStringLiteral("protocol.pdf"));
    const RunnerProcess r = RunnerProcess::Run(
        dir.path(), Full(stand, {"--json", json, "--numbers", "N1,N2,N3", "--archive", "--protocol",
                                 "protocol.html", "--pdf", pdf}));
    // A counting device left unjudged does not make the run fail: the status is still 0.
    ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("счетное устройство не оценивается")));
    for (int place = 1; place <= 3; ++place)
        EXPECT_TRUE(r.out.contains(QStringLiteral("Место %1: погрешность Годен; чувствительность "
                                                  "Есть; самоход Нет; счетное устройство Не "
                                                  "проводился; итог: нет\n")
                                       .arg(place)))
            << r.out.toStdString();
    EXPECT_FALSE(r.out.contains(QStringLiteral("Не годен"))) << r.out.toStdString();

    const QJsonArray verdicts = Verdicts(json);
    ASSERT_EQ(verdicts.size(), 3);
    for (const QJsonValue& value : verdicts) {
        EXPECT_EQ(value.toObject()[QStringLiteral("countingDevice")].toString(), kNotPerformed);
        EXPECT_EQ(value.toObject()[QStringLiteral("total")].toString(), QString());
    }

    const QString connection = QStringLiteral("verdict-reader");
    {
        // Qt requires queries and database handles to be gone before their connection is removed,
        // so this scope ends ahead of Close.
        QString error;
        ASSERT_TRUE(data::DbConnection::Open(db, connection, &error)) << error.toStdString();
        QSqlQuery q(QSqlDatabase::database(connection));
        ASSERT_TRUE(q.exec("select PSchDev, PSchDevS, PTotal, PSensitivity from TPositionCH"));
        int rows = 0;
        for (; q.next(); ++rows) {
            EXPECT_EQ(q.value(0).toInt(), 0);
            EXPECT_EQ(q.value(1).toString(), kNotPerformed);
            // Tested with isNull() because toInt() would turn NULL into 0 as well, hiding the
            // difference between no verdict and a stored zero.
            EXPECT_TRUE(q.value(2).isNull());
            EXPECT_EQ(q.value(3).toInt(), 1);
        }
        // Proves the loop saw one row per place; an empty result would otherwise pass unnoticed.
        EXPECT_EQ(rows, 3);
    }
    data::DbConnection::Close(connection);

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(60000));
    // Line breaks and runs of spaces from the page layout become single spaces, so a phrase
    // wrapped in a table cell is still found.
    const QString protocol = QString::fromUtf8(text.readAllStandardOutput()).simplified();
    // One occurrence for each of the three places, all from the counting device, since sensitivity
    // and creep were carried out.
    EXPECT_EQ(protocol.count(kNotPerformed), 3) << protocol.toStdString();
    EXPECT_FALSE(protocol.contains(QStringLiteral("Годен"))) << protocol.toStdString();
}

} // namespace
} // namespace provixm::runner::test
