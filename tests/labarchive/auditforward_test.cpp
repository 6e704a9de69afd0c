#include "core/catalog/tipstore.h"
#include "core/data/audittrail.h"
#include "core/data/dbconnection.h"
#include "core/labarchive/labarchiveservice.h"
#include "dbtoolrun.h"
#include "labfixture.h"

#include <QJsonObject>
#include <QSignalSpy>

namespace provixm::labarchive::test {

namespace {

constexpr int kWaitMs = 60000;

// Records `count` events in `file` as the editors write them: a meter type renamed, its
// name with a tab, a line end and a backslash, the changed column before and after.
void RecordEvents(const QString& file, int count, const QString& tag) {
    const QString name = QStringLiteral("audit-writer");
    QString error;
    ASSERT_TRUE(data::DbConnection::Open(file, name, &error)) << error.toStdString();
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        ASSERT_TRUE(db.transaction());
        for (int i = 0; i < count; ++i) {
            const QString type = QStringLiteral("СЕ 301 %1-%2\t\\ \nR33").arg(tag).arg(i);
            const data::AuditEvent event{QStringLiteral("Иванов"),
                                         data::AuditAction::Change,
                                         QStringLiteral("TTip"),
                                         QString::number(i + 1),
                                         type,
                                         {{QStringLiteral("PTip"), QStringLiteral("старое")}},
                                         {{QStringLiteral("PTip"), type}}};
            EXPECT_TRUE(data::AuditTrail::Record(db, event, &error)) << error.toStdString();
        }
        EXPECT_TRUE(db.commit());
    }
    data::DbConnection::Close(name);
}

// Every event of the file, one line each, every column as the file keeps it.
const char* const kLocalEvents =
    "SELECT group_concat(line, char(10)) FROM (SELECT PIndex || '|' || PTime || '|' || PUser || "
    "'|' || POsUser || '|' || PHost || '|' || PAction || '|' || PTable || '|' || PKey || '|' || "
    "PName || '|' || PBefore || '|' || PAfter AS line FROM TAuditEvent ORDER BY PIndex)";

} // namespace

class AuditTest : public LabArchiveTest {
protected:
    // The server's events of `stand`, one line each, written as kLocalEvents writes the file's.
    std::string ServerEvents(const QString& stand) const {
        return ServerScalar(
                   QStringLiteral(
                       "SELECT string_agg(concat_ws('|', \"PLocalIndex\", to_char(\"PTime\" AT "
                       "TIME ZONE 'UTC', 'YYYY-MM-DD\"T\"HH24:MI:SS.MS\"Z\"'), \"PUser\", "
                       "\"POsUser\", \"PHost\", \"PAction\", \"PTable\", \"PKey\", \"PName\", "
                       "\"PBefore\", \"PAfter\"), E'\\n' ORDER BY \"PLocalIndex\") FROM "
                       "\"TAuditEvent\" WHERE \"PStand\" = '%1'")
                       .arg(stand))
            .toString()
            .toStdString();
    }
    static std::string LocalEvents(const QString& file) {
        return LocalScalar(file, kLocalEvents).toString().toStdString();
    }
    static int LocalEventCount(const QString& file) {
        return LocalScalar(file, "SELECT count(*) FROM TAuditEvent").toInt();
    }
    int ServerCount() const { return ServerScalar("SELECT count(*) FROM \"TAuditEvent\"").toInt(); }
};

// Each stand's events arrive under its identity with every column as its file keeps it, once:
// a second round sends nothing, events recorded later follow, and the file's trail itself is
// left as it was.
TEST_F(AuditTest, EventsArriveUnderTheirStandOnceAndInOrder) {
    const QString north = MakeStand(QStringLiteral("Стенд Север"), 1, 1, 1);
    const QString south = MakeStand(QStringLiteral("Стенд Юг"), 1, 1, 1);
    RecordEvents(north, 3, QStringLiteral("n"));
    RecordEvents(south, 2, QStringLiteral("s"));
    const std::string northBefore = LocalEvents(north);

    const ForwardResult first = ForwardOnce(north, server);
    EXPECT_TRUE(first.error.isEmpty()) << first.error.toStdString();
    EXPECT_EQ(first.sent, 1);
    EXPECT_EQ(first.eventsSent, LocalEventCount(north));
    EXPECT_EQ(first.eventsWaiting, 0);
    EXPECT_EQ(ForwardOnce(south, server).eventsSent, LocalEventCount(south));
    EXPECT_EQ(ServerEvents(QStringLiteral("Стенд Север")), northBefore);
    EXPECT_EQ(ServerEvents(QStringLiteral("Стенд Юг")), LocalEvents(south));
    EXPECT_EQ(LocalEvents(north), northBefore);

    const ForwardResult again = ForwardOnce(north, server);
    EXPECT_EQ(again.eventsSent, 0);
    EXPECT_EQ(again.eventsWaiting, 0);
    EXPECT_EQ(ServerCount(), LocalEventCount(north) + LocalEventCount(south));

    RecordEvents(north, 2, QStringLiteral("later"));
    const ForwardResult later = ForwardOnce(north, server);
    EXPECT_EQ(later.eventsSent, 2) << later.error.toStdString();
    EXPECT_EQ(ServerEvents(QStringLiteral("Стенд Север")), LocalEvents(north));
    EXPECT_EQ(ServerCount(), LocalEventCount(north) + LocalEventCount(south));
}

// More events than one server transaction takes go in several, in order, each once.
TEST_F(AuditTest, ALongTrailGoesInSeveralTransactions) {
    const QString file = MakeStand(QStringLiteral("stand-long"), 0);
    RecordEvents(file, 2 * 1000 + 5, QStringLiteral("x"));
    const ForwardResult r = ForwardOnce(file, server);
    EXPECT_EQ(r.eventsSent, LocalEventCount(file)) << r.error.toStdString();
    EXPECT_EQ(ServerEvents(QStringLiteral("stand-long")), LocalEvents(file));
}

// While the server is down the events wait and nothing is marked; once it is back they go, and a
// repeat after a lost acknowledgement (sent, but the stand's mark never written) adds nothing.
TEST_F(AuditTest, UnreachableServerLosesNothingAndARepeatDuplicatesNothing) {
    const QString file = MakeStand(QStringLiteral("stand-down"), 1, 1, 1);
    RecordEvents(file, 4, QStringLiteral("d"));
    ASSERT_TRUE(ServerControl(QStringLiteral("stop")));
    const ForwardResult down = ForwardOnce(file, server);
    EXPECT_FALSE(down.error.isEmpty());
    EXPECT_EQ(down.eventsSent, 0);
    EXPECT_EQ(LocalScalar(file, "SELECT count(*) FROM sqlite_master WHERE name = 'TLabAuditSent'")
                  .toInt(),
              0);
    ASSERT_TRUE(ServerControl(QStringLiteral("start")));

    const ForwardResult up = ForwardOnce(file, server);
    EXPECT_EQ(up.eventsSent, LocalEventCount(file)) << up.error.toStdString();
    EXPECT_EQ(up.eventsWaiting, 0);

    ASSERT_TRUE(LocalExec(file, "DELETE FROM TLabAuditSent"));
    RecordEvents(file, 1, QStringLiteral("after"));
    const ForwardResult repeat = ForwardOnce(file, server);
    EXPECT_EQ(repeat.eventsSent, 1) << repeat.error.toStdString();
    EXPECT_EQ(ServerCount(), LocalEventCount(file));
    EXPECT_EQ(ServerEvents(QStringLiteral("stand-down")), LocalEvents(file));
}

// An event the server refuses waits with every event after it, its reason told, and none is
// lost or sent out of order; once the server takes it they all go.
TEST_F(AuditTest, ARefusedEventWaitsWithTheRestUntilTheServerTakesIt) {
    const QString file = MakeStand(QStringLiteral("stand-refused"), 0);
    RecordEvents(file, 2, QStringLiteral("good"));
    ASSERT_TRUE(ForwardOnce(file, server).error.isEmpty());
    ASSERT_TRUE(ServerExec("ALTER TABLE \"TAuditEvent\" ADD CONSTRAINT no_bad CHECK (\"PName\" "
                           "NOT LIKE '%bad%')"));
    RecordEvents(file, 1, QStringLiteral("bad"));
    RecordEvents(file, 2, QStringLiteral("fine"));

    const ForwardResult refused = ForwardOnce(file, server);
    EXPECT_TRUE(refused.error.contains(QStringLiteral("no_bad"))) << refused.error.toStdString();
    EXPECT_EQ(refused.eventsSent, 0);
    EXPECT_EQ(refused.eventsWaiting, 3);
    EXPECT_EQ(
        ServerScalar("SELECT count(*) FROM \"TAuditEvent\" WHERE \"PName\" LIKE '%fine%'").toInt(),
        0);

    ASSERT_TRUE(ServerExec("ALTER TABLE \"TAuditEvent\" DROP CONSTRAINT no_bad"));
    const ForwardResult taken = ForwardOnce(file, server);
    EXPECT_EQ(taken.eventsSent, 3) << taken.error.toStdString();
    EXPECT_EQ(taken.eventsWaiting, 0);
    EXPECT_EQ(ServerEvents(QStringLiteral("stand-refused")), LocalEvents(file));
}

// Events recorded with no test archived (a meter type changed in the editor) go with the
// worker's next round and with provixm-db forward, whose queue of tests is empty.
TEST_F(AuditTest, EventsWithoutATestGoWithTheNextRound) {
    const QString file = MakeStand(QStringLiteral("stand-editor"), 1, 1, 1);
    LabArchiveService service(file, server, 3600 * 1000);
    QSignalSpy spy(&service, &LabArchiveService::forwarded);
    service.Start();
    ASSERT_TRUE(spy.wait(kWaitMs));
    ASSERT_EQ(spy.at(0).at(0).value<ForwardResult>().queued, 0);

    {
        const QString name = QStringLiteral("editor");
        QString error;
        ASSERT_TRUE(data::DbConnection::Open(file, name, &error)) << error.toStdString();
        catalog::TipStore tips(QSqlDatabase::database(name, false));
        tips.setActor(QStringLiteral("Петров"));
        std::optional<data::TipRecord> tip = tips.find(1, &error);
        ASSERT_TRUE(tip) << error.toStdString();
        tip->PTip = QStringLiteral("СЕ 303 R33 746-JAZ");
        EXPECT_EQ(tips.save(*tip, &error), 1) << error.toStdString();
        data::DbConnection::Close(name);
    }
    spy.clear();
    service.ForwardNow();
    ASSERT_TRUE(spy.wait(kWaitMs));
    const ForwardResult r = spy.at(0).at(0).value<ForwardResult>();
    EXPECT_EQ(r.eventsSent, 1) << r.error.toStdString();
    EXPECT_EQ(r.sent, 0);
    // The stand's naming went with the first round; the meter type's change with this one.
    EXPECT_EQ(ServerScalar("SELECT \"PUser\" || ' ' || \"PAction\" || ' ' || \"PTable\" || ' ' "
                           "|| \"PKey\" FROM \"TAuditEvent\" WHERE \"PTable\" = 'TTip'")
                  .toString(),
              QStringLiteral("Петров change TTip 1"));

    RecordEvents(file, 3, QStringLiteral("tool"));
    const ToolRun tool = Tool({"forward", file, server.display()});
    EXPECT_EQ(tool.code, 0) << tool.err.toStdString();
    EXPECT_TRUE(tool.out.contains("3 audit events sent, 0 waiting")) << tool.out.toStdString();
    EXPECT_EQ(ServerEvents(QStringLiteral("stand-editor")), LocalEvents(file));
    const ToolRun nothing = Tool({"forward", file, server.display()});
    EXPECT_EQ(nothing.code, 0);
    EXPECT_TRUE(nothing.out.contains("nothing queued")) << nothing.out.toStdString();
}

// The program's worker and provixm-db forwarding one stand's trail at once take turns: each
// event arrives once and neither reports a failure.
TEST_F(AuditTest, TwoForwardersOfOneStandSendEachEventOnce) {
    const QString file = MakeStand(QStringLiteral("stand-twice"), 0);
    RecordEvents(file, 3000, QStringLiteral("t"));
    LabArchiveService service(file, server, 3600 * 1000);
    QSignalSpy spy(&service, &LabArchiveService::forwarded);
    service.Start();
    const ToolRun tool = Tool({"forward", file, server.display()});
    ASSERT_TRUE(spy.count() > 0 || spy.wait(kWaitMs));
    const ForwardResult r = spy.at(0).at(0).value<ForwardResult>();

    EXPECT_EQ(tool.code, 0) << tool.err.toStdString();
    EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(ServerEvents(QStringLiteral("stand-twice")), LocalEvents(file));
}

// A server set up before it kept audit events takes the stand's tests, keeps the events waiting
// (the queue listing counts them) and says how to upgrade; after server-init they arrive.
TEST_F(AuditTest, AnOlderServerIsUpgradedAndThenTakesTheEvents) {
    ASSERT_TRUE(ServerExec("DROP TABLE \"TAuditEvent\""));
    ASSERT_TRUE(ServerExec("UPDATE \"TLabSchema\" SET \"PVersion\" = 2"));
    const QString url = server.display();
    const QString file = MakeStand(QStringLiteral("stand-old"), 2, 1, 1);
    RecordEvents(file, 3, QStringLiteral("o"));

    const ToolRun old = Tool({"forward", file, url});
    EXPECT_EQ(old.code, 1);
    EXPECT_TRUE(old.out.contains("2 sent, 0 failed, 0 still queued")) << old.out.toStdString();
    EXPECT_TRUE(old.out.contains(
        QStringLiteral("0 audit events sent, %1 waiting").arg(LocalEventCount(file))))
        << old.out.toStdString();
    EXPECT_TRUE(old.err.contains("server-init")) << old.err.toStdString();

    const ToolRun waiting = Tool({"queue", file});
    EXPECT_TRUE(
        waiting.out.contains(QStringLiteral("%1 audit events waiting").arg(LocalEventCount(file))))
        << waiting.out.toStdString();

    const ToolRun init = Tool({"server-init", url});
    EXPECT_EQ(init.code, 0) << init.err.toStdString();
    EXPECT_EQ(ServerScalar("SELECT \"PVersion\" FROM \"TLabSchema\"").toInt(), 3);
    const ToolRun upgraded = Tool({"forward", file, url});
    EXPECT_EQ(upgraded.code, 0) << upgraded.err.toStdString();
    EXPECT_TRUE(upgraded.out.contains(
        QStringLiteral("%1 audit events sent, 0 waiting").arg(LocalEventCount(file))))
        << upgraded.out.toStdString();
    EXPECT_EQ(ServerEvents(QStringLiteral("stand-old")), LocalEvents(file));
    EXPECT_EQ(ServerScalar("SELECT count(*) FROM \"TMeasure\"").toInt(), 2);
    EXPECT_TRUE(Tool({"queue", file}).out.contains("0 audit events waiting"));
}

} // namespace provixm::labarchive::test
