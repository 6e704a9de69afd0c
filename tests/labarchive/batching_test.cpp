#include "core/outbox/laboutbox.h"
#include "labfixture.h"

#include <QSqlQuery>
#include <QThread>
#include <thread>

namespace provixm::labarchive::test {

namespace {

// The local keys of the server's tests in the order the server stored them, and in key order.
const char* const kArrivalOrder =
    "SELECT string_agg(\"PLocalIndex\"::text, ',' ORDER BY \"PIndex\") = string_agg("
    "\"PLocalIndex\"::text, ',' ORDER BY \"PLocalIndex\") FROM \"TMeasure\"";
// Tests stored per server transaction: rows of one transaction share its id.
const char* const kLargestTransaction =
    "SELECT max(n) FROM (SELECT count(*) AS n FROM \"TMeasure\" GROUP BY xmin::text) t";
const char* const kTransactions = "SELECT count(DISTINCT xmin::text) FROM \"TMeasure\"";

} // namespace

using LabBatching = LabArchiveTest;

// A long queue goes in few server transactions of at most MaxBatchTests tests, in queue order;
// requeued tests already there are only marked sent among new ones in the same batches.
TEST_F(LabBatching, LongQueueGoesInBoundedBatchesInOrderOncePerTest) {
    const QString file = MakeStand(QStringLiteral("stand-batch"), 120, 3, 4);
    std::vector<qint64> acknowledged;
    const ForwardResult r =
        ForwardOnce(file, server, [&](qint64 measure) { acknowledged.push_back(measure); });
    EXPECT_EQ(r.sent, 120) << r.error.toStdString();
    EXPECT_EQ(r.queued, 0);
    EXPECT_TRUE(std::is_sorted(acknowledged.begin(), acknowledged.end()));
    EXPECT_TRUE(ServerScalar(kArrivalOrder).toBool());
    EXPECT_LE(ServerScalar(kLargestTransaction).toInt(), LabForwarder::MaxBatchTests);
    EXPECT_GT(ServerScalar(kLargestTransaction).toInt(), 1);
    EXPECT_LT(ServerScalar(kTransactions).toInt(), 120 / 4);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TResult\"").toInt(), 120 * 3 * 4);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TTip\"").toInt(), 120);

    // Some acknowledgements lost, new tests archived since: one round sends the new ones and
    // only marks the others.
    ASSERT_TRUE(LocalExec(file, "UPDATE TLabOutbox SET PState = 0 WHERE PMeasure % 3 = 0"));
    ASSERT_TRUE(ArchiveMore(file, 30, 3, 4));
    const ForwardResult again = ForwardOnce(file, server);
    EXPECT_EQ(again.sent, 40 + 30) << again.error.toStdString();
    EXPECT_EQ(again.queued, 0);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TMeasure\"").toInt(), 150);
    EXPECT_EQ(ServerScalar("SELECT count(DISTINCT \"PLocalIndex\") FROM \"TMeasure\"").toInt(),
              150);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TPositionCH\"").toInt(), 150 * 3);
    EXPECT_TRUE(ServerScalar(kArrivalOrder).toBool());
}

// Two refused tests inside batches: those batches go again one test per transaction, the
// refused tests are kept failed with the server's reason and every other test arrives, in order.
TEST_F(LabBatching, RefusedTestsInBatchesAreFoundOneByOneOthersSent) {
    const QString file = MakeStand(QStringLiteral("stand-fallback"), 40, 3, 4);
    ASSERT_TRUE(LocalExec(file, "UPDATE TPositionCH SET PNumber = '12345678901234567890' "
                                "WHERE PSecIndex IN (10, 25) AND PPositionCh = 2"));
    const ForwardResult r = ForwardOnce(file, server);
    EXPECT_EQ(r.sent, 38) << r.error.toStdString();
    EXPECT_EQ(r.failed, 2);
    EXPECT_EQ(r.queued, 0);
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(LocalScalar(file, "SELECT group_concat(PMeasure) FROM TLabOutbox WHERE PState = 2")
                  .toString(),
              "10,25");
    EXPECT_EQ(LocalScalar(file, "SELECT count(*) FROM TLabOutbox WHERE PState = 2 AND PReason "
                                "LIKE '%value too long for type character varying(15)%'")
                  .toInt(),
              2);
    EXPECT_EQ(
        ServerScalar("SELECT count(*) FROM \"TMeasure\" WHERE \"PLocalIndex\" IN (10, 25)").toInt(),
        0);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TMeasure\"").toInt(), 38);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TPositionCH\"").toInt(), 38 * 3);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TTip\"").toInt(), 38);
    EXPECT_TRUE(ServerScalar(kArrivalOrder).toBool());
    // The tests around a refused one went in transactions of their own.
    EXPECT_EQ(ServerScalar("SELECT count(DISTINCT xmin::text) FROM \"TMeasure\" WHERE "
                           "\"PLocalIndex\" IN (9, 11, 24, 26)")
                  .toInt(),
              4);

    // Mended and queued again, they follow.
    ASSERT_TRUE(
        LocalExec(file, "UPDATE TPositionCH SET PNumber = 'M' WHERE PSecIndex IN (10, 25)"));
    ASSERT_TRUE(LocalExec(file, "UPDATE TLabOutbox SET PState = 0 WHERE PState = 2"));
    const ForwardResult again = ForwardOnce(file, server);
    EXPECT_EQ(again.sent, 2) << again.error.toStdString();
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TMeasure\"").toInt(), 40);
}

// The server stops while a batch is being stored, before its commit: the batches committed
// before stay sent, nothing of the cut batch is on the server or marked sent, and once the
// server is back the next round sends the rest, every test once.
TEST_F(LabBatching, ServerStoppedInsideABatchLosesAndDuplicatesNothing) {
    const QString file = MakeStand(QStringLiteral("stand-cut"), 40, 3, 4);
    // Storing test 20 holds its batch open (with batches of 1, 2, 4, 8, 16: tests 16 to 31).
    ASSERT_TRUE(ServerExec(
        "CREATE FUNCTION hold_test() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN IF "
        "NEW.\"PLocalIndex\" = 20 THEN PERFORM pg_sleep(120); END IF; RETURN NEW; END $$"));
    ASSERT_TRUE(ServerExec("CREATE TRIGGER hold_test BEFORE INSERT ON \"TMeasure\" FOR EACH ROW "
                           "EXECUTE FUNCTION hold_test()"));

    // Stops the server as soon as the batch is held.
    bool stoppedHolding = false;
    std::thread stopper([&] {
        const QString name = QStringLiteral("labtest-stopper");
        for (int i = 0; i < 600 && !stoppedHolding; ++i) {
            QThread::msleep(100);
            QString error;
            if (!server.Open(name, &error))
                continue;
            bool held = false;
            {
                QSqlQuery q(QSqlDatabase::database(name, false));
                held = q.exec("SELECT count(*) FROM pg_stat_activity WHERE wait_event = "
                              "'PgSleep'") &&
                       q.next() && q.value(0).toInt() > 0;
            }
            QSqlDatabase::removeDatabase(name);
            if (held)
                stoppedHolding = ServerControl(QStringLiteral("stop"));
        }
    });
    const ForwardResult cut = ForwardOnce(file, server);
    stopper.join();
    ASSERT_TRUE(stoppedHolding);
    // The batches before the held one: sent, and nothing after them.
    const int sent = cut.sent;
    EXPECT_GT(sent, 0);
    EXPECT_LT(sent, 20);
    EXPECT_EQ(cut.queued, 40 - sent);
    EXPECT_FALSE(cut.error.isEmpty());
    EXPECT_EQ(LocalScalar(file, "SELECT count(*) FROM TLabOutbox WHERE PState = 1").toInt(), sent);
    EXPECT_EQ(LocalScalar(file, "SELECT max(PMeasure) FROM TLabOutbox WHERE PState = 1").toInt(),
              sent);

    ASSERT_TRUE(ServerControl(QStringLiteral("start")));
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TMeasure\"").toInt(), sent);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TTip\"").toInt(), sent);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TResult\"").toInt(), sent * 3 * 4);
    ASSERT_TRUE(ServerExec("DROP TRIGGER hold_test ON \"TMeasure\""));

    const ForwardResult rest = ForwardOnce(file, server);
    EXPECT_EQ(rest.sent, 40 - sent) << rest.error.toStdString();
    EXPECT_EQ(rest.queued, 0);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TMeasure\"").toInt(), 40);
    EXPECT_EQ(ServerScalar("SELECT count(DISTINCT \"PLocalIndex\") FROM \"TMeasure\"").toInt(), 40);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TResult\"").toInt(), 40 * 3 * 4);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TTip\"").toInt(), 40);
    EXPECT_TRUE(ServerScalar(kArrivalOrder).toBool());
}

} // namespace provixm::labarchive::test
