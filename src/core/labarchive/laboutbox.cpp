/*
 * Keeps the queue of tests for the laboratory archive in two SQLite tables of the stand's own
 * file, one for the entries and one for the stand's identity. An entry starts as queued, is then
 * marked sent or failed, and a failed one can be put back in the queue. Queue and SetStandIdentity
 * create the tables when needed, while the reading methods take a missing table as an empty one.
 * The integers stored for the states are read back as the enum, so its values are part of the
 * file's format.
 */
#include "core/outbox/laboutbox.h"

#include "core/data/dbconnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QVariant>

namespace provixm::labarchive {

namespace {

// AUTOINCREMENT never hands out a key twice, so the order of PIndex is the order of queueing even
// after rows were deleted. PMeasure is not unique: one test may have several entries.
const char* const kCreateOutbox =
    "CREATE TABLE IF NOT EXISTS \"TLabOutbox\" (\"PIndex\" INTEGER PRIMARY KEY AUTOINCREMENT, "
    "\"PMeasure\" INTEGER NOT NULL, \"PState\" INTEGER NOT NULL, \"PReason\" TEXT, "
    "\"PQueued\" TEXT, \"PSent\" TEXT, \"PAttempts\" INTEGER NOT NULL DEFAULT 0, "
    "\"PPositionsAfter\" INTEGER, \"PResultsAfter\" INTEGER)";
const char* const kCreateStand = "CREATE TABLE IF NOT EXISTS \"TLabStand\" (\"PIndex\" INTEGER "
                                 "PRIMARY KEY AUTOINCREMENT, \"PStand\" TEXT NOT NULL)";

// Returns false in every case, so that callers can write `q.exec() || Fail(q, error)`. `error` may
// be null.
bool Fail(const QSqlQuery& q, QString* error) {
    if (error)
        *error = data::DbConnection::EngineMessage(q.lastError());
    return false;
}

// Placeholders are filled by position: binds[0] goes to the first question mark, and so on.
bool Run(QSqlDatabase& db, const QString& sql, const QVariantList& binds, QString* error) {
    QSqlQuery q(db);
    if (!q.prepare(sql))
        return Fail(q, error);
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    return q.exec() || Fail(q, error);
}

// Local time in whole seconds without an offset. It is fit for display, but not for ordering
// entries across a clock change; PIndex does that.
QString Now() {
    return QDateTime::currentDateTime().toString(Qt::ISODate);
}

bool HasTable(QSqlDatabase& db, const QString& name) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.addBindValue(name);
    return q.exec() && q.next();
}

// `where` goes into the statement as text, so it must be built from constants and numbers as
// below, never from outside input. A missing table or a refused query gives an empty list.
QList<OutboxEntry> Select(QSqlDatabase& db, const QString& where) {
    QList<OutboxEntry> out;
    if (!HasTable(db, QStringLiteral("TLabOutbox")))
        return out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(
            QStringLiteral("SELECT PIndex, PMeasure, PState, PReason, PAttempts, PQueued, PSent, "
                           "PPositionsAfter, PResultsAfter FROM TLabOutbox %1 ORDER BY PIndex")
                .arg(where)))
        return out;
    while (q.next()) {
        OutboxEntry e;
        e.id = q.value(0).toLongLong();
        e.measure = q.value(1).toLongLong();
        e.state = OutboxState(q.value(2).toInt());
        e.reason = q.value(3).toString();
        e.attempts = q.value(4).toInt();
        e.queued = q.value(5).toString();
        e.sent = q.value(6).toString();
        // Both marks stay QVariant to keep NULL apart from 0: LocalArchiveReader searches by the
        // link column for NULL, but reads from the first row on for 0.
        e.positionsAfter = q.value(7);
        e.resultsAfter = q.value(8);
        out << e;
    }
    return out;
}

} // namespace

// Harmless to repeat, as existing tables are left as they are; for the same reason a column added
// to the statements above would not reach a file that already has the table.
bool LabOutbox::Ensure(QSqlDatabase& db, QString* error) {
    return Run(db, QLatin1String(kCreateOutbox), {}, error) &&
           Run(db, QLatin1String(kCreateStand), {}, error);
}

// Must run before the test's positions and results are written, because it notes the highest keys
// present at that moment. With 120 as the highest position key, 120 is stored and the reader later
// starts behind it; an empty table gives 0. It opens no transaction itself.
bool LabOutbox::Queue(QSqlDatabase& db, qint64 measure, QString* error) {
    // The host name becomes the stand's identity with its first queued test, so that a later
    // change of the host name does not make the stand's tests look new to the server.
    return Ensure(db, error) &&
           Run(db,
               QStringLiteral("INSERT INTO TLabStand (PStand) SELECT ? WHERE NOT EXISTS "
                              "(SELECT 1 FROM TLabStand)"),
               {QSysInfo::machineHostName().left(StandLength)}, error) &&
           Run(db,
               QStringLiteral("INSERT INTO TLabOutbox (PMeasure, PState, PQueued, PAttempts, "
                              "PPositionsAfter, PResultsAfter) VALUES (?, ?, ?, 0, "
                              "(SELECT coalesce(max(PIndex), 0) FROM TPositionCH), "
                              "(SELECT coalesce(max(PIndex), 0) FROM TResult))"),
               {measure, int(OutboxState::Queued), Now()}, error);
}

// Until an identity is stored, this gives the same shortened host name that Queue would store, so
// the answer does not change with the first queued test unless the host name does.
QString LabOutbox::StandIdentity(QSqlDatabase& db) {
    if (HasTable(db, QStringLiteral("TLabStand"))) {
        QSqlQuery q(db);
        if (q.exec(QStringLiteral("SELECT PStand FROM TLabStand ORDER BY PIndex DESC LIMIT 1")) &&
            q.next() && !q.value(0).toString().isEmpty())
            return q.value(0).toString();
    }
    return QSysInfo::machineHostName().left(StandLength);
}

bool LabOutbox::SetStandIdentity(QSqlDatabase& db, const QString& name, QString* error) {
    const QString stand = name.trimmed();
    // A name that is too long is refused and not cut, unlike the host name. The length is checked
    // after trimming.
    if (stand.isEmpty() || stand.size() > StandLength) {
        if (error)
            *error = QStringLiteral("a stand identity has 1 to %1 characters").arg(StandLength);
        return false;
    }
    // Delete and insert belong together: with the table empty, StandIdentity would fall back to
    // the host name and the server would see another stand.
    return data::DbConnection::InTransaction(
        db,
        [&] {
            return Ensure(db, error) &&
                   Run(db, QStringLiteral("DELETE FROM TLabStand"), {}, error) &&
                   Run(db, QStringLiteral("INSERT INTO TLabStand (PStand) VALUES (?)"), {stand},
                       error);
        },
        error);
}

QList<OutboxEntry> LabOutbox::Queued(QSqlDatabase& db) {
    return Select(db, QStringLiteral("WHERE PState = %1").arg(int(OutboxState::Queued)));
}

QList<OutboxEntry> LabOutbox::Entries(QSqlDatabase& db) {
    return Select(db, {});
}

// A failed query counts as 0 too, which the worker's round takes as nothing queued.
int LabOutbox::Count(QSqlDatabase& db, OutboxState state) {
    if (!HasTable(db, QStringLiteral("TLabOutbox")))
        return 0;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT count(*) FROM TLabOutbox WHERE PState = ?"));
    q.addBindValue(int(state));
    return q.exec() && q.next() ? q.value(0).toInt() : 0;
}

// Clears the reason left by an earlier attempt. An id that matches no entry changes nothing and
// still returns true, since only the statement's success is reported.
bool LabOutbox::MarkSent(QSqlDatabase& db, qint64 id, QString* error) {
    return Run(db,
               QStringLiteral("UPDATE TLabOutbox SET PState = ?, PSent = ?, PReason = NULL, "
                              "PAttempts = PAttempts + 1 WHERE PIndex = ?"),
               {int(OutboxState::Sent), Now(), id}, error);
}

bool LabOutbox::MarkFailed(QSqlDatabase& db, qint64 id, const QString& reason, QString* error) {
    return Run(db,
               QStringLiteral("UPDATE TLabOutbox SET PState = ?, PReason = ?, "
                              "PAttempts = PAttempts + 1 WHERE PIndex = ?"),
               {int(OutboxState::Failed), reason, id}, error);
}

// Leaves the state alone, so a queued entry stays in the queue with the reason noted and one more
// attempt counted.
bool LabOutbox::NoteAttempt(QSqlDatabase& db, qint64 id, const QString& reason, QString* error) {
    return Run(db,
               QStringLiteral("UPDATE TLabOutbox SET PReason = ?, PAttempts = PAttempts + 1 "
                              "WHERE PIndex = ?"),
               {reason, id}, error);
}

// Returns the number of entries put back, or -1 when the update fails. They keep their PIndex and
// so return to their old place, ahead of tests queued later; reason and attempt count stay as
// well.
int LabOutbox::Retry(QSqlDatabase& db, std::optional<qint64> measure, QString* error) {
    if (!HasTable(db, QStringLiteral("TLabOutbox")))
        return 0;
    QSqlQuery q(db);
    q.prepare(QStringLiteral("UPDATE TLabOutbox SET PState = ? WHERE PState = ?") +
              (measure ? QStringLiteral(" AND PMeasure = ?") : QString()));
    q.addBindValue(int(OutboxState::Queued));
    q.addBindValue(int(OutboxState::Failed));
    // The third placeholder exists only when a test was given, so its value is bound under the
    // same condition.
    if (measure)
        q.addBindValue(*measure);
    if (!q.exec()) {
        Fail(q, error);
        return -1;
    }
    return q.numRowsAffected();
}

QString LabOutbox::StateText(OutboxState state) {
    switch (state) {
    case OutboxState::Queued:
        return QStringLiteral("queued");
    case OutboxState::Sent:
        return QStringLiteral("sent");
    case OutboxState::Failed:
        return QStringLiteral("failed");
    }
    // Reached when a stored number matches no state, as Select casts it without a check.
    return {};
}

} // namespace provixm::labarchive
