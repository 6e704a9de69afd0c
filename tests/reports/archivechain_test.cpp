// The tamper-evident archive on a stand's file: every archived test sealed in its chain, and
// provixm-db verify naming the first test that was edited, removed or moved with a database
// tool, while a delete through the editor (with its tombstone) keeps the chain whole. Signed
// tests and the check code of their protocols.
#include "archivedtests.h"
#include "core/catalog/archivesearch.h"
#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "core/outbox/laboutbox.h"
#include "core/reports/archiveseal.h"
#include "core/reports/archiveverifier.h"
#include "core/reports/protocolcheckcode.h"
#include "core/reports/testsignoff.h"
#include "dbtoolrun.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace provixm::labarchive::test {

namespace {

// Gives each test its own file with four archived tests, opened under the connection name kName.
// The tests change the file through db() and usually close the connection before the command line
// tool reads it, then open it again for further work. keys holds the tests' PIndex values in
// ascending order, so keys[0] is the first one archived.
class ArchiveChain : public ::testing::Test {
public:
    // The steps depend on each other: the file has to be initialised before it is opened, and the
    // tests archived before their keys can be read. The final ASSERT guards the fixed indexes 0 to
    // 3 used throughout.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        file = dir.filePath(QStringLiteral("ProvixMDB.sqlite"));
        QString error;
        ASSERT_TRUE(data::DbFile::Init(file, true, &error)) << error.toStdString();
        ASSERT_TRUE(data::DbConnection::Open(file, kName, &error)) << error.toStdString();
        ASSERT_TRUE(ArchiveTests(db(), 4, 2, 3, &error)) << error.toStdString();
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT PIndex FROM TMeasure ORDER BY PIndex")));
        while (q.next())
            keys << q.value(0).toLongLong();
        ASSERT_EQ(keys.size(), 4);
    }
    // Runs before the members are destroyed, so the connection is closed before QTemporaryDir
    // removes the folder with the file.
    void TearDown() override { data::DbConnection::Close(kName); }

    // The false keeps Qt from opening a closed connection behind the test's back. The handle is
    // fetched anew on each call and not kept as a member, so the fixture holds none when the
    // connection is closed.
    QSqlDatabase db() const { return QSqlDatabase::database(kName, false); }
    // A failed ASSERT in here marks the test as failed but returns only from this helper; the
    // calling test carries on.
    void Exec(const QString& sql) {
        QSqlQuery q(db());
        ASSERT_TRUE(q.exec(sql)) << sql.toStdString();
    }
    // The first result of test `measure`'s first place.
    qint64 FirstResult(qint64 measure) {
        QSqlQuery q(db());
        // PSecIndex points to the parent row at both levels: a result's to its place in
        // TPositionCH, and a place's to its test in TMeasure. "First" means the lowest PIndex.
        // Without a matching row the method returns 0.
        q.exec(QStringLiteral("SELECT r.PIndex FROM TResult r JOIN TPositionCH p ON p.PIndex = "
                              "r.PSecIndex WHERE p.PSecIndex = %1 ORDER BY r.PIndex LIMIT 1")
                   .arg(measure));
        return q.next() ? q.value(0).toLongLong() : 0;
    }

    const QString kName = QStringLiteral("chain-test");
    QTemporaryDir dir;
    QString file;
    QVector<qint64> keys;
};

} // namespace

TEST_F(ArchiveChain, EveryArchivedTestIsSealedInArchiveOrder) {
    QString error;
    const QVector<reports::SealRow> chain = reports::ArchiveSeal::Chain(db(), &error);
    // The loop below reads four entries by index, so a shorter chain has to stop the test here.
    ASSERT_EQ(chain.size(), 4);
    // Stays empty for the first seal, which has no predecessor.
    QString previous;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(chain[i].measure, keys[i]);
        EXPECT_EQ(chain[i].previous, previous);
        // Each hash takes in the one before it: chain[2].hash is Link(chain[1].hash,
        // chain[2].content). A change to an early seal therefore no longer fits the seals after
        // it.
        EXPECT_EQ(chain[i].hash, reports::ArchiveCanon::Link(previous, chain[i].content));
        EXPECT_EQ(chain[i].hash.size(), 64);
        previous = chain[i].hash;
    }
    const ToolRun r = Tool({"verify", file});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("intact, 4 tests, 0 deleted")))
        << r.out.toStdString();
    // After the loop previous holds the hash of the last seal, which the tool has to print.
    EXPECT_TRUE(r.out.contains(previous));
}

// Each change made beside the programs names the first test it touches, exit 4.
TEST_F(ArchiveChain, VerifyNamesTheFirstTestChangedBesideThePrograms) {
    struct Case {
        const char* what;
        // Only builds the statements; the loop below runs them. It is called once the file is
        // restored and open, because FirstResult() queries the database.
        std::function<QStringList(ArchiveChain&)> tamper; // SQL statements
        // The value -1 stands for a test that the case itself inserts. It has no entry in keys, so
        // its number is looked up after the insert.
        int named;                                        // index into keys
        const char* reason;
    };
    const Case cases[] = {
        {"an edited result",
         [](ArchiveChain& t) {
             // A shift of 0.001 in a single result is enough to break the seal of the test that
             // owns it.
             return QStringList{QStringLiteral("UPDATE TResult SET PMeasure = PMeasure + 0.001 "
                                               "WHERE PIndex = %1")
                                    .arg(t.FirstResult(t.keys[1]))};
         },
         1, "does not match its seal"},
        {"an edited meter number",
         [](ArchiveChain& t) {
             // Changes a place, not a result, so the seal has to cover the rows of TPositionCH as
             // well.
             return QStringList{QStringLiteral("UPDATE TPositionCH SET PNumber = 'X-1' WHERE "
                                               "PSecIndex = %1")
                                    .arg(t.keys[2])};
         },
         2, "does not match its seal"},
        {"a deleted test row",
         [](ArchiveChain& t) {
             // The seal row stays behind, and that is how the missing test can still be named.
             return QStringList{
                 QStringLiteral("DELETE FROM TMeasure WHERE PIndex = %1").arg(t.keys[2])};
         },
         2, "missing from the archive"},
        {"a deleted result row",
         [](ArchiveChain& t) {
             // Here the test and its place remain and only one child row is gone, so the test
             // counts as changed and not as missing.
             return QStringList{QStringLiteral("DELETE FROM TResult WHERE PIndex = %1")
                                    .arg(t.FirstResult(t.keys[3]))};
         },
         3, "does not match its seal"},
        {"a test removed with its seal",
         [](ArchiveChain& t) {
             // With both rows gone nothing points to keys[1] any more. The gap shows at the next
             // test, keys[2], whose seal was linked to the removed one, hence index 2 and not 1.
             return QStringList{
                 QStringLiteral("DELETE FROM TMeasure WHERE PIndex = %1").arg(t.keys[1]),
                 QStringLiteral("DELETE FROM TArchiveSeal WHERE PMeasure = %1").arg(t.keys[1])};
         },
         2, "out of its place"},
        {"two tests' order swapped",
         [](ArchiveChain& t) {
             // The value -1 parks the first seal during the swap. Without it both seals would
             // carry the same test number after one update, and the next update could not tell
             // them apart. Afterwards the second seal names keys[2], which is the first test met
             // out of order.
             const QString a = QString::number(t.keys[1]), b = QString::number(t.keys[2]);
             return QStringList{"UPDATE TArchiveSeal SET PMeasure = -1 WHERE PMeasure = " + a,
                                "UPDATE TArchiveSeal SET PMeasure = " + a +
                                    " WHERE PMeasure = " + b,
                                "UPDATE TArchiveSeal SET PMeasure = " + b + " WHERE PMeasure = -1"};
         },
         2, "reordered"},
        {"a test's date changed",
         [](ArchiveChain& t) {
             // The date belongs to the test row itself, so this case covers TMeasure, as the
             // earlier ones cover places and results.
             return QStringList{"UPDATE TMeasure SET PDate = '2020-01-01T00:00:00' WHERE PIndex "
                                "= " +
                                QString::number(t.keys[0])};
         },
         0, "does not match its seal"},
        {"a test added without the archive write",
         [](ArchiveChain&) {
             // The row gets no seal because it bypasses the archive write.
             return QStringList{"INSERT INTO TMeasure (PDate, PPointerTip, PPointerTest) VALUES "
                                "('2026-01-01T10:00:00', 1, 1)"};
         },
         -1, "not in the chain"},
    };
    const QString pristine = dir.filePath(QStringLiteral("pristine.sqlite"));
    // Closed first so that the copy is taken of a file this test no longer has open.
    data::DbConnection::Close(kName);
    ASSERT_TRUE(QFile::copy(file, pristine));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // QFile::copy() does not overwrite an existing file, so the changed one has to go first.
        // Starting each case from the untouched copy keeps the changes from adding up.
        QFile::remove(file);
        ASSERT_TRUE(QFile::copy(pristine, file));
        QString error;
        // The restored file has the same PIndex values, so keys stays valid for every case.
        ASSERT_TRUE(data::DbConnection::Open(file, kName, &error));
        for (const QString& sql : c.tamper(*this))
            Exec(sql);
        qint64 named = c.named >= 0 ? keys[c.named] : 0;
        if (c.named < 0) {
            QSqlQuery q(db());
            // The inserted test has the highest PIndex, since the table holds only the four
            // archived tests besides it.
            q.exec(QStringLiteral("SELECT max(PIndex) FROM TMeasure"));
            q.next();
            named = q.value(0).toLongLong();
        }
        data::DbConnection::Close(kName);
        const ToolRun r = Tool({"verify", file});
        EXPECT_EQ(r.code, 4) << r.out.toStdString();
        // The space after the number matters: "test 1 " does not match a message about test 12.
        EXPECT_TRUE(r.err.contains(QStringLiteral("test %1 ").arg(named))) << r.err.toStdString();
        EXPECT_TRUE(r.err.contains(QLatin1String(c.reason))) << r.err.toStdString();
    }
    // Puts back the untouched file and the open connection, the state SetUp() left.
    ASSERT_TRUE(QFile::remove(file) && QFile::copy(pristine, file));
    QString error;
    ASSERT_TRUE(data::DbConnection::Open(file, kName, &error));
}

// The same edit made with the sqlite3 program, as anyone with the file could.
TEST_F(ArchiveChain, AResultEditedWithTheSqliteProgramIsNamed) {
    // Has to be looked up while the connection is still open; the number then goes into the
    // command for the other program.
    const qint64 result = FirstResult(keys[3]);
    data::DbConnection::Close(kName);
    QProcess sqlite;
    sqlite.start(
        QStringLiteral("sqlite3"),
        {file, QStringLiteral("UPDATE TResult SET PMeasure = 0.5 WHERE PIndex = %1").arg(result)});
    // This is also false when the program could not be started, so the test needs sqlite3 on the
    // search path.
    ASSERT_TRUE(sqlite.waitForFinished(30000));
    ASSERT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
    const ToolRun r = Tool({"verify", file});
    EXPECT_EQ(r.code, 4);
    EXPECT_TRUE(r.err.contains(QStringLiteral("test %1 does not match its seal").arg(keys[3])))
        << r.err.toStdString();
    QString error;
    ASSERT_TRUE(data::DbConnection::Open(file, kName, &error));
}

// The editor's delete leaves a tombstone with who and why; the chain stays whole, also for tests
// archived after it. Without a reason nothing is deleted.
TEST_F(ArchiveChain, TheEditorsDeleteIsNoBreak) {
    QString error;
    // A reason of nothing but spaces counts as no reason.
    EXPECT_FALSE(catalog::ArchiveSearch(db()).remove({keys[1]}, QStringLiteral("  "), &error));
    ASSERT_TRUE(catalog::ArchiveSearch(db()).remove(
        {keys[1], keys[2]}, QStringLiteral("ошибочный тип счетчика"), &error))
        << error.toStdString();
    const auto tomb = reports::ArchiveSeal::TombstoneOf(db(), keys[1]);
    ASSERT_TRUE(tomb);
    EXPECT_EQ(tomb->why, QStringLiteral("ошибочный тип счетчика"));
    EXPECT_FALSE(tomb->who.isEmpty());
    // The seal is still there after the delete, and the tombstone repeats its hash. That ties the
    // tombstone to this particular content.
    EXPECT_EQ(tomb->hash, reports::ArchiveSeal::Of(db(), keys[1])->hash);
    // Archived after the delete, so its seal has to follow on from a chain that contains two
    // deleted tests.
    ASSERT_TRUE(ArchiveTests(db(), 1, 1, 2, &error)) << error.toStdString();
    data::DbConnection::Close(kName);
    ToolRun r = Tool({"verify", file});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    // Four tests less two deleted plus one new gives 3, and the two tombstones give the 2.
    EXPECT_TRUE(r.out.contains(QStringLiteral("intact, 3 tests, 2 deleted")))
        << r.out.toStdString();

    // A tombstone does not cover a test deleted with a tool afterwards.
    ASSERT_TRUE(data::DbConnection::Open(file, kName, &error));
    // keys[3] has a seal but no tombstone of its own, so those of keys[1] and keys[2] do not
    // excuse it.
    Exec(QStringLiteral("DELETE FROM TMeasure WHERE PIndex = %1").arg(keys[3]));
    data::DbConnection::Close(kName);
    r = Tool({"verify", file});
    EXPECT_EQ(r.code, 4);
    EXPECT_TRUE(r.err.contains(QStringLiteral("test %1 is missing").arg(keys[3])));
    ASSERT_TRUE(data::DbConnection::Open(file, kName, &error));
}

// Tests archived before the file had a chain are named until `provixm-db chain` seals them;
// sealing again adds nothing and does not cover a change made after it.
TEST_F(ArchiveChain, TestsArchivedBeforeTheChainAreSealedByTheChainStep) {
    // Dropping the seals leaves the archived tests in place, which imitates a file from before the
    // chain.
    Exec(QStringLiteral("DROP TABLE TArchiveSeal"));
    data::DbConnection::Close(kName);
    ToolRun r = Tool({"verify", file});
    EXPECT_EQ(r.code, 4);
    EXPECT_TRUE(
        r.err.contains(QStringLiteral("test %1 was archived before the chain began").arg(keys[0])))
        << r.err.toStdString();
    r = Tool({"chain", file});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("4 tests sealed")));
    // The second run finds the four seals of the first and has nothing to add.
    r = Tool({"chain", file});
    EXPECT_TRUE(r.out.contains(QStringLiteral("0 tests sealed")));
    EXPECT_EQ(Tool({"verify", file}).code, 0);
    QString error;
    ASSERT_TRUE(data::DbConnection::Open(file, kName, &error));
    Exec(QStringLiteral("UPDATE TPositionCH SET PTotal = 1 WHERE PSecIndex = %1").arg(keys[0]));
    data::DbConnection::Close(kName);
    // The step succeeds but leaves the existing seal of keys[0] alone. Had it sealed the edited
    // content anew, the verify below would pass.
    EXPECT_EQ(Tool({"chain", file}).code, 0);
    r = Tool({"verify", file});
    EXPECT_EQ(r.code, 4);
    EXPECT_TRUE(r.err.contains(QStringLiteral("test %1 does not match").arg(keys[0])));
    ASSERT_TRUE(data::DbConnection::Open(file, kName, &error));
}

// A signed test's check code verifies against the file, and fails once a result is edited, for
// another stand's file, or for a code that is none.
TEST_F(ArchiveChain, ASignedProtocolsCheckCodeVerifiesUntilTheResultIsEdited) {
    QString error;
    const auto signoff =
        reports::TestSignOff::Sign(db(), keys[2], QStringLiteral("Иванов"), &error);
    ASSERT_TRUE(signoff) << error.toStdString();
    // The signature carries the hash of the seal, so it vouches for the content as it was
    // archived.
    EXPECT_EQ(signoff->hash, reports::ArchiveSeal::Of(db(), keys[2])->hash);
    // A second signature is refused even under another name, and the error says that the test is
    // already signed.
    EXPECT_FALSE(reports::TestSignOff::Sign(db(), keys[2], QStringLiteral("Петров"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("уже подписано")));
    QString stand;
    {
        // The block ends the life of this handle before the connection is closed below.
        QSqlDatabase local = db();
        stand = LabOutbox::StandIdentity(local);
    }
    // Stand, test key and sealed hash together make the code. It is built once, before the edit,
    // and used again after it.
    const QString code = reports::ProtocolCheckCode{stand, keys[2], signoff->hash}.text();
    data::DbConnection::Close(kName);

    ToolRun r = Tool({"verify-protocol", file, code});
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("unchanged")));
    const QString otherStand =
        reports::ProtocolCheckCode{QStringLiteral("Стенд | 9"), keys[2], signoff->hash}.text();
    // The stand's name contains the character "|", which also appears between the parts of the
    // malformed code below, and it has to come back from parse() whole.
    EXPECT_EQ(reports::ProtocolCheckCode::parse(otherStand)->stand, QStringLiteral("Стенд | 9"));
    // Key and hash are right here, so only the stand's name can make the tool refuse.
    EXPECT_EQ(Tool({"verify-protocol", file, otherStand}).code, 4);
    EXPECT_EQ(Tool({"verify-protocol", file, QStringLiteral("ProvixM|x|1|abc")}).code, 4);

    ASSERT_TRUE(data::DbConnection::Open(file, kName, &error));
    // Edits PSKOMeasure where the earlier cases edit PMeasure, so the seal has to cover this
    // column of a result too.
    Exec(QStringLiteral("UPDATE TResult SET PSKOMeasure = 0 WHERE PIndex = %1")
             .arg(FirstResult(keys[2])));
    data::DbConnection::Close(kName);
    // The very code that passed with 0 above now gives 4, because the file changed and the code
    // did not.
    r = Tool({"verify-protocol", file, code});
    EXPECT_EQ(r.code, 4);
    EXPECT_TRUE(r.err.contains(QStringLiteral("changed after it was sealed")))
        << r.err.toStdString();
    ASSERT_TRUE(data::DbConnection::Open(file, kName, &error));
}

} // namespace provixm::labarchive::test
