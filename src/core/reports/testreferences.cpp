#include "reports/testreferences.h"

#include "data/dbconnection.h"
#include "reports/reportschema.h"

#include <QSqlQuery>
#include <QVariant>

namespace provixm::reports {

namespace {
const QString kTable = QStringLiteral("TMeasureReference");
} // namespace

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
    }
    return d;
}

QList<data::ReferenceStandard> TestReferences::FromData(const ReportData& data) {
    QList<data::ReferenceStandard> out;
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
        out.append(s);
    }
    return out;
}

bool TestReferences::Keep(const QSqlDatabase& db, qint64 measure,
                          const QList<data::ReferenceStandard>& standards, QString* error) {
    if (standards.isEmpty())
        return true;
    if (!data::DbConnection::Exec(
            db,
            QStringLiteral("CREATE TABLE IF NOT EXISTS TMeasureReference (PMeasure INTEGER NOT "
                           "NULL, PName TEXT NOT NULL, PKind TEXT NOT NULL, PType TEXT NOT NULL, "
                           "PSerial TEXT NOT NULL, PClass REAL NOT NULL, PCertificate TEXT NOT "
                           "NULL, PValidUntil TEXT NOT NULL)"),
            {}, error))
        return false;
    for (const data::ReferenceStandard& s : standards)
        if (!data::DbConnection::Exec(
                db,
                QStringLiteral("INSERT INTO TMeasureReference (PMeasure, PName, PKind, PType, "
                               "PSerial, PClass, PCertificate, PValidUntil) VALUES (?, ?, ?, ?, "
                               "?, ?, ?, ?)"),
                {measure, s.Name, s.Kind, s.Type, s.Serial, s.AccuracyClass, s.Certificate,
                 s.ValidUntil.toString(Qt::ISODate)},
                error))
            return false;
    return true;
}

QList<data::ReferenceStandard> TestReferences::Of(const QSqlDatabase& db, qint64 measure) {
    QList<data::ReferenceStandard> out;
    if (!db.tables().contains(kTable))
        return out;
    QSqlQuery q;
    QString error;
    if (!data::DbConnection::Exec(db,
                                  QStringLiteral("SELECT PName, PKind, PType, PSerial, PClass, "
                                                 "PCertificate, NULL, PValidUntil, NULL, 0 FROM "
                                                 "TMeasureReference WHERE PMeasure = ? ORDER BY "
                                                 "rowid"),
                                  {measure}, &error, &q))
        return out;
    while (q.next())
        out.append(data::ReferenceStandards::FromRow(q));
    return out;
}

bool TestReferences::Forget(const QSqlDatabase& db, qint64 measure, QString* error) {
    if (!db.tables().contains(kTable))
        return true;
    return data::DbConnection::Exec(
        db, QStringLiteral("DELETE FROM TMeasureReference WHERE PMeasure = ?"), {measure}, error);
}

} // namespace provixm::reports
