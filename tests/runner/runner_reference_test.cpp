// A verification is refused while a reference standard in use is past its calibration: the
// runner says which one and when it expired, and the stand runs nothing.
#include "e2efixture.h"
#include "runnerprocess.h"

#include "data/dbconnection.h"
#include "data/referencestandards.h"

#include <QDate>
#include <QProcess>
#include <QSqlQuery>
#include <cmath>

namespace provixm::runner::test {
namespace {

class RunnerReference : public E2eTest {
protected:
    // A reference meter, valid until `validUntil`, in use from now on.
    void UseMeterValidUntil(const QString& serial, const QDate& validUntil,
                            double accuracyClass = 0.05) {
        const QString connection = QStringLiteral("reference-writer");
        QString error;
        ASSERT_TRUE(data::DbConnection::Open(db, connection, &error)) << error.toStdString();
        {
            QSqlDatabase d = QSqlDatabase::database(connection);
            data::ReferenceStandard s;
            s.Name = QStringLiteral("Счетчик образцовый");
            s.Kind = QStringLiteral("meter");
            s.Type = QStringLiteral("ЦЭ7008");
            s.Serial = serial;
            s.AccuracyClass = accuracyClass;
            s.Certificate = QStringLiteral("С-17");
            s.CalibratedOn = validUntil.addYears(-1);
            s.ValidUntil = validUntil;
            ASSERT_TRUE(data::ReferenceStandards::Add(d, s, &error)) << error.toStdString();
            ASSERT_TRUE(
                data::ReferenceStandards::Use(d, s.Serial, QDateTime::currentDateTimeUtc(), &error))
                << error.toStdString();
        }
        data::DbConnection::Close(connection);
    }
    RunnerProcess RunShort(const testsupport::SimulatorProcess& stand,
                           const QStringList& more = {}) {
        return RunnerProcess::Run(dir.path(),
                                  QStringList{"--port", stand.path(), "--type", "Альфа-1",
                                              "--program", "Короткая", "--places", "1", "--db", db,
                                              "--time-scale", QString::number(kScale)} +
                                      more);
    }
};

TEST_F(RunnerReference, ExpiredReferenceRefusesTheStartAndAValidOneRuns) {
    testsupport::SimulatorProcess stand({"--time-scale", QString::number(kScale)});
    ASSERT_TRUE(stand.ok());
    const QDate yesterday = QDate::currentDate().addDays(-1);
    UseMeterValidUntil(QStringLiteral("0451"), yesterday);
    const RunnerProcess refused = RunShort(stand);
    EXPECT_EQ(refused.status, 4) << refused.err.toStdString();
    const QString text = QStringLiteral("Срок поверки эталона Счетчик образцовый № 0451 истек ") +
                         yesterday.toString(QStringLiteral("dd.MM.yyyy"));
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
    const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput()).simplified();
    EXPECT_TRUE(printed.contains(QStringLiteral("Эталон: ЦЭ7008 № 0452, свидетельство № С-17 до ") +
                                 QDate::currentDate().toString(QStringLiteral("dd.MM.yyyy"))))
        << printed.toStdString();
}

} // namespace
} // namespace provixm::runner::test
