// A verification is refused while a reference standard in use is past its calibration: the
// runner says which one and when it expired, and the stand runs nothing.
#include "e2efixture.h"
#include "runnerprocess.h"

#include "data/dbconnection.h"
#include "data/referencestandards.h"

#include <QDate>

namespace provixm::runner::test {
namespace {

class RunnerReference : public E2eTest {
protected:
    // A reference meter, valid until `validUntil`, in use from now on.
    void UseMeterValidUntil(const QString& serial, const QDate& validUntil) {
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
            s.AccuracyClass = 0.05;
            s.Certificate = QStringLiteral("С-17");
            s.CalibratedOn = validUntil.addYears(-1);
            s.ValidUntil = validUntil;
            ASSERT_TRUE(data::ReferenceStandards::Add(d, s, &error)) << error.toStdString();
            ASSERT_TRUE(data::ReferenceStandards::Use(d, s.Serial, QDateTime::currentDateTimeUtc(),
                                                      &error))
                << error.toStdString();
        }
        data::DbConnection::Close(connection);
    }
    RunnerProcess RunShort(const testsupport::SimulatorProcess& stand) {
        return RunnerProcess::Run(dir.path(), {"--port", stand.path(), "--type", "Альфа-1",
                                               "--program", "Короткая", "--places", "1", "--db",
                                               db, "--time-scale", QString::number(kScale)});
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

    // Its successor, calibrated and in use from now on, lets the test run.
    UseMeterValidUntil(QStringLiteral("0452"), QDate::currentDate());
    const RunnerProcess valid = RunShort(stand);
    EXPECT_EQ(valid.status, 0) << valid.err.toStdString();
}

} // namespace
} // namespace provixm::runner::test
