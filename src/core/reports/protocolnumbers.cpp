/*
 * Remembers which protocol number belongs to which archived test, in a table of its own keyed by
 * the test. Keep creates the table when needed, while Of and Forget look for it first and treat
 * its absence as no number kept, so reading does not change the database.
 */
#include "core/reports/protocolnumbers.h"

#include "core/data/dbconnection.h"

#include <QSqlQuery>
#include <QVariant>

namespace provixm::reports {

namespace {

const QString kTable = QStringLiteral("TProtocolNumber");

bool holds(const QSqlDatabase& db) {
    return db.tables().contains(kTable);
}

} // namespace

bool ProtocolNumbers::Ensure(const QSqlDatabase& db, QString* error) {
    return data::DbConnection::Exec(
        db,
        QStringLiteral("CREATE TABLE IF NOT EXISTS TProtocolNumber (PMeasure INTEGER "
                       "PRIMARY KEY, NumProtocol INTEGER NOT NULL)"),
        {}, error);
}

// The first number kept for a test stays. PMeasure is the primary key, so with 5 stored for a test
// a later call with 7 is ignored by the INSERT and the row still says 5.
bool ProtocolNumbers::Keep(const QSqlDatabase& db, qint64 measure, int number, QString* error) {
    return Ensure(db, error) &&
           data::DbConnection::Exec(
               db,
               QStringLiteral(
                   "INSERT OR IGNORE INTO TProtocolNumber (PMeasure, NumProtocol) VALUES (?, ?)"),
               {measure, number}, error);
}

std::optional<int> ProtocolNumbers::Of(const QSqlDatabase& db, qint64 measure) {
    if (!holds(db))
        return std::nullopt;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT NumProtocol FROM TProtocolNumber WHERE PMeasure = ?"));
    q.addBindValue(measure);
    // A failed query and a test without a number both give nullopt, so the caller cannot tell them
    // apart.
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toInt();
}

bool ProtocolNumbers::Forget(const QSqlDatabase& db, qint64 measure, QString* error) {
    // With no table there is nothing to delete, which counts as success.
    if (!holds(db))
        return true;
    return data::DbConnection::Exec(
        db, QStringLiteral("DELETE FROM TProtocolNumber WHERE PMeasure = ?"), {measure}, error);
}

} // namespace provixm::reports
