/*
 * Gives each test a database of its own on a PostgreSQL server and stand files in a temporary
 * folder. SetUp creates the database through the admin address and has the archive tables made in
 * it; TearDown drops it through the same admin database. In between, a test makes a stand file,
 * forwards its queue to the server and looks at either side with plain SQL. Database work goes
 * through OnServer and OnFile, which open a connection for one callback and close it afterwards.
 */
#include "labfixture.h"

#include "archivedtests.h"
#include "core/data/dbconnection.h"
#include "core/data/dbfile.h"
#include "core/labarchive/serverschema.h"
#include "core/outbox/laboutbox.h"

#include <QAtomicInt>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

namespace provixm::labarchive::test {

namespace {

// One counter serves both kinds, so names run labtest-server-0, labtest-file-1 and so on. Qt keeps
// connections by name for the whole process, and a second one under a name in use would replace
// the first; ForwardOnce holds two at a time.
QString UniqueName(const char* what) {
    static QAtomicInt counter;
    return QStringLiteral("labtest-%1-%2")
        .arg(QLatin1String(what))
        .arg(counter.fetchAndAddRelaxed(1));
}

// Runs `work` on a fresh connection to `address`; false with the message when it cannot open.
bool OnServer(const ServerAddress& address, const std::function<void(QSqlDatabase&)>& work,
              QString* error) {
    const QString name = UniqueName("server");
    if (!address.Open(name, error))
        return false;
    {
        // The handle lives in a block of its own because Qt wants no QSqlDatabase copy left when a
        // connection is removed; the work must not keep one either.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        work(db);
    }
    data::DbConnection::Close(name);
    return true;
}

bool OnFile(const QString& file, const std::function<void(QSqlDatabase&)>& work) {
    const QString name = UniqueName("file");
    QString error;
    if (!data::DbConnection::Open(file, name, &error))
        return false;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        work(db);
    }
    data::DbConnection::Close(name);
    return true;
}

} // namespace

void LabArchiveTest::SetUp() {
    ASSERT_TRUE(dir.isValid());
    const QString url = qEnvironmentVariable("PROVIXM_LABARCHIVE_URL");
    const bool required = qEnvironmentVariable("PROVIXM_LABARCHIVE_REQUIRED") == QLatin1String("1");
    // Both ways out return from SetUp before adminDatabase is set, so TearDown finds nothing to
    // drop.
    if (url.isEmpty()) {
        const QString why = qEnvironmentVariable(
            "PROVIXM_LABARCHIVE_START_ERROR",
            QStringLiteral("PROVIXM_LABARCHIVE_URL is not set: scripts/test starts a private "
                           "PostgreSQL server for these tests and sets it"));
        if (required)
            FAIL() << "the laboratory archive server is missing: " << why.toStdString();
        GTEST_SKIP() << why.toStdString();
    }
    QString error;
    ServerAddress admin;
    ASSERT_TRUE(ServerAddress::fromUrl(url, &admin, &error)) << error.toStdString();
    adminDatabase = admin.database;
    server = admin;
    // The 32 hex digits of the UUID are cut to 16, so the name has 26 characters, all lower case
    // letters, digits and underscores: PostgreSQL takes it unquoted and within its 63-byte limit.
    server.database =
        QStringLiteral("provixm_t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
    bool created = false;
    ASSERT_TRUE(OnServer(
        admin,
        [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            created = q.exec(QStringLiteral("CREATE DATABASE %1").arg(server.database));
            if (!created)
                error = q.lastError().text();
        },
        &error))
        << "the laboratory archive server cannot be reached: " << error.toStdString();
    ASSERT_TRUE(created) << error.toStdString();
    bool ready = false;
    ASSERT_TRUE(OnServer(
        server, [&](QSqlDatabase& db) { ready = ServerSchema::Init(db, &error); }, &error))
        << error.toStdString();
    ASSERT_TRUE(ready) << error.toStdString();
}

// GoogleTest calls this after a failed or skipped SetUp too, so it must cope with a database that
// was never made. A stopped server is started first, or the drop could not connect.
void LabArchiveTest::TearDown() {
    if (stopped)
        ServerControl(QStringLiteral("start"));
    if (adminDatabase.isEmpty())
        return;
    // PostgreSQL refuses to drop the database a session is connected to, so the drop goes through
    // the admin one.
    ServerAddress admin = server;
    admin.database = adminDatabase;
    QString error;
    OnServer(
        admin,
        [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            // FORCE ends sessions still connected to the database, which would otherwise block the
            // drop; IF EXISTS covers a SetUp that failed before creating it.
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(server.database));
        },
        &error);
}

QString LabArchiveTest::MakeStand(const QString& stand, int tests, int places, int points,
                                  bool kept) {
    static QAtomicInt counter;
    const QString file =
        dir.filePath(QStringLiteral("stand%1.sqlite").arg(counter.fetchAndAddRelaxed(1)));
    QString error;
    EXPECT_TRUE(data::DbFile::Init(file, true, &error)) << error.toStdString();
    bool ok = false;
    EXPECT_TRUE(OnFile(file, [&](QSqlDatabase& db) {
        ok = LabOutbox::SetStandIdentity(db, stand, &error) &&
             ArchiveTests(db, tests, places, points, &error, kept);
    }));
    EXPECT_TRUE(ok) << error.toStdString();
    return file;
}

bool LabArchiveTest::ArchiveMore(const QString& file, int tests, int places, int points) {
    bool ok = false;
    QString error;
    OnFile(file, [&](QSqlDatabase& db) { ok = ArchiveTests(db, tests, places, points, &error); });
    EXPECT_TRUE(ok) << error.toStdString();
    return ok;
}

// The local connection stays open around the server one, since the forwarder works on both. When
// the file does not open, the result is returned as constructed.
ForwardResult LabArchiveTest::ForwardOnce(const QString& file, const ServerAddress& address,
                                          const std::function<void(qint64)>& onSent) {
    ForwardResult result;
    OnFile(file, [&](QSqlDatabase& local) {
        QString error;
        const bool reached = OnServer(
            address,
            [&](QSqlDatabase& db) {
                LabForwarder forwarder(local, db);
                if (onSent)
                    forwarder.setOnSent(onSent);
                result = forwarder.forward();
            },
            &error);
        // The forwarder never ran, so the result is filled in here: the connection message and the
        // number of entries still queued in the file.
        if (!reached) {
            result.error = error;
            result.queued = LabOutbox::Count(local, OutboxState::Queued);
        }
    });
    return result;
}

// The value is copied out before the query and its connection go. A statement that fails or gives
// no row fails the test and returns an invalid QVariant; a row holding NULL is no failure.
QVariant LabArchiveTest::ServerScalar(const QString& sql) const {
    QVariant v;
    QString error;
    const bool reached = OnServer(
        server,
        [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            if (q.exec(sql) && q.next())
                v = q.value(0);
            else
                ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
        },
        &error);
    if (!reached)
        ADD_FAILURE() << error.toStdString();
    return v;
}

bool LabArchiveTest::ServerExec(const QString& sql) const {
    bool ok = false;
    QString error;
    OnServer(
        server,
        [&](QSqlDatabase& db) {
            QSqlQuery q(db);
            ok = q.exec(sql);
            if (!ok)
                error = q.lastError().text();
        },
        &error);
    EXPECT_TRUE(ok) << sql.toStdString() << ": " << error.toStdString();
    return ok;
}

QVariant LabArchiveTest::LocalScalar(const QString& file, const QString& sql) {
    QVariant v;
    OnFile(file, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        if (q.exec(sql) && q.next())
            v = q.value(0);
        else
            ADD_FAILURE() << sql.toStdString() << ": " << q.lastError().text().toStdString();
    });
    return v;
}

bool LabArchiveTest::LocalExec(const QString& file, const QString& sql) {
    bool ok = false;
    OnFile(file, [&](QSqlDatabase& db) {
        QSqlQuery q(db);
        ok = q.exec(sql);
    });
    return ok;
}

bool LabArchiveTest::ServerControl(const QString& command) {
    const QString ctl = qEnvironmentVariable("PROVIXM_LABARCHIVE_CTL");
    if (ctl.isEmpty()) {
        ADD_FAILURE() << "PROVIXM_LABARCHIVE_CTL is not set: the server cannot be stopped";
        return false;
    }
    const bool ok = QProcess::execute(ctl, {command}) == 0;
    // Changed only after the script succeeded, because TearDown relies on it to decide whether a
    // start is needed.
    if (ok)
        stopped = command == QLatin1String("stop");
    return ok;
}

} // namespace provixm::labarchive::test
