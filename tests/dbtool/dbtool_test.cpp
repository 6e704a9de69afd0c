#include "core/catalog/archivesearch.h"
#include "core/data/dbconnection.h"
#include "dbtoolrun.h"
#include "labfixture.h"

#include <QProcess>

namespace provixm::labarchive::test {

using LabDbTool = LabArchiveTest;

// server-init runs any number of times and puts back what an older server table lacks, keeping
// the rows; forward sends a stand's queue and says so by its exit code.
TEST_F(LabDbTool, ServerInitRepeatsAndForwardEmptiesTheQueue) {
    const QString url = server.display();
    const QString file = MakeStand(QStringLiteral("stand-a"), 2, 3, 2);
    const ToolRun forward = Tool({"forward", file, url});
    EXPECT_EQ(forward.code, 0) << forward.err.toStdString();
    EXPECT_EQ(LocalScalar(file, "SELECT count(*) FROM TLabOutbox WHERE PState = 0").toInt(), 0);

    ASSERT_TRUE(ServerExec("ALTER TABLE \"TResult\" DROP COLUMN \"PDiapason\""));
    // A server set up before the tables kept beside the nine: they are added.
    ASSERT_TRUE(ServerExec("DROP TABLE \"TResultUncertainty\""));
    ASSERT_TRUE(ServerExec("ALTER TABLE \"TMeasureReference\" DROP COLUMN "
                           "\"PExpiredAcceptedAt\""));
    ASSERT_TRUE(ServerExec("UPDATE \"TLabSchema\" SET \"PVersion\" = 1"));
    for (int i = 0; i < 2; ++i) {
        const ToolRun init = Tool({"server-init", url});
        EXPECT_EQ(init.code, 0) << init.err.toStdString();
        EXPECT_TRUE(init.err.isEmpty()) << init.err.toStdString();
    }
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM information_schema.columns WHERE table_name = "
                           "'TResult' AND column_name = 'PDiapason'")
                  .toInt(),
              1);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TResult\"").toInt(), 2 * 3 * 2);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM information_schema.columns WHERE table_name IN "
                           "('TResultUncertainty', 'TMeasureReference') AND column_name IN "
                           "('PResult', 'PExpiredAcceptedAt')")
                  .toInt(),
              2);
    EXPECT_EQ(ServerScalar("SELECT \"PVersion\" FROM \"TLabSchema\"").toInt(), 3);
    EXPECT_EQ(Tool({"forward", file, url}).code, 0);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TMeasure\"").toInt(), 2);
}

TEST_F(LabDbTool, StandIdentityIsSetAndUsed) {
    const QString file = MakeStand(QStringLiteral("first-name"), 1, 1, 1);
    const ToolRun set = Tool({"stand-id", file, "Стенд 7"});
    EXPECT_EQ(set.code, 0) << set.err.toStdString();
    EXPECT_EQ(Tool({"stand-id", file}).out.trimmed(), QStringLiteral("Стенд 7"));
    ASSERT_EQ(Tool({"forward", file, server.display()}).code, 0);
    EXPECT_EQ(ServerScalar("SELECT \"PStand\" FROM \"TMeasure\"").toString(),
              QStringLiteral("Стенд 7"));
    const ToolRun queue = Tool({"queue", file});
    EXPECT_EQ(queue.code, 0);
    EXPECT_TRUE(queue.out.contains("0 queued, 1 sent, 0 failed")) << queue.out.toStdString();
}

// A test the server refused stays failed until the operator, told how, queues it again once the
// cause is mended; the next forward then sends it.
TEST_F(LabDbTool, ARefusedTestIsSentAfterRetry) {
    const QString file = MakeStand(QStringLiteral("stand-retry"), 2, 1, 1);
    const QString url = server.display();
    ASSERT_TRUE(LocalExec(file, "UPDATE TPositionCH SET PNumber = '12345678901234567890' "
                                "WHERE PSecIndex = 2"));
    const ToolRun refused = Tool({"forward", file, url});
    EXPECT_EQ(refused.code, 3) << refused.err.toStdString();
    EXPECT_TRUE(refused.out.contains("1 sent, 1 failed, 0 still queued"))
        << refused.out.toStdString();
    EXPECT_TRUE(refused.err.contains("test 2 failed")) << refused.err.toStdString();
    EXPECT_TRUE(refused.err.contains("queue the failed tests again with: provixm-db retry " + file +
                                     " [KEY|all]"))
        << refused.err.toStdString();
    EXPECT_EQ(Tool({"forward", file, url}).code, 3); // not sent again by itself

    ASSERT_TRUE(LocalExec(file, "UPDATE TPositionCH SET PNumber = '1234' WHERE PSecIndex = 2"));
    const ToolRun retry = Tool({"retry", file, "2"});
    EXPECT_EQ(retry.code, 0) << retry.err.toStdString();
    const ToolRun sent = Tool({"forward", file, url});
    EXPECT_EQ(sent.code, 0) << sent.err.toStdString();
    EXPECT_TRUE(sent.out.contains("1 sent, 0 failed, 0 still queued")) << sent.out.toStdString();
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TMeasure\"").toInt(), 2);
}

// A server that cannot be reached and a URL with a password: nothing sent, nothing lost, and the
// password is not repeated.
TEST_F(LabDbTool, UnreachableServerAndPasswordInUrlKeepTheQueue) {
    const QString file = MakeStand(QStringLiteral("stand-b"), 2, 1, 1);
    ServerAddress closed = server;
    closed.port = 1;
    const ToolRun unreachable = Tool({"forward", file, closed.display()});
    EXPECT_EQ(unreachable.code, 1);
    EXPECT_TRUE(unreachable.err.contains("cannot reach")) << unreachable.err.toStdString();

    const QString withPassword = QStringLiteral("postgresql://%1:s3cret-word@%2:%3/%4")
                                     .arg(server.user, server.host)
                                     .arg(server.port)
                                     .arg(server.database);
    const ToolRun refused = Tool({"forward", file, withPassword});
    EXPECT_EQ(refused.code, 2);
    EXPECT_TRUE(refused.err.contains("password file")) << refused.err.toStdString();
    EXPECT_FALSE(refused.err.contains("s3cret-word"));
    EXPECT_EQ(LocalScalar(file, "SELECT count(*) FROM TLabOutbox WHERE PState = 0").toInt(), 2);
}

} // namespace provixm::labarchive::test

namespace provixm::labarchive::test {

// The laboratory archive keeps each stand's chain as forwarded: verify --server checks every
// stand's, a test deleted at the stand through the editor before it was sent included, and
// names the stand and the test of a value changed on the server.
TEST_F(LabDbTool, VerifyServerChecksEveryStandsChain) {
    const QString url = server.display();
    const QString a = MakeStand(QStringLiteral("Стенд А"), 3, 2, 3);
    const QString b = MakeStand(QStringLiteral("Стенд Б"), 2, 1, 2);
    const qint64 buried = LocalScalar(a, "SELECT max(PIndex) FROM TMeasure").toLongLong();
    {
        const QString name = QStringLiteral("editor");
        QString error;
        ASSERT_TRUE(data::DbConnection::Open(a, name, &error));
        EXPECT_TRUE(catalog::ArchiveSearch(QSqlDatabase::database(name, false))
                        .remove({buried}, QStringLiteral("двойная запись"), &error))
            << error.toStdString();
        data::DbConnection::Close(name);
    }
    ASSERT_TRUE(ArchiveMore(a, 1, 1, 1));
    Tool({"forward", a, url});
    ASSERT_EQ(Tool({"forward", b, url}).code, 0);
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TArchiveSeal\"").toInt(), 4 + 2);

    ToolRun r = Tool({"verify", "--server", url});
    EXPECT_EQ(r.code, 0) << r.err.toStdString() << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("stand Стенд А: intact, 3 tests, 1 deleted")))
        << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("stand Стенд Б: intact, 2 tests, 0 deleted")));
    // The server holds the same links as the stand.
    EXPECT_EQ(
        ServerScalar("SELECT \"PHash\" FROM \"TArchiveSeal\" WHERE \"PStand\" = 'Стенд Б' "
                     "ORDER BY \"POrder\" DESC LIMIT 1")
            .toString(),
        LocalScalar(b, "SELECT PHash FROM TArchiveSeal ORDER BY PIndex DESC LIMIT 1").toString());

    const qint64 second = LocalScalar(b, "SELECT max(PIndex) FROM TMeasure").toLongLong();
    ASSERT_TRUE(ServerExec(
        QStringLiteral("UPDATE \"TResult\" SET \"PMeasure\" = 0.777 WHERE \"PSecIndex\" IN "
                       "(SELECT p.\"PIndex\" FROM \"TPositionCH\" p JOIN \"TMeasure\" m "
                       "ON m.\"PIndex\" = p.\"PSecIndex\" WHERE m.\"PStand\" = 'Стенд Б' "
                       "AND m.\"PLocalIndex\" = %1)")
            .arg(second)));
    r = Tool({"verify", "--server", url});
    EXPECT_EQ(r.code, 4);
    EXPECT_TRUE(r.out.contains(QStringLiteral("stand Стенд А: intact")));
    EXPECT_TRUE(r.err.contains(
        QStringLiteral("stand Стенд Б: test %1 does not match its seal").arg(second)))
        << r.err.toStdString();
}

} // namespace provixm::labarchive::test
