#include "core/labarchive/labarchiveservice.h"
#include "core/outbox/laboutbox.h"
#include "labfixture.h"

#include <QFile>
#include <QSignalSpy>
#include <memory>

namespace provixm::labarchive::test {

namespace {

constexpr int kWaitMs = 60000;

// Waits until a round of `service` leaves nothing queued; the last round's result.
ForwardResult WaitUntilForwarded(LabArchiveService& service, QSignalSpy& spy) {
    for (;;) {
        for (const QList<QVariant>& args : spy)
            if (const auto r = args.at(0).value<ForwardResult>();
                r.queued == 0 && r.error.isEmpty())
                return r;
        if (!spy.wait(kWaitMs))
            return service.LastResult();
    }
}

} // namespace

using LabForwarding = LabArchiveTest;

// Both stands' workers send at once; the same local keys from two stands are two tests each.
TEST_F(LabForwarding, TwoStandsForwardingAtOnceArriveOnceEach) {
    const QString first = MakeStand(QStringLiteral("stand-north"), 6);
    const QString second = MakeStand(QStringLiteral("stand-south"), 6);
    // Entries that do not know where their rows start are read by their links instead.
    ASSERT_TRUE(
        LocalExec(first, "UPDATE TLabOutbox SET PPositionsAfter = NULL, PResultsAfter = NULL"));
    LabArchiveService a(first, server, 60000);
    LabArchiveService b(second, server, 60000);
    QSignalSpy spyA(&a, &LabArchiveService::forwarded);
    QSignalSpy spyB(&b, &LabArchiveService::forwarded);
    a.Start();
    b.Start();
    const ForwardResult ra = WaitUntilForwarded(a, spyA);
    const ForwardResult rb = WaitUntilForwarded(b, spyB);
    EXPECT_EQ(ra.queued, 0) << ra.error.toStdString();
    EXPECT_EQ(rb.queued, 0) << rb.error.toStdString();

    for (const char* stand : {"stand-north", "stand-south"}) {
        SCOPED_TRACE(stand);
        const QString where = QStringLiteral("\"PStand\" = '%1'").arg(QLatin1String(stand));
        EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TMeasure\" WHERE " + where).toInt(), 6);
        EXPECT_EQ(
            ServerScalar("SELECT count(DISTINCT \"PLocalIndex\") FROM \"TMeasure\" WHERE " + where)
                .toInt(),
            6);
        // Every result hangs under a place and a test of its own stand.
        EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TResult\" r JOIN \"TPositionCH\" p ON "
                               "r.\"PSecIndex\" = p.\"PIndex\" JOIN \"TMeasure\" m ON "
                               "p.\"PSecIndex\" = m.\"PIndex\" WHERE r.\"PStand\" = p.\"PStand\" "
                               "AND p.\"PStand\" = m.\"PStand\" AND m." +
                               where)
                      .toInt(),
                  6 * 3 * 10);
        // The meter type is copied by value with each test.
        EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TMeasure\" m JOIN \"TTip\" t ON "
                               "m.\"PPointerTip\" = t.\"PIndex\" WHERE t.\"PLocalIndex\" = 1 AND "
                               "t.\"PTip\" IS NOT NULL AND m." +
                               where)
                      .toInt(),
                  6);
    }
    for (const QString& file : {first, second})
        EXPECT_EQ(LocalScalar(file, "SELECT count(*) FROM TLabOutbox WHERE PState = 1").toInt(), 6);
}

// What arrives is what the stand archived, column by column.
TEST_F(LabForwarding, ValuesArriveAsArchived) {
    const QString file = MakeStand(QStringLiteral("stand-values"), 1, 2, 2);
    const ForwardResult r = ForwardOnce(file, server);
    ASSERT_EQ(r.sent, 1) << r.error.toStdString();
    EXPECT_EQ(ServerScalar("SELECT to_char(\"PDate\", 'YYYY-MM-DD HH24:MI:SS') FROM \"TMeasure\"")
                  .toString(),
              "2026-03-14 10:30:05");
    EXPECT_EQ(ServerScalar("SELECT string_agg(\"PNumber\" || ':' || \"PTotal\" || ':' || "
                           "\"PSchDevS\", ',' ORDER BY \"PPositionCh\") FROM \"TPositionCH\"")
                  .toString(),
              "M1-1:1:Не проводился,M1-2:2:Не проводился");
    EXPECT_EQ(ServerScalar("SELECT string_agg(\"PKM\" || '/' || \"PMeasure\" || '/' || "
                           "\"PPhaseUB\" || '/' || \"PPhaseIB\", ',' ORDER BY r.\"PIndex\") FROM "
                           "\"TResult\" r JOIN \"TPositionCH\" p ON r.\"PSecIndex\" = p.\"PIndex\" "
                           "WHERE p.\"PPositionCh\" = 2")
                  .toString(),
              "1/-0.59/true/false,0.5 L/-0.58/false/false");
}

// The server goes down after the third test of a batch and comes back: the rest stays queued,
// the next round sends it, and every test is there once.
TEST_F(LabForwarding, ServerStoppedMidBatchEverythingArrivesOnce) {
    const QString file = MakeStand(QStringLiteral("stand-restart"), 8, 3, 5);
    int sentBeforeStop = 0;
    const ForwardResult cut = ForwardOnce(file, server, [&](qint64) {
        if (++sentBeforeStop == 3) {
            ASSERT_TRUE(ServerControl(QStringLiteral("stop")));
        }
    });
    EXPECT_EQ(cut.sent, 3);
    EXPECT_EQ(cut.queued, 5);
    EXPECT_FALSE(cut.error.isEmpty());
    EXPECT_EQ(LocalScalar(file, "SELECT count(*) FROM TLabOutbox WHERE PState = 0").toInt(), 5);
    EXPECT_EQ(LocalScalar(file, "SELECT PReason IS NOT NULL FROM TLabOutbox WHERE PState = 0 "
                                "ORDER BY PIndex LIMIT 1")
                  .toInt(),
              1);

    // While it is down a round loses nothing.
    const ForwardResult down = ForwardOnce(file, server);
    EXPECT_EQ(down.sent, 0);
    EXPECT_EQ(down.queued, 5);
    EXPECT_FALSE(down.error.isEmpty());

    ASSERT_TRUE(ServerControl(QStringLiteral("start")));
    const ForwardResult rest = ForwardOnce(file, server);
    EXPECT_EQ(rest.sent, 5) << rest.error.toStdString();
    EXPECT_EQ(rest.queued, 0);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TMeasure\"").toInt(), 8);
    EXPECT_EQ(ServerScalar("SELECT count(DISTINCT \"PLocalIndex\") FROM \"TMeasure\"").toInt(), 8);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TResult\"").toInt(), 8 * 3 * 5);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TTip\"").toInt(), 8);
}

// The server committed but the stand never learnt it (its acknowledgement was lost): the repeat
// finds the tests there and only marks them sent.
TEST_F(LabForwarding, RepeatAfterLostAcknowledgementAddsNothing) {
    const QString file = MakeStand(QStringLiteral("stand-repeat"), 3, 3, 4);
    ASSERT_EQ(ForwardOnce(file, server).sent, 3);
    ASSERT_TRUE(LocalExec(file, "UPDATE TLabOutbox SET PState = 0, PSent = NULL"));

    const ForwardResult again = ForwardOnce(file, server);
    EXPECT_EQ(again.sent, 3);
    EXPECT_EQ(again.queued, 0);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TMeasure\"").toInt(), 3);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TPositionCH\"").toInt(), 9);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TResult\"").toInt(), 36);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TTip\"").toInt(), 3);
    EXPECT_EQ(LocalScalar(file, "SELECT count(*) FROM TLabOutbox WHERE PState = 1").toInt(), 3);
}

// A test whose meter number is too long for the server's column is refused as a whole, its
// reason kept in the queue; the tests around it still go, and the refused one is not retried.
TEST_F(LabForwarding, TooLongValueRefusedWithReasonOthersSent) {
    const QString file = MakeStand(QStringLiteral("stand-long"), 3, 3, 4);
    ASSERT_TRUE(LocalExec(file, "UPDATE TPositionCH SET PNumber = '12345678901234567890' "
                                "WHERE PSecIndex = 2 AND PPositionCh = 3"));
    const ForwardResult r = ForwardOnce(file, server);
    EXPECT_EQ(r.sent, 2);
    EXPECT_EQ(r.failed, 1);
    EXPECT_EQ(r.queued, 0);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(LocalScalar(file, "SELECT PState FROM TLabOutbox WHERE PMeasure = 2").toInt(),
              int(OutboxState::Failed));
    EXPECT_TRUE(LocalScalar(file, "SELECT PReason FROM TLabOutbox WHERE PMeasure = 2")
                    .toString()
                    .contains("value too long for type character varying(15)"));
    EXPECT_EQ(ServerScalar("SELECT string_agg(\"PLocalIndex\"::text, ',' ORDER BY "
                           "\"PLocalIndex\") FROM \"TMeasure\"")
                  .toString(),
              "1,3");
    // Nothing of the refused test stayed on the server.
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TPositionCH\"").toInt(), 6);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TTip\"").toInt(), 2);

    const ForwardResult again = ForwardOnce(file, server);
    EXPECT_EQ(again.sent + again.failed + again.queued, 0);
}

// A wrong password in the password file: the round says the login was refused, without the
// password, and the queue is untouched; with the right file everything goes.
TEST_F(LabForwarding, WrongPasswordReportedClearlyNothingLost) {
    const QString file = MakeStand(QStringLiteral("stand-login"), 2, 3, 3);
    const QString secret = QStringLiteral("not-the-password-4711");
    const QString passFile = dir.filePath("wrong.pgpass");
    {
        QFile f(passFile);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("*:*:*:*:%1\n").arg(secret).toUtf8());
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    }
    ServerAddress wrong = server;
    wrong.passFile = passFile;
    {
        LabArchiveService service(file, wrong, 60000);
        QSignalSpy spy(&service, &LabArchiveService::forwarded);
        service.Start();
        ASSERT_TRUE(spy.wait(kWaitMs));
        const ForwardResult r = spy.at(0).at(0).value<ForwardResult>();
        EXPECT_TRUE(r.error.contains("password authentication failed")) << r.error.toStdString();
        EXPECT_FALSE(r.error.contains(secret));
        EXPECT_EQ(r.queued, 2);
    }
    EXPECT_EQ(LocalScalar(file, "SELECT count(*) FROM TLabOutbox WHERE PState = 0").toInt(), 2);

    LabArchiveService service(file, server, 60000);
    QSignalSpy spy(&service, &LabArchiveService::forwarded);
    service.Start();
    EXPECT_EQ(WaitUntilForwarded(service, spy).queued, 0);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TMeasure\"").toInt(), 2);
}

// A save made while the worker runs is sent by the next round asked for.
TEST_F(LabForwarding, SaveWhileRunningIsSentOnRequest) {
    const QString file = MakeStand(QStringLiteral("stand-live"), 1, 3, 3);
    LabArchiveService service(file, server, 60000);
    QSignalSpy spy(&service, &LabArchiveService::forwarded);
    service.Start();
    ASSERT_EQ(WaitUntilForwarded(service, spy).queued, 0);
    ASSERT_EQ(ServerScalar("SELECT count(*) FROM \"TMeasure\"").toInt(), 1);

    ASSERT_TRUE(ArchiveMore(file, 2, 3, 3));
    spy.clear();
    service.ForwardNow();
    EXPECT_EQ(WaitUntilForwarded(service, spy).queued, 0);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TMeasure\"").toInt(), 3);
}

// The worker keeps its connection between rounds; after a server restart the first round asked
// for opens a new one and sends, without waiting for the next tick.
TEST_F(LabForwarding, WorkerReconnectsAfterServerRestart) {
    const QString file = MakeStand(QStringLiteral("stand-reconnect"), 1, 3, 3);
    LabArchiveService service(file, server, 3600 * 1000);
    QSignalSpy spy(&service, &LabArchiveService::forwarded);
    service.Start();
    ASSERT_EQ(WaitUntilForwarded(service, spy).queued, 0);

    ASSERT_TRUE(ServerControl(QStringLiteral("stop")));
    ASSERT_TRUE(ServerControl(QStringLiteral("start")));
    ASSERT_TRUE(ArchiveMore(file, 2, 3, 3));
    spy.clear();
    service.ForwardNow();
    ASSERT_TRUE(spy.wait(kWaitMs));
    const ForwardResult r = spy.at(0).at(0).value<ForwardResult>();
    EXPECT_EQ(r.sent, 2) << r.error.toStdString();
    EXPECT_EQ(r.queued, 0);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TMeasure\"").toInt(), 3);
}

} // namespace provixm::labarchive::test
