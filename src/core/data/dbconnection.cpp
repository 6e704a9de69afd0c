#include "data/dbconnection.h"

#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace provixm::data {

bool DbConnection::Open(const QString& file, const QString& name, QString* error, bool create) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        // A URI with mode=rw makes the engine refuse a missing file instead of creating it.
        QString uri =
            QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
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
    QSqlDatabase::removeDatabase(name);
    return false;
}

void DbConnection::Close(const QString& name) {
    {
        QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.isValid())
            db.close();
    }
    QSqlDatabase::removeDatabase(name);
}

QString DbConnection::EngineMessage(const QSqlError& e) {
    return e.databaseText().isEmpty() ? e.text() : e.databaseText();
}

bool DbConnection::InTransaction(QSqlDatabase& db, const std::function<bool()>& steps,
                                 QString* error) {
    if (!db.transaction()) {
        if (error)
            *error = EngineMessage(db.lastError());
        return false;
    }
    if (!steps()) {
        db.rollback();
        return false;
    }
    if (!db.commit()) {
        if (error)
            *error = EngineMessage(db.lastError());
        db.rollback();
        return false;
    }
    return true;
}

} // namespace provixm::data
