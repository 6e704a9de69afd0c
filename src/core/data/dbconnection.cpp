/*
 * Opens, closes and queries named SQLite connections through Qt's SQL layer. Open and OpenReadOnly
 * register a connection under a name, which other code then uses to fetch it; on failure they
 * remove the name again, so it can be reused. Exec runs one bound statement, and InTransaction
 * wraps several of them so that they are kept together or not at all. Failures come back as false
 * with the engine's message in `error`, which may be null.
 */
#include "core/data/dbconnection.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace provixm::data {

namespace {

QString fileUri(const QString& file) {
    // The encoding keeps special characters of a path out of the URI's syntax: "a?b.db" becomes
    // "a%3Fb.db", so its question mark does not start the parameters.
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
}

// Why `file` cannot be opened as a database, before the engine touches it; empty when it can.
QString refusal(const QString& file, bool create) {
    if (file.trimmed().isEmpty())
        return QStringLiteral("no database file name given");
    if (create)
        return QString();
    QFile f(file);
    if (!f.exists())
        return QString(); // the engine's own message says so
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("%1: %2").arg(file, f.errorString());
    // The length is given because the signature ends in a zero byte, which would otherwise be cut
    // off. An empty or shorter file does not match and is refused too.
    static const QByteArray kHeader("SQLite format 3\0", 16);
    if (f.read(kHeader.size()) != kHeader)
        return QStringLiteral("%1 is not a database file").arg(file);
    return QString();
}

} // namespace

bool DbConnection::Open(const QString& file, const QString& name, QString* error, bool create) {
    if (const QString why = refusal(file, create); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // A URI with mode=rw makes the engine refuse a missing file instead of creating it.
        QString uri = fileUri(file);
        uri += create ? QStringLiteral("?mode=rwc") : QStringLiteral("?mode=rw");
        db.setDatabaseName(uri);
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=%1").arg(BusyTimeoutMs));
        bool ok = db.open();
        QString message;
        if (!ok) {
            message = EngineMessage(db.lastError());
        } else {
            QSqlQuery q(db);
            // The engine answers with the mode now in force, and may keep the old one without
            // reporting an error, so the answer itself is checked below.
            ok = q.exec(QStringLiteral("PRAGMA journal_mode=WAL")) && q.next();
            if (!ok)
                message = EngineMessage(q.lastError());
            else if (q.value(0).toString().compare(QLatin1String("wal"), Qt::CaseInsensitive))
                ok = false,
                message =
                    QStringLiteral("journal mode %1 instead of wal").arg(q.value(0).toString());
        }
        if (ok)
            return true;
        if (error)
            *error = message;
        db.close();
    }
    // Runs after the inner block because Qt needs every handle and query of a connection gone
    // before its name is removed.
    QSqlDatabase::removeDatabase(name);
    return false;
}

bool DbConnection::OpenReadOnly(const QString& file, const QString& name, QString* error) {
    if (file.trimmed().isEmpty()) {
        if (error)
            *error = refusal(file, false);
        return false;
    }
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // Without a -wal file no other connection is writing: the file is read as it stands,
        // so that the engine makes no -wal and -shm files beside it.
        QString uri = fileUri(file) + QStringLiteral("?mode=ro");
        if (!QFileInfo::exists(file + QStringLiteral("-wal")))
            uri += QStringLiteral("&immutable=1");
        db.setDatabaseName(uri);
        db.setConnectOptions(
            QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=%1")
                .arg(BusyTimeoutMs));
        if (db.open())
            return true;
        if (error)
            *error = EngineMessage(db.lastError());
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return false;
}

void DbConnection::Close(const QString& name) {
    {
        // The false keeps Qt from opening a closed connection just to close it.
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString DbConnection::EngineMessage(const QSqlError& e) {
    // The engine's own text is preferred; an error raised in the driver may have none, and then
    // the general text is used.
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

bool DbConnection::QueryFailed(const QSqlQuery& q, QString* error) {
    if (error)
        *error = EngineMessage(q.lastError());
    return false;
}

bool DbConnection::Exec(const QSqlDatabase& db, const QString& sql, const QVariantList& binds,
                        QString* error, QSqlQuery* out) {
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return QueryFailed(q, error);
    // Values are bound by position from 0, so their order must be that of the question marks.
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    if (!q.exec())
        return QueryFailed(q, error);
    // The query is handed over before its first row, so the caller must call next() before
    // reading. On failure `out` is left untouched.
    if (out)
        *out = std::move(q);
    return true;
}

bool DbConnection::InTransaction(QSqlDatabase& db, const std::function<bool()>& steps,
                                 QString* error) {
    // SQLite does not nest transactions: called inside one, this fails and the steps do not run.
    if (!db.transaction()) {
        if (error)
            *error = EngineMessage(db.lastError());
        return false;
    }
    // The steps must fill in `error` themselves; only failures of the transaction's own begin and
    // commit are reported here.
    if (!steps()) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        if (error)
            *error = EngineMessage(db.lastError());
        // A failed commit, for example on a busy file, can leave the transaction open, and the
        // next one could not begin.
        db.rollback();
        return false;
    }
    return true;
}

} // namespace provixm::data
