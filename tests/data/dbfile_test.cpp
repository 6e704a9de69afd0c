/*
 * Makes sure that checking a database, or failing to open one, leaves its folder exactly as it
 * was, and that empty names and read-only files are refused. The tests take a snapshot of names
 * and contents, or know what it should be, and compare it after the call, which also reveals new
 * files beside the database. The tool runs as a separate process; the library calls are made
 * directly.
 */
#include "datafixture.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <functional>

namespace provixm::data::test {
namespace {

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray bytes(const QString& file) {
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file of the folder with its contents.
QMap<QString, QByteArray> folder(const QString& path) {
    QMap<QString, QByteArray> all;
    for (const QString& name : QDir(path).entryList(QDir::Files | QDir::Hidden))
        all[name] = bytes(QDir(path).filePath(name));
    return all;
}

// The tool works inside the test's own folder, so a file it made under a relative name would show
// up in the snapshot.
int runTool(const QString& workDir, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.start(PROVIXM_DB_TOOL, args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return p.exitCode();
}

// A database file in the rollback journal mode, as another program may leave it.
void makeJournalDatabase(const QString& file) {
    const QString name = QStringLiteral("journal-maker");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE TTip (PIndex INTEGER)")));
        db.close();
    }
    // Qt wants no QSqlDatabase or QSqlQuery left on a connection when it is removed, hence the
    // inner block around both.
    QSqlDatabase::removeDatabase(name);
}

TEST(DbCheck, ChangesNothingInOrBesideTheFile) {
    const struct {
        const char* what;
        std::function<void(const QString&)> make;
        int status;
    } cases[] = {
        {"empty file", [](const QString& f) { QFile(f).open(QIODevice::WriteOnly); }, 1},
        {"text file",
         [](const QString& f) {
             QFile out(f);
             out.open(QIODevice::WriteOnly);
             out.write("not a database\n");
         },
         1},
        {"rollback journal database", makeJournalDatabase, 1},
        {"sample database",
         [](const QString& f) {
             QString error;
             ASSERT_TRUE(DbFile::Init(f, true, &error)) << error.toStdString();
         },
         0},
    };
    for (const auto& c : cases) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("db.sqlite"));
        c.make(file);
        // Taken after the file is made and before the tool runs, so only what the tool does can
        // make a difference.
        const auto before = folder(dir.path());
        EXPECT_EQ(runTool(dir.path(), {"check", file}), c.status) << c.what;
        EXPECT_EQ(folder(dir.path()), before) << c.what;
    }
}

TEST(DbCheck, EmptyFileNameIsRefusedAndNothingIsMade) {
    for (const char* command : {"init", "check"}) {
        QTemporaryDir dir;
        // SQLite accepts an empty name and opens a temporary database for it, so the refusal has
        // to come from an explicit check.
        EXPECT_EQ(runTool(dir.path(), {command, ""}), 1) << command;
        EXPECT_TRUE(folder(dir.path()).isEmpty()) << command;
    }
    QString error;
    EXPECT_FALSE(DbFile::Init(QString(), true, &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(DbOpen, FailedOpenNeverWritesToTheFile) {
    // An empty file is a valid empty database to SQLite, and a first write would fill it. Text
    // fails for another reason: it is no database at all.
    for (const QByteArray& content : {QByteArray(), QByteArray("not a database\n")}) {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("db.sqlite"));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(content);
        out.close();
        QString error;
        EXPECT_FALSE(DbConnection::Open(file, QStringLiteral("refused"), &error));
        EXPECT_FALSE(error.isEmpty());
        testsupport::ScriptedOperator ui;
        // The data module is tried on the same file, and the contents are compared after both
        // attempts.
        TDM dm(ui);
        EXPECT_FALSE(dm.DataModuleCreate(file));
        EXPECT_EQ(folder(dir.path()), (QMap<QString, QByteArray>{{"db.sqlite", content}}));
    }
}

TEST(DbCheck, ForWorkRefusesAReadOnlyFile) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("db.sqlite"));
    QString error;
    ASSERT_TRUE(DbFile::Init(file, true, &error)) << error.toStdString();
    // The file passes first, so the single problem below can only come from the removed write
    // permission.
    EXPECT_EQ(DbFile::CheckForWork(file), QStringList());
    ASSERT_TRUE(QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup));
    const QStringList problems = DbFile::CheckForWork(file);
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("read-only")));
}

} // namespace
} // namespace provixm::data::test
