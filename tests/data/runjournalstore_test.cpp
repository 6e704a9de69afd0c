// The run journal's tables: a journal begun, written and closed; nothing written into one that
// has ended; a new test abandons one left running; a record keeps every digit.
#include "datafixture.h"

#include "core/data/runjournalstore.h"
#include "core/execution/runjournal.h"

namespace provixm::data::test {
namespace {

using State = RunJournalStore::State;

// Members are destroyed in reverse order: the db handle goes first, then the connection it came
// from, and the temporary folder last. Keep that order when adding members, since a QSqlDatabase
// copy that outlives its connection makes Qt complain when the connection is removed.
class RunJournalStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("ProvixMDB.sqlite"));
        QString error;
        // A fatal assertion in SetUp makes GoogleTest skip the test body, so no test runs on a
        // file that Init failed to build.
        ASSERT_TRUE(DbFile::Init(file, true, &error)) << error.toStdString();
        side = std::make_unique<SideConnection>(file);
        db = side->db();
    }

    QTemporaryDir dir;
    QString file;
    std::unique_ptr<SideConnection> side;
    QSqlDatabase db;
};

TEST_F(RunJournalStoreTest, FileWithoutJournalHasNoUnfinishedTest) {
    EXPECT_FALSE(RunJournalStore::Unfinished(db));
    QString error;
    // Closing when no journal is running counts as success, so a caller need not ask Unfinished
    // first.
    EXPECT_TRUE(RunJournalStore::Close(db, State::Abandoned, &error)) << error.toStdString();
}

TEST_F(RunJournalStoreTest, WrittenPointsAndValuesUntilClosed) {
    QString error;
    const QJsonObject setup{{"programName", "Поверка"}};
    const std::optional<qint64> key = RunJournalStore::Begin(db, setup, &error);
    ASSERT_TRUE(key) << error.toStdString();
    ASSERT_TRUE(RunJournalStore::WritePoint(db, *key, 1, {{"n", 1}}, false, &error));
    // The second write for point 1 replaces the first: n goes from 1 to 2 and the done flag from
    // false to true. Points therefore returns one entry below, not two.
    ASSERT_TRUE(RunJournalStore::WritePoint(db, *key, 1, {{"n", 2}}, true, &error));
    ASSERT_TRUE(RunJournalStore::AddValue(db, *key, 1, 2, 0.25, &error));
    // Values add up instead of replacing one another, and they come back in the order written.
    // Both numbers are exact in binary, so the list can be compared without a tolerance.
    ASSERT_TRUE(RunJournalStore::AddValue(db, *key, 1, 2, -0.5, &error));
    ASSERT_TRUE(RunJournalStore::NoteResumed(db, *key, QDateTime::currentDateTimeUtc(),
                                             QDateTime::currentDateTimeUtc(), &error));

    const std::optional<RunJournalStore::Header> h = RunJournalStore::Unfinished(db);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Key, *key);
    EXPECT_EQ(h->Setup.value("programName").toString(), "Поверка");
    EXPECT_EQ(h->Resumptions().size(), 1);
    // The running test writes its own set-up again (new readings): the interruption stays.
    ASSERT_TRUE(RunJournalStore::UpdateSetup(db, *key, {{"programName", "Поверка"}}, &error));
    EXPECT_EQ(RunJournalStore::Find(db, *key)->Resumptions().size(), 1);
    const QMap<int, RunJournalStore::PointState> points = RunJournalStore::Points(db, *key);
    ASSERT_EQ(points.size(), 1);
    EXPECT_TRUE(points[1].Done);
    EXPECT_EQ(points[1].Record.value("n").toInt(), 2);
    EXPECT_EQ(RunJournalStore::Values(db, *key, 1, 2), (QList<double>{0.25, -0.5}));

    // Close takes no key: it ends whichever journal is running. The key from Begin stays usable
    // with Find, Points and Values afterwards.
    ASSERT_TRUE(RunJournalStore::Close(db, State::Archived, &error));
    EXPECT_FALSE(RunJournalStore::Unfinished(db));
    // A late write of the ended test changes nothing.
    ASSERT_TRUE(RunJournalStore::WritePoint(db, *key, 2, {{"n", 3}}, true, &error));
    // Both late writes return true although nothing is stored, so the result does not tell a
    // caller that the journal had ended. The counts do: still one point and two values.
    ASSERT_TRUE(RunJournalStore::AddValue(db, *key, 1, 2, 9, &error));
    EXPECT_EQ(RunJournalStore::Points(db, *key).size(), 1);
    EXPECT_EQ(RunJournalStore::Values(db, *key, 1, 2).size(), 2);
    EXPECT_EQ(RunJournalStore::Find(db, *key)->JournalState, State::Archived);
}

TEST_F(RunJournalStoreTest, NewTestAbandonsOneLeftRunning) {
    QString error;
    const std::optional<qint64> first = RunJournalStore::Begin(db, {}, &error);
    const std::optional<qint64> second = RunJournalStore::Begin(db, {}, &error);
    ASSERT_TRUE(first && second);
    // Close is not called between the two Begin calls; the second Begin itself marks the first
    // journal Abandoned, which leaves one for Unfinished to find.
    EXPECT_EQ(RunJournalStore::Find(db, *first)->JournalState, State::Abandoned);
    EXPECT_EQ(RunJournalStore::Unfinished(db)->Key, *second);
}

TEST_F(RunJournalStoreTest, RecordKeepsEveryDigit) {
    session::PointRecord r;
    // 0.1 and -1/3 have no finite binary form, so text with too few digits would read back as a
    // neighbouring number and fail the exact comparisons below. The not-measured marker has to
    // survive the trip through JSON as well.
    r.ValueResult = {0.1L, -1.0L / 3, session::PointRecord::kNotMeasured};
    r.MeanResult = {0.2L, 2.0L / 7, 1e-9L};
    r.SkoResult = {0, 0.0123456789012345678L, 0};
    r.SumResult = {0.6L, 6.0L / 7, 0};
    r.SumSqResult = {0.12L, 1.0L / 49, 0};
    r.CountResult = {3, 3, 0};
    r.PointDone = true;
    const session::PointRecord back =
        execution::RunJournal::RecordFromJson(execution::RunJournal::RecordJson(r));
    EXPECT_EQ(back.ValueResult, r.ValueResult);
    EXPECT_EQ(back.MeanResult, r.MeanResult);
    EXPECT_EQ(back.SkoResult, r.SkoResult);
    EXPECT_EQ(back.SumResult, r.SumResult);
    EXPECT_EQ(back.SumSqResult, r.SumSqResult);
    EXPECT_EQ(back.CountResult, r.CountResult);
    EXPECT_TRUE(back.PointDone);
}

} // namespace
} // namespace provixm::data::test
