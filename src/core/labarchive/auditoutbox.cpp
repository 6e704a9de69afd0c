/*
 * Reads audit events in key order and remembers, in a one-row table, the highest key the server
 * has acknowledged. A sender asks Events for what follows a key, delivers it, and calls MarkSent
 * once the server has the events for good; marking sooner would make later sends skip events that
 * were lost.
 */
#include "core/labarchive/auditoutbox.h"

#include "core/data/dbconnection.h"

#include <QSqlQuery>
#include <QVariant>

namespace provixm::labarchive {

namespace {

// The comparison is case-sensitive, so the name must be spelled as in the CREATE statement. A
// failed query counts as no table.
bool HasTable(QSqlDatabase& db, const QString& name) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(name);
    return q.exec() && q.next();
}

// One value of a single-row query; `fallback` when there is none.
qint64 Scalar(QSqlDatabase& db, const QString& sql, const QVariantList& binds, qint64 fallback) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    QString error;
    // A failed query and an empty result both give the fallback, and the error text is dropped.
    if (!data::DbConnection::Exec(db, sql, binds, &error, &q) || !q.next())
        return fallback;
    return q.value(0).toLongLong();
}

} // namespace

// AuditForward builds its COPY column list from this order and takes the first value of the last
// event as the new mark, so PIndex has to stay in front.
const QStringList& AuditOutbox::Columns() {
    static const QStringList columns{
        QStringLiteral("PIndex"),  QStringLiteral("PTime"), QStringLiteral("PUser"),
        QStringLiteral("POsUser"), QStringLiteral("PHost"), QStringLiteral("PAction"),
        QStringLiteral("PTable"),  QStringLiteral("PKey"),  QStringLiteral("PName"),
        QStringLiteral("PBefore"), QStringLiteral("PAfter")};
    return columns;
}

qint64 AuditOutbox::LastSent(QSqlDatabase& db) {
    // Before the first acknowledgement the table does not exist, which is a normal state and means
    // 0.
    if (!HasTable(db, QStringLiteral("TLabAuditSent")))
        return 0;
    return Scalar(db, QStringLiteral("SELECT PLastIndex FROM TLabAuditSent WHERE PIndex = 1"), {},
                  0);
}

qint64 AuditOutbox::Waiting(QSqlDatabase& db) {
    if (!HasTable(db, QStringLiteral("TAuditEvent")))
        return 0;
    // With the mark at 40 and keys 38 to 43 in the trail, 41, 42 and 43 wait, so the result is 3.
    return Scalar(db, QStringLiteral("SELECT count(*) FROM TAuditEvent WHERE PIndex > ?"),
                  {LastSent(db)}, 0);
}

// The key `after` itself is excluded, so passing the last key of one batch fetches the next
// without overlap, gaps in the keys included.
bool AuditOutbox::Events(QSqlDatabase& db, qint64 after, int limit, QList<QVariantList>* events,
                         QString* error) {
    events->clear();
    // A file without an audit trail has nothing to send, which is success with an empty list.
    if (!HasTable(db, QStringLiteral("TAuditEvent")))
        return true;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!data::DbConnection::Exec(db,
                                  QStringLiteral("SELECT %1 FROM TAuditEvent WHERE PIndex > ? "
                                                 "ORDER BY PIndex LIMIT ?")
                                      .arg(Columns().join(QStringLiteral(", "))),
                                  {after, limit}, error, &q))
        return false;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < Columns().size(); ++i)
            row << q.value(i);
        events->append(row);
    }
    return true;
}

// The CHECK on PIndex holds the table to one row, and max() keeps the higher key: with 120 stored,
// marking 100 leaves 120. If the table cannot be created, the insert is not tried.
bool AuditOutbox::MarkSent(QSqlDatabase& db, qint64 last, QString* error) {
    return data::DbConnection::Exec(db,
                                    QStringLiteral("CREATE TABLE IF NOT EXISTS TLabAuditSent "
                                                   "(PIndex INTEGER PRIMARY KEY CHECK (PIndex = "
                                                   "1), PLastIndex INTEGER NOT NULL)"),
                                    {}, error) &&
           data::DbConnection::Exec(
               db,
               QStringLiteral("INSERT INTO TLabAuditSent (PIndex, PLastIndex) VALUES (1, ?) ON "
                              "CONFLICT (PIndex) DO UPDATE SET PLastIndex = "
                              "max(PLastIndex, excluded.PLastIndex)"),
               {last}, error);
}

} // namespace provixm::labarchive
