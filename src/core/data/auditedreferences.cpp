/*
 * Wraps the four changes of ReferenceStandards so that each leaves an event in the audit trail.
 * The public methods differ only in the action, the serial numbers and the call they pass on;
 * Audited does the rest. It makes sure the table exists, then in one transaction reads the old
 * row, runs the change, finds the row again and records it under the current actor.
 */
#include "core/data/auditedreferences.h"

#include "core/data/audittrail.h"
#include "core/data/dbconnection.h"

#include <QSqlQuery>
#include <QVariant>
#include <functional>

namespace provixm::data {

namespace {

const QString kTable = QStringLiteral("TReferenceStandard");

// Returns 0 when no standard has this serial and also when the query fails; Audited takes 0 as
// having no earlier row.
qint64 KeyOf(const QSqlDatabase& db, const QString& serial) {
    QSqlQuery q;
    QString error;
    if (!DbConnection::Exec(db,
                            QStringLiteral("SELECT PIndex FROM TReferenceStandard WHERE PSerial = ?"),
                            {serial}, &error, &q) ||
        !q.next())
        return 0;
    return q.value(0).toLongLong();
}

// Runs `change` of the standard numbered `serial` (`serialAfter` once changed) and records it.
bool Audited(QSqlDatabase& db, AuditAction what, const QString& serial,
             const QString& serialAfter, const std::function<bool(QString*)>& change,
             QString* error) {
    // The table must exist before the transaction starts, since the first step inside it is a
    // lookup there.
    if (!ReferenceStandards::Ensure(db, error))
        return false;
    return DbConnection::InTransaction(
        db,
        [&] {
            // The old row is read before `change` overwrites it. A standard being added is
            // normally not found, so its event starts from an empty row.
            const qint64 before = KeyOf(db, serial);
            const QJsonObject row = before ? AuditTrail::Row(db, kTable, before) : QJsonObject();
            if (!change(error))
                return false;
            // Looked up again by the new serial, because an added row had no key before and an
            // update may renumber the standard: changed from 100 to 101, it is no longer found
            // under 100.
            const qint64 key = KeyOf(db, serialAfter);
            const QString name =
                AuditTrail::Row(db, kTable, key).value(QStringLiteral("PName")).toString();
            return AuditTrail::RecordRow(db, AuditTrail::Actor(), what, kTable, key,
                                         name + QStringLiteral(" № ") + serialAfter, row, error);
        },
        error);
}

} // namespace

bool AuditedReferences::Add(QSqlDatabase& db, const ReferenceStandard& s, QString* error) {
    // The lambda captures by reference, which holds because Audited runs it before returning. Both
    // serials are the same, as the row is created under its final number.
    return Audited(db, AuditAction::Create, s.Serial, s.Serial,
                   [&](QString* e) { return ReferenceStandards::Add(db, s, e); }, error);
}

bool AuditedReferences::Update(QSqlDatabase& db, const QString& serial, const ReferenceStandard& s,
                               QString* error) {
    // The one change that can alter the serial, so the old number finds the earlier row and
    // s.Serial the changed one.
    return Audited(db, AuditAction::Change, serial, s.Serial,
                   [&](QString* e) { return ReferenceStandards::Update(db, serial, s, e); },
                   error);
}

bool AuditedReferences::Use(QSqlDatabase& db, const QString& serial, const QDateTime& from,
                            QString* error) {
    // The serial stays the same, so both lookups find the same row and the event compares it
    // before and after.
    return Audited(db, AuditAction::Change, serial, serial,
                   [&](QString* e) { return ReferenceStandards::Use(db, serial, from, e); },
                   error);
}

bool AuditedReferences::Retire(QSqlDatabase& db, const QString& serial, const QDateTime& at,
                               QString* error) {
    // Recorded as a change and not as a deletion: the row must still be there for the second
    // lookup.
    return Audited(db, AuditAction::Change, serial, serial,
                   [&](QString* e) { return ReferenceStandards::Retire(db, serial, at, e); },
                   error);
}

} // namespace provixm::data
