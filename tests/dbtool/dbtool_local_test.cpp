// provixm-db on a stand's file without a server: the listing commands read only, retry of the
// tests the server refused, and a file that cannot be written refused before anything is sent.
#include "archivedtests.h"
#include "core/data/audittrail.h"
#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "core/outbox/laboutbox.h"
#include "dbtoolrun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace provixm::labarchive::test {

namespace {

// A stand's file with `archived` tests queued, the server having refused the first `failed`.
class StandFile : public ::testing::Test {
protected:
    void Make(int archived, int failed, const QString& folder = QStringLiteral("stand")) {
        ASSERT_TRUE(dir.isValid());
        ASSERT_TRUE(QDir(dir.path()).mkpath(folder));
        file = dir.filePath(folder + "/ProvixMDB.sqlite");
        QString error;
        ASSERT_TRUE(data::DbFile::Init(file, true, &error)) << error.toStdString();
        if (archived == 0)
            return;
        const QString name = QStringLiteral("stand-file");
        {
            ASSERT_TRUE(data::DbConnection::Open(file, name, &error)) << error.toStdString();
            QSqlDatabase db = QSqlDatabase::database(name, false);
            ASSERT_TRUE(ArchiveTests(db, archived, 1, 1, &error)) << error.toStdString();
            const QList<OutboxEntry> queued = LabOutbox::Queued(db);
            for (int i = 0; i < failed; ++i) {
                ASSERT_TRUE(LabOutbox::MarkFailed(db, queued[i].id, "value too long", &error));
                measures << queued[i].measure;
            }
        }
        data::DbConnection::Close(name);
    }
    // The folder's files and the database's bytes, to see that nothing changed.
    QString Snapshot() const {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QFileInfo(file).dir().entryList(QDir::Files).join(' ') + ' ' +
               QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256).toHex();
    }
    int Count(OutboxState state) {
        const QString name = QStringLiteral("stand-count");
        int n = -1;
        {
            QString error;
            if (data::DbConnection::OpenReadOnly(file, name, &error)) {
                QSqlDatabase db = QSqlDatabase::database(name, false);
                n = LabOutbox::Count(db, state);
            }
        }
        data::DbConnection::Close(name);
        return n;
    }
    // The audit trail's record of each retry: what it queued again.
    QStringList Requeued() {
        const QString name = QStringLiteral("stand-audit");
        QStringList out;
        {
            QString error;
            if (data::DbConnection::OpenReadOnly(file, name, &error))
                for (const data::AuditEntry& e : data::AuditTrail::Read(
                         QSqlDatabase::database(name, false),
                         {QString(), {}, {}, QStringLiteral("TLabOutbox")}))
                    out << e.Key + ' ' + e.After;
        }
        data::DbConnection::Close(name);
        return out;
    }
    void MakeReadOnly() {
        ASSERT_TRUE(
            QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    }

    QTemporaryDir dir;
    QString file;
    QList<qint64> measures;
};

} // namespace

// Listing a file adds no outbox tables to it and leaves no journal files beside it, also when
// the file is read-only to whoever lists it.
TEST_F(StandFile, ListingChangesNothingInOrBesideTheFile) {
    Make(0, 0);
    const QString fresh = Snapshot();
    const ToolRun empty = Tool({"queue", file});
    EXPECT_EQ(empty.code, 0) << empty.err.toStdString();
    EXPECT_TRUE(empty.out.contains("0 queued, 0 sent, 0 failed")) << empty.out.toStdString();
    EXPECT_EQ(Tool({"stand-id", file}).code, 0);
    EXPECT_EQ(Snapshot(), fresh);

    Make(3, 1, QStringLiteral("queued"));
    MakeReadOnly();
    const QString before = Snapshot();
    const ToolRun listed = Tool({"queue", file});
    EXPECT_EQ(listed.code, 0) << listed.err.toStdString();
    EXPECT_TRUE(listed.out.contains("2 queued, 0 sent, 1 failed")) << listed.out.toStdString();
    EXPECT_TRUE(listed.err.contains("provixm-db retry " + file + " [KEY|all]"))
        << listed.err.toStdString();
    EXPECT_EQ(Tool({"stand-id", file}).code, 0);
    EXPECT_EQ(Snapshot(), before);
}

// A file that cannot be written is refused before a test is sent or marked.
TEST_F(StandFile, AFileThatCannotBeWrittenIsRefusedBeforeSending) {
    Make(2, 1);
    MakeReadOnly();
    const QString before = Snapshot();
    for (const QStringList& args :
         {QStringList{"forward", file, "postgresql://lab@127.0.0.1:1/archive"},
          QStringList{"retry", file, "all"}, QStringList{"stand-id", file, "Стенд 9"}}) {
        const ToolRun r = Tool(args);
        EXPECT_EQ(r.code, 1) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.contains(file + ": read-only")) << r.err.toStdString();
        EXPECT_FALSE(r.out.contains("sent")) << r.out.toStdString();
    }
    EXPECT_EQ(Snapshot(), before);
}

// A test the server refused waits until the operator queues it again, by its key or all.
TEST_F(StandFile, RetryQueuesFailedTestsAgain) {
    Make(4, 3);
    const ToolRun word = Tool({"retry", file, "first"});
    EXPECT_EQ(word.code, 2);
    EXPECT_TRUE(word.err.contains("a test's key or \"all\"")) << word.err.toStdString();
    const ToolRun none = Tool({"retry", file, "9999"});
    EXPECT_EQ(none.code, 1);
    EXPECT_TRUE(none.err.contains("test 9999 is not among the failed tests"))
        << none.err.toStdString();

    const ToolRun one = Tool({"retry", file, QString::number(measures[1])});
    EXPECT_EQ(one.code, 0) << one.err.toStdString();
    EXPECT_TRUE(one.out.contains(": 1 failed tests queued again; send them with provixm-db "
                                 "forward " +
                                 file + " URL"))
        << one.out.toStdString();
    EXPECT_EQ(Count(OutboxState::Failed), 2);
    EXPECT_EQ(Count(OutboxState::Queued), 2);

    const ToolRun rest = Tool({"retry", file});
    EXPECT_EQ(rest.code, 0) << rest.err.toStdString();
    EXPECT_TRUE(rest.out.contains(": 2 failed tests queued again")) << rest.out.toStdString();
    EXPECT_EQ(Count(OutboxState::Failed), 0);
    EXPECT_EQ(Count(OutboxState::Queued), 4);
    // Each retry that queued tests again is in the audit trail; the refused ones are not.
    EXPECT_EQ(Requeued(), (QStringList{QString::number(measures[1]) + R"( {"requeued":1})",
                                       QStringLiteral(R"( {"requeued":2})")}));
}

} // namespace provixm::labarchive::test
