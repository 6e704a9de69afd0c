/*
 * Carries the reference standards of a test between three forms: the list in memory, the report
 * dataset and the table TMeasureReference. Dataset and FromData convert to and from the report,
 * while Keep, Of and Forget write, read and delete the rows of one test by its measure number.
 * Keep creates or extends the table when needed, so the readers cope with a file that lacks the
 * table or its decision columns. The operator's decision on an expired standard travels along in
 * all three forms.
 */
#include "core/reports/testreferences.h"

#include "core/data/dbconnection.h"
#include "core/reports/reportschema.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

namespace provixm::reports {

namespace {
const QString kTable = QStringLiteral("TMeasureReference");

// A missing table gives an empty record and so false.
bool HasDecisionColumns(const QSqlDatabase& db) {
    return db.record(kTable).contains(QStringLiteral("PExpiredAcceptedAt"));
}
} // namespace

// Works on its own copy of the list and returns it; the caller's list stays as it was.
QList<data::ReferenceStandard>
TestReferences::WithDecisions(QList<data::ReferenceStandard> inUse,
                              const QList<data::ReferenceStandard>& accepted) {
    // Standards are matched by serial number alone. One without a match keeps the decision it
    // already had, and if a serial occurs twice in the accepted list, the later entry wins.
    for (data::ReferenceStandard& s : inUse)
        for (const data::ReferenceStandard& a : accepted)
            if (a.Serial == s.Serial) {
                s.ExpiredAcceptedBy = a.ExpiredAcceptedBy;
                s.ExpiredAcceptedAt = a.ExpiredAcceptedAt;
            }
    return inUse;
}

ReportDataset TestReferences::Dataset(const QList<data::ReferenceStandard>& standards) {
    ReportDataset d = ReportSchema::References();
    for (const data::ReferenceStandard& s : standards) {
        const int row = d.appendRow();
        d.setValue(row, "PName", s.Name);
        d.setValue(row, "PKind", s.Kind);
        d.setValue(row, "PType", s.Type);
        d.setValue(row, "PSerial", s.Serial);
        d.setValue(row, "PClass", s.AccuracyClass);
        d.setValue(row, "PCertificate", s.Certificate);
        d.setValue(row, "PValidUntil", s.ValidUntil);
        // Without a note the three decision fields stay unset in the row.
        if (!s.ExpiredNote().isEmpty()) {
            d.setValue(row, "PExpiredAcceptedBy", s.ExpiredAcceptedBy);
            // Shown in local time; Keep converts back to UTC when it stores the moment.
            d.setValue(row, "PExpiredAcceptedAt", s.ExpiredAcceptedAt.toLocalTime());
            d.setValue(row, "PExpiredNote", s.ExpiredNote());
        }
    }
    return d;
}

// The reverse of Dataset, using the same field names, so a field renamed in one must be renamed in
// the other. The note is not read back, as it comes from the standard itself.
QList<data::ReferenceStandard> TestReferences::FromData(const ReportData& data) {
    QList<data::ReferenceStandard> out;
    // The name is taken from the schema, so it is written in one place only.
    const ReportDataset* d = data.find(ReportSchema::References().name());
    if (!d)
        return out;
    for (int row = 0; row < d->rowCount(); ++row) {
        data::ReferenceStandard s;
        s.Name = d->value(row, "PName").toString();
        s.Kind = d->value(row, "PKind").toString();
        s.Type = d->value(row, "PType").toString();
        s.Serial = d->value(row, "PSerial").toString();
        s.AccuracyClass = d->value(row, "PClass").toDouble();
        s.Certificate = d->value(row, "PCertificate").toString();
        s.ValidUntil = d->value(row, "PValidUntil").toDate();
        s.ExpiredAcceptedBy = d->value(row, "PExpiredAcceptedBy").toString();
        s.ExpiredAcceptedAt = d->value(row, "PExpiredAcceptedAt").toDateTime();
        out.append(s);
    }
    return out;
}

// Adds rows and does not replace earlier ones: a second call for the same measure stores its
// standards twice unless Forget runs in between. No transaction is opened here, so a caller that
// needs all rows or none must provide one.
bool TestReferences::Keep(const QSqlDatabase& db, qint64 measure,
                          const QList<data::ReferenceStandard>& standards, QString* error) {
    // Nothing to store counts as success and does not create the table.
    if (standards.isEmpty())
        return true;
    if (!data::DbConnection::Exec(
            db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS TMeasureReference (PMeasure INTEGER NOT "
                           "NULL, PName TEXT NOT NULL, PKind TEXT NOT NULL, PType TEXT NOT NULL, "
                           "PSerial TEXT NOT NULL, PClass REAL NOT NULL, PCertificate TEXT NOT "
                           "NULL, PValidUntil TEXT NOT NULL, PExpiredAcceptedBy TEXT, "
                           "PExpiredAcceptedAt TEXT)"),
            {}, error))
        return false;
    // A file whose table predates the operator's decision on an expired standard gets its
    // columns.
    if (!HasDecisionColumns(db))
        for (const char* column : {"PExpiredAcceptedBy", "PExpiredAcceptedAt"})
            if (!data::DbConnection::Exec(db,
                                          QStringLiteral("ALTER TABLE TMeasureReference ADD "
                                                         "COLUMN %1 TEXT")
                                              .arg(QLatin1String(column)),
                                          {}, error))
                return false;
    for (const data::ReferenceStandard& s : standards) {
        // The same test as in Dataset: the decision is stored only when the standard has a note,
        // otherwise both columns get a typed null.
        const bool decided = !s.ExpiredNote().isEmpty();
        if (!data::DbConnection::Exec(
                db,
                QStringLiteral("INSERT INTO TMeasureReference (PMeasure, PName, PKind, PType, "
                               "PSerial, PClass, PCertificate, PValidUntil, PExpiredAcceptedBy, "
                               "PExpiredAcceptedAt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {measure, s.Name, s.Kind, s.Type, s.Serial, s.AccuracyClass, s.Certificate,
                 s.ValidUntil.toString(Qt::ISODate),
                 decided ? QVariant(s.ExpiredAcceptedBy) : QVariant(QMetaType::fromType<QString>()),
                 decided ? QVariant(s.ExpiredAcceptedAt.toUTC().toString(Qt::ISODate))
                         : QVariant(QMetaType::fromType<QString>())},
                error))
            return false;
    }
    return true;
}

// Returns the standards in the order Keep inserted them; the list is empty when the table is
// missing, the query fails or the measure has no rows.
QList<data::ReferenceStandard> TestReferences::Of(const QSqlDatabase& db, qint64 measure) {
    QList<data::ReferenceStandard> out;
    if (!db.tables().contains(kTable))
        return out;
    QSqlQuery q;
    QString error;
    // Two nulls stand in for the missing columns, so the result has twelve columns either way.
    const QString decision = HasDecisionColumns(db)
                                 ? QStringLiteral("PExpiredAcceptedBy, PExpiredAcceptedAt")
                                 : QStringLiteral("NULL, NULL");
    // FromRow reads the row by position, so the constants fill places this table has no column
    // for. The decision follows at positions 10 and 11; a change in the order must be made there
    // as well.
    if (!data::DbConnection::Exec(db,
                                  QStringLiteral("SELECT PName, PKind, PType, PSerial, PClass, "
                                                 "PCertificate, NULL, PValidUntil, NULL, 0, %1 "
                                                 "FROM TMeasureReference WHERE PMeasure = ? "
                                                 "ORDER BY rowid")
                                      .arg(decision),
                                  {measure}, &error, &q))
        return out;
    while (q.next()) {
        data::ReferenceStandard s = data::ReferenceStandards::FromRow(q);
        s.ExpiredAcceptedBy = q.value(10).toString();
        // The stored ISO text ends in Z, so it is read as UTC; a null gives an invalid date and
        // time.
        s.ExpiredAcceptedAt = QDateTime::fromString(q.value(11).toString(), Qt::ISODate);
        out.append(s);
    }
    return out;
}

bool TestReferences::Forget(const QSqlDatabase& db, qint64 measure, QString* error) {
    // Without the table there is nothing to delete, which counts as success.
    if (!db.tables().contains(kTable))
        return true;
    return data::DbConnection::Exec(
        db, QStringLiteral("DELETE FROM TMeasureReference WHERE PMeasure = ?"), {measure}, error);
}

} // namespace provixm::reports
