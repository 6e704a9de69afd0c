// A verification is refused while a reference standard in use is past its calibration: the
// runner says which one and when it expired, and the stand runs nothing.
#include "runnerprocess.h"
#include "standrunfixture.h"

#include "core/data/dbconnection.h"
#include "core/data/referencestandards.h"
#include "core/data/settingsaccessor.h"
#include "core/execution/referencecheck.h"

#include <QDate>
#include <QProcess>
#include <QSqlQuery>
#include <cmath>

namespace provixm::runner::test {
namespace {

// Checks that the runner looks at the calibration date of the reference standard in use before it
// starts a verification. A test first writes a standard into the fixture's database, then runs the
// short program on that same database, and afterwards reads the archive tables and the text of the
// printed protocol. Refused runs are also checked on the simulator, whose voltage must still be 0.
// The laboratory's setting and the command line option are varied separately, because a start with
// an expired standard needs both.
class RunnerReference : public testsupport::StandRunFixture {
protected:
    // A reference meter, valid until `validUntil`, in use from now on.
    void UseMeterValidUntil(const QString& serial, const QDate& validUntil,
                            double accuracyClass = 0.05) {
        // Returns void because the ASSERT macros leave a function without a value. The connection
        // name can be used again by a second call because it is closed at the end of each one.
        const QString connection = QStringLiteral("reference-writer");
        QString error;
        ASSERT_TRUE(data::DbConnection::Open(db, connection, &error)) << error.toStdString();
        {
            // The inner block ends the life of the database handle before the connection is
            // closed; Qt wants no handle or query left on a connection when it is removed.
            QSqlDatabase d = QSqlDatabase::database(connection);
            data::ReferenceStandard s;
            s.Name = QStringLiteral("Счетчик образцовый");
            s.Kind = QStringLiteral("meter");
            s.Type = QStringLiteral("ЦЭ7008");
            s.Serial = serial;
            s.AccuracyClass = accuracyClass;
            s.Certificate = QStringLiteral("С-17");
            // The calibration date follows from the expiry, one year earlier, so a caller sets
            // only the date that matters to the check. A standard valid until today was thus
            // calibrated a year ago today.
            s.CalibratedOn = validUntil.addYears(-1);
            s.ValidUntil = validUntil;
            ASSERT_TRUE(data::ReferenceStandards::Add(d, s, &error)) << error.toStdString();
            ASSERT_TRUE(
                data::ReferenceStandards::Use(d, s.Serial, QDateTime::currentDateTimeUtc(), &error))
                << error.toStdString();
        }
        data::DbConnection::Close(connection);
    }
    RunnerProcess RunShort(const testsupport::SimulatorProcess& stand, const QStringList& more = {},
                           const QString& configHome = {}) {
        // --db names the file that UseMeterValidUntil writes to, so the runner sees the standard
        // just put in use. Without a configHome an empty string is passed on, and no test setting
        // is involved.
        return RunnerProcess::Run(dir.path(),
                                  QStringList{"--port", stand.path(), "--type", "Альфа-1",
                                              "--program", "Короткая", "--places", "1", "--db", db,
                                              "--time-scale", QString::number(kScale)} +
                                      more,
                                  configHome);
    }
    // The user's settings of a runner started with XDG_CONFIG_HOME at the returned folder: the
    // laboratory lets an expired standard be a question.
    QString ConfigAskingOnExpiry() {
        // The folder lies inside the test's own directory, so the user's real settings are not
        // touched. The setting takes effect only for a run that gets the returned path.
        const QString home = dir.filePath(QStringLiteral("config"));
        data::SettingsAccessor(home + QStringLiteral("/ProvixM v2.0.conf"))
            .WriteBool(QStringLiteral("laboratory"), QStringLiteral("ReferenceExpiredAsk"), true);
        return home;
    }
};

TEST_F(RunnerReference, ExpiredReferenceRefusesTheStartAndAValidOneRuns) {
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    // Yesterday is the latest expiry that must be refused. Further down a standard valid until
    // today must pass, so the two runs together fix the boundary: the last day still counts as
    // valid.
    const QDate yesterday = QDate::currentDate().addDays(-1);
    UseMeterValidUntil(QStringLiteral("0451"), yesterday);
    const RunnerProcess refused = RunShort(stand);
    EXPECT_EQ(refused.status, 4) << refused.err.toStdString();
    const QString text = QStringLiteral("Срок поверки эталона Счетчик образцовый № 0451 истек ") +
                         yesterday.toString(QStringLiteral("dd.MM.yyyy"));
    // The two streams are joined because the test asks for the message itself and not for the
    // stream it is printed on.
    EXPECT_TRUE((refused.out + refused.err).contains(text))
        << refused.out.toStdString() << refused.err.toStdString();
    EXPECT_EQ(stand.state()["voltage"].toDouble(), 0);

    // Its successor, calibrated and in use from now on, lets the test run; the archive keeps it
    // by value and the protocol names it.
    UseMeterValidUntil(QStringLiteral("0452"), QDate::currentDate(), 0.2);
    const QString pdf = dir.filePath(QStringLiteral("protocol.pdf"));
    const RunnerProcess valid =
        RunShort(stand, {"--archive", "--numbers", "A-1", "--protocol",
                         QStringLiteral(PROVIXM_REPORT_DIR "/protocol.html"), "--pdf", pdf});
    ASSERT_EQ(valid.status, 0) << valid.err.toStdString();
    const QString connection = QStringLiteral("reference-reader");
    QString error;
    ASSERT_TRUE(data::DbConnection::OpenReadOnly(db, connection, &error));
    {
        QSqlQuery q(QSqlDatabase::database(connection));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT PSerial, PCertificate FROM TMeasureReference")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("0452"));
        EXPECT_EQ(q.value(1).toString(), QStringLiteral("С-17"));
        // Exactly one row: 0451 was put in use earlier, but its successor replaced it and the
        // archive must not list both.
        EXPECT_FALSE(q.next());
        // Its class is the reference meter's part of every point's budget: 0.2/√3 at PF 1.
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT MAX(u.PUReference) FROM TResultUncertainty u "
                                          "JOIN TResult r ON r.PIndex = u.PResult WHERE r.PKM = "
                                          "'1'")));
        ASSERT_TRUE(q.next());
        EXPECT_NEAR(q.value(0).toDouble(), 0.2 / std::sqrt(3.0), 1e-9);
    }
    data::DbConnection::Close(connection);
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    pdftotext.waitForFinished(60000);
    // "-" sends the text to standard output. simplified() turns line breaks and runs of spaces
    // into single spaces, so a sentence the page layout has wrapped is still found in one piece.
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    EXPECT_TRUE(printed.contains(QStringLiteral("Эталон: ЦЭ7008 № 0452, свидетельство № С-17 до ") +
                                 QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))))
        << printed.toStdString();
}

// The laboratory lets the operator decide: nobody at the terminal and no option refuses the start;
// --accept-expired-reference goes on, and the archive and the protocol say who decided and when.
TEST_F(RunnerReference, ExpiredReferenceGoesOnOnlyWithTheExplicitOption) {
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    const QDate expired = QDate::currentDate().addDays(-5);
    UseMeterValidUntil(QStringLiteral("0451"), expired);
    // The plain refusal starts with the same words, so the comparison needs the whole text up to
    // the closing question to tell being asked from being refused.
    const QString question =
        QStringLiteral("Срок поверки эталона Счетчик образцовый № 0451 истек ") +
        expired.toString(QStringLiteral("dd.MM.yyyy")) +
        QStringLiteral(". Продолжить поверку с этим эталоном?");
    // The option alone does not lift the refusal the laboratory has not lifted.
    const RunnerProcess refused = RunShort(stand, {"--accept-expired-reference"});
    EXPECT_EQ(refused.status, 4) << refused.err.toStdString();
    EXPECT_FALSE((refused.out + refused.err).contains(question));

    const QString config = ConfigAskingOnExpiry();
    // "--answer yes" answers the other questions, not this one.
    const RunnerProcess unanswered = RunShort(stand, {"--answer", "yes"}, config);
    EXPECT_EQ(unanswered.status, 4) << unanswered.err.toStdString();
    // The question is printed together with the answer "нет" and the name of the option that would
    // change it, so a run with nobody at the terminal still leaves the reason in its output.
    EXPECT_TRUE((unanswered.out + unanswered.err)
                    .contains(question + QStringLiteral(" — нет (без --accept-expired-reference "
                                                        "поверка не начинается)")))
        << unanswered.out.toStdString() << unanswered.err.toStdString();
    EXPECT_EQ(stand.state()["voltage"].toDouble(), 0);

    const QString pdf = dir.filePath(QStringLiteral("protocol.pdf"));
    // One second earlier than now, because a moment stored in whole seconds can lie before the
    // real one: a decision at 12:00:00.7 stored as 12:00:00 would otherwise seem older than a
    // start at 12:00:00.5.
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const RunnerProcess accepted =
        RunShort(stand,
                 {"--accept-expired-reference", "--archive", "--numbers", "A-1", "--protocol",
                  QStringLiteral(PROVIXM_REPORT_DIR "/protocol.html"), "--pdf", pdf},
                 config);
    ASSERT_EQ(accepted.status, 0) << accepted.err.toStdString();
    EXPECT_TRUE(accepted.out.contains(question + QStringLiteral(" — да")))
        << accepted.out.toStdString();
    const QString connection = QStringLiteral("reference-decision-reader");
    QString error;
    ASSERT_TRUE(data::DbConnection::OpenReadOnly(db, connection, &error));
    // Declared outside the block because both values are needed after the connection is closed,
    // first for the checks and then to build the expected protocol line.
    QString by;
    QDateTime at;
    {
        QSqlQuery q(QSqlDatabase::database(connection));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT PSerial, PExpiredAcceptedBy, "
                                          "PExpiredAcceptedAt FROM TMeasureReference")));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("0451"));
        by = q.value(1).toString();
        at = QDateTime::fromString(q.value(2).toString(), Qt::ISODate);
        EXPECT_FALSE(q.next());
    }
    data::DbConnection::Close(connection);
    // The runner is a child of this test and runs under the same account, so the name found here
    // must equal the one it stored.
    EXPECT_EQ(by, execution::ReferenceCheck::accountName());
    EXPECT_GE(at, before);
    EXPECT_LE(at, QDateTime::currentDateTimeUtc());
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    pdftotext.waitForFinished(60000);
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    // The expected sentence is built from the archived name and time, so the protocol must agree
    // with the archive. The time is converted to local and cut to minutes, as it is printed.
    EXPECT_TRUE(printed.contains(
        QStringLiteral("Эталон: ЦЭ7008 № 0451, свидетельство № С-17 до %1. Срок поверки истек; "
                       "испытание продолжено по решению %2 %3")
            .arg(expired.toString(QStringLiteral("dd.MM.yyyy")), by,
                 at.toLocalTime().toString(QStringLiteral("dd.MM.yyyy HH:mm")))))
        << printed.toStdString();
}

} // namespace
} // namespace provixm::runner::test
