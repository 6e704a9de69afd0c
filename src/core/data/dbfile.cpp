/*
 * Creates database files and checks existing ones. Init and Check each open a connection under a
 * name of their own, work on it through a QSqlDatabase handle in an inner block, and close it only
 * after that block has ended. Init deletes what it made when a step fails. CheckForWork chains the
 * schema check and the permission check.
 */
#include "core/data/dbfile.h"

#include "core/data/dbconnection.h"
#include "core/data/sampledata.h"
#include "core/data/schema.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

namespace provixm::data {

namespace {
// Qt keeps connections by name for the whole process, and a second one with the same name replaces
// the first. The counter is shared by both callers, so an "init-0" is followed by a "check-1".
QString connectionName(const char* what) {
    static QAtomicInt counter;
    return QStringLiteral("provixm-dbfile-%1-%2")
        .arg(QLatin1String(what))
        .arg(counter.fetchAndAddRelaxed(1));
}
} // namespace

bool DbFile::Init(const QString& file, bool sample, QString* error) {
    if (file.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("no database file name given");
        return false;
    }
    // Has to come before Open, which may create the file: the clean-up at the end deletes `file`,
    // and may do so only because nothing was there at the start.
    if (QFileInfo::exists(file)) {
        if (error)
            *error = QStringLiteral("%1 already exists; not overwritten").arg(file);
        return false;
    }
    const QString name = connectionName("init");
    if (!DbConnection::Open(file, name, error, true))
        return false;
    // The block destroys `db` before Close; Qt requires that no handle is left when a connection
    // is removed. `ok` outlives it for the clean-up.
    bool ok;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        ok = Schema::Create(db, error) && (!sample || SampleData::Fill(db, error));
    }
    DbConnection::Close(name);
    if (!ok) {
        QFile::remove(file);
        QFile::remove(file + QStringLiteral("-wal"));
        QFile::remove(file + QStringLiteral("-shm"));
    }
    return ok;
}

QStringList DbFile::Check(const QString& file) {
    if (file.trimmed().isEmpty())
        return {QStringLiteral("no database file name given")};
    if (!QFileInfo::exists(file))
        return {QStringLiteral("%1: no such file").arg(file)};
    const QString name = connectionName("check");
    QString error;
    if (!DbConnection::OpenReadOnly(file, name, &error))
        return {QStringLiteral("%1: %2").arg(file, error)};
    QStringList problems;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        problems = Schema::Check(db);
    }
    DbConnection::Close(name);
    return problems;
}

QStringList DbFile::CheckForWork(const QString& file) {
    // The permissions are looked at only when the schema has no problems, so a missing file is
    // reported once.
    const QStringList problems = Check(file);
    return problems.isEmpty() ? CheckWritable(file) : problems;
}

QStringList DbFile::CheckWritable(const QString& file) {
    QStringList problems;
    const QFileInfo info(file);
    if (!info.exists())
        return {QStringLiteral("%1: no such file").arg(file)};
    // A file without any write permission is read-only also for a user who could override it.
    constexpr auto kWrite = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (!info.isWritable() || !(info.permissions() & kWrite))
        problems << QStringLiteral("%1: read-only; the archive could not be written").arg(file);
    else if (!QFileInfo(info.absolutePath()).isWritable())
        problems << QStringLiteral("%1: its folder is read-only; the database cannot be written")
                        .arg(file);
    return problems;
}

} // namespace provixm::data
