/*
 * Reads and writes the meter types of TTip, with one column list shared by the selects, the insert
 * and the row reader. A save trims the names, has TipValidator check them and only then opens a
 * transaction, in which the old row is read, the new one written and the audit event recorded. A
 * removal does the same after ArchiveCopies has kept the type for the archived tests. Failures
 * reach the caller through `error` and a none, 0 or false result.
 */
#include "core/catalog/tipstore.h"

#include "core/catalog/archivecopies.h"
#include "core/catalog/tipvalidator.h"
#include "core/data/audittrail.h"
#include "core/data/dbconnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace provixm::catalog {

namespace {

// These 14 names fix an order that is repeated by position in fromRow, in the insert's 14
// placeholders, in the update's set list and in save's bound values. A column added or moved here
// must be added or moved in all of them.
const char* const kColumns = "PTip, PIdentificator, PMaker, PClassT, PUnom, PInom, PReductRate, "
                             "PIdentReductRate, PPhase, PEnergy, PCenaDel, PImax, PInstrument, "
                             "PDiapason";

} // namespace

// Value 0 is PIndex and value 1 the first name of kColumns, so PDiapason, the 14th, is value 14. A
// NULL column reads as an empty text or 0.
data::TipRecord TipStore::fromRow(const QSqlQuery& q) {
    data::TipRecord t;
    t.PIndex = q.value(0).toInt();
    t.PTip = q.value(1).toString();
    t.PIdentificator = q.value(2).toString();
    t.PMaker = q.value(3).toString();
    t.PClassT = q.value(4).toDouble();
    t.PUnom = q.value(5).toDouble();
    t.PInom = q.value(6).toDouble();
    t.PReductRate = q.value(7).toDouble();
    t.PIdentReductRate = q.value(8).toInt();
    t.PPhase = q.value(9).toInt();
    t.PEnergy = q.value(10).toInt();
    t.PCenaDel = q.value(11).toDouble();
    t.PImax = q.value(12).toDouble();
    t.PInstrument = q.value(13).toInt();
    t.PDiapason = q.value(14).toInt();
    return t;
}

QLatin1String TipStore::columns() {
    return QLatin1String(kColumns);
}

namespace {

// Takes the failed query and the caller's `error`; the transaction lambdas below return its result
// as their own.
constexpr auto fail = &data::DbConnection::QueryFailed;

} // namespace

std::optional<QVector<data::TipRecord>> TipStore::list(QString* error) const {
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("select PIndex, %1 from TTip order by PTip, PIdentificator, PIndex")
                    .arg(QLatin1String(kColumns)))) {
        fail(q, error);
        return std::nullopt;
    }
    // An empty table gives an empty list, which differs from the none of a failed query.
    QVector<data::TipRecord> rows;
    while (q.next())
        rows.append(fromRow(q));
    return rows;
}

std::optional<data::TipRecord> TipStore::find(int key, QString* error) const {
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("select PIndex, %1 from TTip where PIndex = ?")
                  .arg(QLatin1String(kColumns)));
    q.addBindValue(key);
    if (!q.exec()) {
        fail(q, error);
        return std::nullopt;
    }
    // A missing row also gives none but leaves `error` untouched, which is what tells it from a
    // failed query.
    if (!q.next())
        return std::nullopt;
    return fromRow(q);
}

int TipStore::save(const data::TipRecord& input, QString* error) {
    // The trimmed copy is what gets checked, stored and named in the audit event, so spaces around
    // a name neither count towards its length nor reach the table.
    data::TipRecord t = input;
    t.PTip = t.PTip.trimmed();
    t.PIdentificator = t.PIdentificator.trimmed();
    t.PMaker = t.PMaker.trimmed();
    QString why = TipValidator::Check(t);
    if (why.isEmpty())
        why = TipValidator::CheckUnique(db_, t);
    if (!why.isEmpty()) {
        if (error)
            *error = why;
        return 0;
    }
    // For a new type this is 0 until the insert has given the row its key; the lambda sets it
    // through its reference capture.
    int key = t.PIndex;
    const bool ok = data::DbConnection::InTransaction(
        db_,
        [&] {
            // Read ahead of the write, since afterwards the old values are gone. A new type has no
            // earlier row and passes an empty object.
            const QJsonObject before =
                t.PIndex == 0 ? QJsonObject()
                              : data::AuditTrail::Row(db_, QStringLiteral("TTip"), t.PIndex);
            QSqlQuery q(db_);
            if (t.PIndex == 0)
                q.prepare(
                    QStringLiteral("insert into TTip (%1) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
                        .arg(QLatin1String(kColumns)));
            else
                q.prepare(QStringLiteral(
                    "update TTip set PTip=?, PIdentificator=?, PMaker=?, PClassT=?, PUnom=?, "
                    "PInom=?, PReductRate=?, PIdentReductRate=?, PPhase=?, PEnergy=?, "
                    "PCenaDel=?, PImax=?, PInstrument=?, PDiapason=? where PIndex=?"));
            // One list serves both statements because the update sets its columns in the order of
            // kColumns; the update then needs PIndex as a 15th value for its where clause.
            for (const QVariant& v :
                 {QVariant(t.PTip), QVariant(t.PIdentificator), QVariant(t.PMaker),
                  QVariant(t.PClassT), QVariant(t.PUnom), QVariant(t.PInom),
                  QVariant(t.PReductRate), QVariant(t.PIdentReductRate), QVariant(t.PPhase),
                  QVariant(t.PEnergy), QVariant(t.PCenaDel), QVariant(t.PImax),
                  QVariant(t.PInstrument), QVariant(t.PDiapason)})
                q.addBindValue(v);
            if (t.PIndex != 0)
                q.addBindValue(t.PIndex);
            if (!q.exec())
                return fail(q, error);
            // An update that matches no row is not an error to the engine, so the count is what
            // shows that the type has been deleted since it was read.
            if (t.PIndex != 0 && q.numRowsAffected() != 1) {
                if (error)
                    *error = QStringLiteral("Тип удален другой программой");
                return false;
            }
            // The insert names no PIndex, so the engine chooses it. It must be fetched before the
            // audit event, which carries the key.
            if (t.PIndex == 0)
                key = q.lastInsertId().toInt();
            return data::AuditTrail::RecordRow(
                db_, actor_, t.PIndex == 0 ? data::AuditAction::Create : data::AuditAction::Change,
                QStringLiteral("TTip"), key, t.PTip + QLatin1Char(' ') + t.PIdentificator, before,
                error);
        },
        error);
    return ok ? key : 0;
}

int TipStore::archiveReferences(int key, QString* error) const {
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("select count(*) from TMeasure where PPointerTip = ?"));
    q.addBindValue(key);
    // A count returns one row even when nothing matches, so a missing row is treated as a failure.
    // The 0 returned then is told from a true 0 by `error`.
    if (!q.exec() || !q.next()) {
        fail(q, error);
        return 0;
    }
    return q.value(0).toInt();
}

bool TipStore::remove(int key, QString* error) {
    return data::DbConnection::InTransaction(
        db_,
        [&] {
            // The copy comes first because it is made from the row that the delete below takes
            // away.
            if (!ArchiveCopies(db_).keepTip(key, error))
                return false;
            const QJsonObject before = data::AuditTrail::Row(db_, QStringLiteral("TTip"), key);
            // The event is named from the saved row, as TTip no longer holds it when the event is
            // recorded.
            const QString name = before.value(QStringLiteral("PTip")).toString() +
                                 QLatin1Char(' ') +
                                 before.value(QStringLiteral("PIdentificator")).toString();
            QSqlQuery q(db_);
            q.prepare(QStringLiteral("delete from TTip where PIndex = ?"));
            q.addBindValue(key);
            if (!q.exec())
                return fail(q, error);
            return data::AuditTrail::RecordRow(db_, actor_, data::AuditAction::Delete,
                                               QStringLiteral("TTip"), key, name, before, error);
        },
        error);
}

} // namespace provixm::catalog
