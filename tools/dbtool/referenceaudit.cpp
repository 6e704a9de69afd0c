/*
 * Runs a caller's change of a TReferenceStandard row and records it in the audit trail within one
 * transaction. The row is found by serial and copied before the change; afterwards the key is
 * looked up again for the event.
 */
#include "referenceaudit.h"

#include "core/data/dbconnection.h"
#include "core/data/referencestandards.h"

#include <QSqlQuery>
#include <QVariant>

namespace provixm::dbtool {

namespace {

const QString kTable = QStringLiteral("TReferenceStandard");

// Returns 0 both when no row has the serial and when the query fails.
qint64 KeyOf(const QSqlDatabase& db, const QString& serial) {
    QSqlQuery q;
    QString error;
    if (!data::DbConnection::Exec(db,
                                  QStringLiteral("SELECT PIndex FROM TReferenceStandard WHERE "
                                                 "PSerial = ?"),
                                  {serial}, &error, &q) ||
        !q.next())
        return 0;
    return q.value(0).toLongLong();
}

} // namespace

bool ReferenceAudit::Run(QSqlDatabase& db, data::AuditAction what, const QString& serial,
                         const std::function<bool(QString*)>& change, QString* error) {
    if (!data::ReferenceStandards::Ensure(db, error))
        return false;
    return data::DbConnection::InTransaction(
        db,
        [&] {
            const qint64 before = KeyOf(db, serial);
            // No row yet, as for a standard being added, leaves the earlier state empty.
            const QJsonObject row =
                before ? data::AuditTrail::Row(db, kTable, before) : QJsonObject();
            if (!change(error))
                return false;
            // Looked up anew because a row just inserted had no key before the change.
            const qint64 key = KeyOf(db, serial);
            const QString name =
                data::AuditTrail::Row(db, kTable, key).value(QStringLiteral("PName")).toString();
            return data::AuditTrail::RecordRow(db, data::AuditTrail::NoAccount, what, kTable, key,
                                               name + QStringLiteral(" № ") + serial, row, error);
        },
        error);
}

} // namespace provixm::dbtool
