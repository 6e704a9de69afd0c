/*
 * Checks the queue of archived tests that wait to be sent, working on a real SQLite file in a
 * temporary folder. Saving a test through the archive writer also puts an entry in the queue, and
 * the entry then moves between queued, sent and failed. The tests read the state back through
 * LabOutbox and compare it with the archive tables by plain SQL. They also hold that the outbox
 * leaves the definitions of the older tables untouched.
 */
#include "archivedtests.h"
#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "core/data/schema.h"
#include "core/outbox/laboutbox.h"
#include "core/reports/archivewriter.h"

#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace provixm::labarchive::test {

namespace {

// A stand's file made with the nine tables only, as files made before the outbox are.
class LabOutboxFile : public ::testing::Test {
protected:
    // Init makes the file and Open registers a named connection to it. The false below fetches
    // that connection's handle without trying to open it again.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath("ProvixMDB.sqlite");
        QString error;
        ASSERT_TRUE(data::DbFile::Init(file, true, &error)) << error.toStdString();
        ASSERT_TRUE(data::DbConnection::Open(file, name, &error)) << error.toStdString();
        db = QSqlDatabase::database(name, false);
    }
    void TearDown() override {
        // Qt warns that a connection is still in use if it is removed while a handle to it lives,
        // so the member is emptied first.
        db = QSqlDatabase();
        data::DbConnection::Close(name);
    }
    // A failed query and an empty result both give an invalid QVariant, which toInt turns into 0.
    QVariant Scalar(const QString& sql) {
        QSqlQuery q(db);
        return q.exec(sql) && q.next() ? q.value(0) : QVariant();
    }
    QString NineTables() {
        QSqlQuery q(db);
        // Joins the CREATE statements in name order, so comparing two results as text shows a
        // changed column as well as an added or dropped table. Tables that may appear later, and
        // SQLite's own sequence table, are left out.
        q.exec("SELECT group_concat(sql, ';') FROM (SELECT sql FROM sqlite_master WHERE "
               "type = 'table' AND name NOT LIKE 'TLab%' AND name NOT LIKE 'TArchive%' AND name <> "
               "'sqlite_sequence' AND name <> 'TAuditEvent' "
               "ORDER BY name)");
        return q.next() ? q.value(0).toString() : QString();
    }

    QTemporaryDir dir;
    QString file;
    const QString name = QStringLiteral("outbox-test");
    QSqlDatabase db;
};

} // namespace

TEST_F(LabOutboxFile, SaveQueuesTheTestAndOnlyAddsTables) {
    const QString before = NineTables();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_EQ(Scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE 'TLab%'").toInt(), 0);

    QString error;
    // Two tests of three places with four points each; the key sums below rest on these numbers.
    ASSERT_TRUE(ArchiveTests(db, 2, 3, 4, &error)) << error.toStdString();

    EXPECT_EQ(NineTables(), before);
    EXPECT_TRUE(data::Schema::Check(db).isEmpty());
    const QList<OutboxEntry> queued = LabOutbox::Queued(db);
    ASSERT_EQ(queued.size(), 2);
    // Entries come oldest first, so the first belongs to the lowest test key.
    EXPECT_EQ(queued[0].measure, Scalar("SELECT min(PIndex) FROM TMeasure").toLongLong());
    EXPECT_EQ(queued[1].measure, Scalar("SELECT max(PIndex) FROM TMeasure").toLongLong());
    EXPECT_FALSE(queued[0].queued.isEmpty());
    // Each entry knows after which keys its places and results were written.
    EXPECT_EQ(queued[0].positionsAfter.toLongLong(), 0);
    EXPECT_EQ(queued[0].resultsAfter.toLongLong(), 0);
    // The first test wrote 3 places and 3 * 4 = 12 results, so the second one's rows start after
    // keys 3 and 12. The first entry has 0 in both because nothing came before it.
    EXPECT_EQ(queued[1].positionsAfter.toLongLong(), 3);
    EXPECT_EQ(queued[1].resultsAfter.toLongLong(), 3 * 4);
    EXPECT_FALSE(queued[1].resultsAfter.isNull());
}

// The queue entry is part of the archive step: a save that fails leaves neither rows nor entry.
TEST_F(LabOutboxFile, FailedSaveQueuesNothing) {
    QString error;
    ASSERT_TRUE(ArchiveTests(db, 1, 3, 4, &error)) << error.toStdString();
    QSqlQuery q(db);
    // With TResult renamed the save fails at its results while the queue table is still there to
    // be written. The counts of 1 below come from the earlier, successful save.
    ASSERT_TRUE(q.exec("ALTER TABLE TResult RENAME TO TResultAway"));
    EXPECT_FALSE(reports::ArchiveWriter::Write(db, FinishedTest(3, 4, "X"), &error));
    EXPECT_EQ(Scalar("SELECT count(*) FROM TMeasure").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT count(*) FROM TLabOutbox").toInt(), 1);
}

TEST_F(LabOutboxFile, StandIdentityDefaultsToHostNameAndIsKept) {
    EXPECT_EQ(LabOutbox::StandIdentity(db),
              QSysInfo::machineHostName().left(LabOutbox::StandLength));
    QString error;
    // A second name replaces the first, and reading returns the last one stored.
    ASSERT_TRUE(LabOutbox::SetStandIdentity(db, "  Стенд 2  ", &error)) << error.toStdString();
    ASSERT_TRUE(LabOutbox::SetStandIdentity(db, "Стенд 3", &error)) << error.toStdString();
    EXPECT_EQ(LabOutbox::StandIdentity(db), QStringLiteral("Стенд 3"));

    // A null text, one of blanks alone and one of 65 characters are refused, and the name stored
    // before must survive each refusal.
    for (const QString& bad : {QString(), QStringLiteral("   "), QString(65, QLatin1Char('s'))}) {
        EXPECT_FALSE(LabOutbox::SetStandIdentity(db, bad, &error)) << bad.size();
        EXPECT_EQ(LabOutbox::StandIdentity(db), QStringLiteral("Стенд 3"));
    }
}

TEST_F(LabOutboxFile, StatesAreKeptWithTheirReasons) {
    QString error;
    ASSERT_TRUE(ArchiveTests(db, 3, 1, 1, &error)) << error.toStdString();
    const QList<OutboxEntry> all = LabOutbox::Queued(db);
    ASSERT_EQ(all.size(), 3);
    ASSERT_TRUE(LabOutbox::MarkSent(db, all[0].id, &error));
    ASSERT_TRUE(LabOutbox::MarkFailed(db, all[1].id, "value too long", &error));
    // A noted attempt differs from a failure: the entry stays queued for another try but keeps the
    // reason and counts the attempt.
    ASSERT_TRUE(LabOutbox::NoteAttempt(db, all[2].id, "server closed the connection", &error));

    const QList<OutboxEntry> entries = LabOutbox::Entries(db);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries[0].state, OutboxState::Sent);
    EXPECT_FALSE(entries[0].sent.isEmpty());
    EXPECT_EQ(entries[1].state, OutboxState::Failed);
    EXPECT_EQ(entries[1].reason, "value too long");
    EXPECT_EQ(entries[2].state, OutboxState::Queued);
    EXPECT_EQ(entries[2].reason, "server closed the connection");
    EXPECT_EQ(entries[2].attempts, 1);
    // Only the entry with the noted attempt is still waiting; sent and failed ones are not handed
    // out again.
    EXPECT_EQ(LabOutbox::Queued(db).size(), 1);
}

// A test the server refused goes back in the queue once the cause is mended: one by its key or
// every failed one; queued and sent entries stay as they are.
TEST_F(LabOutboxFile, FailedTestsGoBackInTheQueue) {
    QString error;
    EXPECT_EQ(LabOutbox::Retry(db, std::nullopt, &error), 0); // no outbox yet
    ASSERT_TRUE(ArchiveTests(db, 4, 1, 1, &error)) << error.toStdString();
    const QList<OutboxEntry> all = LabOutbox::Queued(db);
    ASSERT_TRUE(LabOutbox::MarkSent(db, all[0].id, &error));
    ASSERT_TRUE(LabOutbox::MarkFailed(db, all[1].id, "value too long", &error));
    ASSERT_TRUE(LabOutbox::MarkFailed(db, all[2].id, "value too long", &error));

    // Retry takes the key of the test, not of the queue entry, and returns how many entries it
    // moved. The first was sent and the fourth never tried, so neither counts.
    EXPECT_EQ(LabOutbox::Retry(db, all[0].measure, &error), 0);
    EXPECT_EQ(LabOutbox::Retry(db, all[3].measure, &error), 0);
    EXPECT_EQ(LabOutbox::Retry(db, all[2].measure, &error), 1);
    // Of the two failed entries one is back, so 1 remains failed and 2 are queued: the third and
    // the untouched fourth. The call without a key then moves the last failed one.
    EXPECT_EQ(LabOutbox::Count(db, OutboxState::Failed), 1);
    EXPECT_EQ(LabOutbox::Count(db, OutboxState::Queued), 2);
    EXPECT_EQ(LabOutbox::Retry(db, std::nullopt, &error), 1);
    const QList<OutboxEntry> entries = LabOutbox::Entries(db);
    EXPECT_EQ(entries[0].state, OutboxState::Sent);
    for (int i : {1, 2, 3})
        EXPECT_EQ(entries[i].state, OutboxState::Queued) << i;
    // Going back in the queue changes the state alone; the attempt count and the last reason stay
    // for the operator to see.
    EXPECT_EQ(entries[1].attempts, 1);
    EXPECT_EQ(entries[1].reason, "value too long");
}

} // namespace provixm::labarchive::test
