/*
 * Carries the interruptions of a test between the run journal's JSON, a report dataset and rows of
 * a database table. FromJournal reads the journal, Dataset lays the list out for a protocol,
 * FromData takes it back from there for Keep, and Of reads the kept rows for a reprint. Times are
 * UTC in the list and the table, and local in the dataset. Keep creates the table with the first
 * non-empty list, so Of and Forget look for it first.
 */
#include "core/reports/testresumptions.h"

#include "core/data/dbconnection.h"
#include "core/reports/reportschema.h"

#include <QJsonObject>
#include <QSqlQuery>
#include <QVariant>

namespace provixm::reports {

namespace {

// The SQL texts below spell this name out again, so a rename must change them too.
const QString kTable = QStringLiteral("TTestResumption");
const QString kDataset = QStringLiteral("Прерывания");

// Text with an offset is converted, so 10:00+03:00 becomes 07:00 UTC. Unreadable text gives an
// invalid time, handed back as it is.
QDateTime Utc(const QString& iso) {
    QDateTime t = QDateTime::fromString(iso, Qt::ISODate);
    return t.isValid() ? t.toUTC() : t;
}

} // namespace

QVector<TestResumption> TestResumptions::FromJournal(const QJsonArray& resumed) {
    QVector<TestResumption> out;
    for (const QJsonValue& v : resumed) {
        const QJsonObject o = v.toObject();
        out.append({Utc(o.value(QStringLiteral("interrupted")).toString()),
                    Utc(o.value(QStringLiteral("continued")).toString())});
    }
    return out;
}

ReportDataset TestResumptions::Dataset(const QVector<TestResumption>& list) {
    ReportDataset d = ReportSchema::Resumptions();
    for (const TestResumption& r : list) {
        const int row = d.appendRow();
        // Shown in the laboratory's own time, as the test's date is.
        d.setValue(row, "PInterrupted", r.Interrupted.toLocalTime());
        d.setValue(row, "PContinued", r.Continued.toLocalTime());
    }
    return d;
}

QVector<TestResumption> TestResumptions::FromData(const ReportData& data) {
    QVector<TestResumption> out;
    const ReportDataset* d = data.find(kDataset);
    if (!d)
        return out;
    // Undoes the local time set by Dataset: at UTC+3, 07:00 UTC was put in as 10:00 and comes back
    // as 07:00.
    for (int row = 0; row < d->rowCount(); ++row)
        out.append({d->value(row, "PInterrupted").toDateTime().toUTC(),
                    d->value(row, "PContinued").toDateTime().toUTC()});
    return out;
}

bool TestResumptions::Keep(const QSqlDatabase& db, qint64 measure,
                           const QVector<TestResumption>& list, QString* error) {
    // Leaves before the CREATE, so archiving a test run in one go adds no table to the file.
    if (list.isEmpty())
        return true;
    if (!data::DbConnection::Exec(
            db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS TTestResumption (PMeasure INTEGER NOT "
                           "NULL, PInterrupted TEXT NOT NULL, PContinued TEXT NOT NULL)"),
            {}, error))
        return false;
    // The first failed insert ends the loop; rows already written go only with the caller's
    // rollback.
    for (const TestResumption& r : list)
        if (!data::DbConnection::Exec(
                db,
                QStringLiteral("INSERT INTO TTestResumption (PMeasure, PInterrupted, PContinued) "
                               "VALUES (?, ?, ?)"),
                {measure, r.Interrupted.toUTC().toString(Qt::ISODate),
                 r.Continued.toUTC().toString(Qt::ISODate)},
                error))
            return false;
    return true;
}

QVector<TestResumption> TestResumptions::Of(const QSqlDatabase& db, qint64 measure) {
    QVector<TestResumption> out;
    if (!db.tables().contains(kTable))
        return out;
    QSqlQuery q(db);
    // Ordering by rowid returns the interruptions in the order Keep inserted them.
    q.prepare(QStringLiteral("SELECT PInterrupted, PContinued FROM TTestResumption WHERE "
                             "PMeasure = ? ORDER BY rowid"));
    q.addBindValue(measure);
    if (!q.exec())
        return out;
    while (q.next())
        out.append({Utc(q.value(0).toString()), Utc(q.value(1).toString())});
    return out;
}

bool TestResumptions::Forget(const QSqlDatabase& db, qint64 measure, QString* error) {
    if (!db.tables().contains(kTable))
        return true;
    return data::DbConnection::Exec(
        db, QStringLiteral("DELETE FROM TTestResumption WHERE PMeasure = ?"), {measure}, error);
}

} // namespace provixm::reports
