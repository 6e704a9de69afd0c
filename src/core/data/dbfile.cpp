#include "data/dbfile.h"

#include "data/dbconnection.h"
#include "data/sampledata.h"
#include "data/schema.h"

#include <QAtomicInt>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>

namespace provixm::data {

namespace {
QString connectionName(const char* what) {
    static QAtomicInt counter;
    return QStringLiteral("provixm-dbfile-%1-%2")
        .arg(QLatin1String(what))
        .arg(counter.fetchAndAddRelaxed(1));
}
} // namespace

bool DbFile::Init(const QString& file, bool sample, QString* error) {
    if (QFileInfo::exists(file)) {
        if (error)
            *error = QStringLiteral("%1 already exists; not overwritten").arg(file);
        return false;
    }
    const QString name = connectionName("init");
    if (!DbConnection::Open(file, name, error, true))
        return false;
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
    if (!QFileInfo::exists(file))
        return {QStringLiteral("%1: no such file").arg(file)};
    const QString name = connectionName("check");
    QString error;
    if (!DbConnection::Open(file, name, &error))
        return {QStringLiteral("%1: %2").arg(file, error)};
    QStringList problems;
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        problems = Schema::Check(db);
    }
    DbConnection::Close(name);
    return problems;
}

} // namespace provixm::data
