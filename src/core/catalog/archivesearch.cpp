/*
 * Searches, reads and deletes archived tests in the stand's database. find lists tests with a
 * single query that also gathers their meter numbers and totals; places takes a key from that
 * list, and results takes a key from places. These three give nullopt when a query fails and an
 * empty list when nothing matches. remove checks the reason and the sign-offs first, then deletes
 * the tests and what is kept beside them in one transaction.
 */
#include "core/catalog/archivesearch.h"

#include "core/catalog/archivecopies.h"
#include "core/data/audittrail.h"
#include "core/data/dbconnection.h"
#include "core/reports/archiveseal.h"
#include "core/reports/protocolnumbers.h"
#include "core/reports/signrights.h"
#include "core/reports/testreferences.h"
#include "core/reports/testresumptions.h"
#include "core/reports/testsignoff.h"
#include "core/results/verdict.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace provixm::catalog {

namespace {

constexpr auto fail = &data::DbConnection::QueryFailed;

// A LIKE pattern that finds `text` anywhere, its own % and _ taken literally.
QString containing(const QString& text) {
    // The backslash is escaped first, or those added for % and _ would be doubled in turn. The
    // text 5%_1 becomes %5\%\_1%, which matches it anywhere in a number.
    QString escaped = text;
    escaped.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    escaped.replace(QLatin1Char('%'), QLatin1String("\\%"));
    escaped.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return QLatin1Char('%') + escaped + QLatin1Char('%');
}

// Keeps a null column apart from a stored 0.
std::optional<double> optionalDouble(const QVariant& v) {
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

} // namespace

// Can be run repeatedly, since existing indexes are left alone. They serve the date range and
// order in find, and the lookups by PSecIndex in places, results and remove.
bool ArchiveSearch::ensureIndexes(QString* error) {
    QSqlQuery q(db_);
    for (const char* sql :
         {"create index if not exists IXTMeasurePDate on TMeasure (PDate)",
          "create index if not exists IXTPositionCHPSecIndex on TPositionCH (PSecIndex)",
          "create index if not exists IXTResultPSecIndex on TResult (PSecIndex)"})
        if (!q.exec(QLatin1String(sql)))
            return fail(q, error);
    return true;
}

std::optional<QVector<ArchiveEntry>> ArchiveSearch::find(const ArchiveFilter& f,
                                                         QString* error) const {
    QStringList where;
    // Values are bound by position, so each must be added in the same order as its question mark
    // appears in the final text.
    QVariantList binds;
    if (f.From) {
        where << QStringLiteral("m.PDate >= ?");
        binds << f.From->toString(Qt::ISODate);
    }
    // The limit is moved one day on and excluded: for a last day of the 5th, a test stored at
    // 23:59 that day still passes.
    if (f.To) {
        where << QStringLiteral("m.PDate < ?");
        binds << f.To->addDays(1).toString(Qt::ISODate);
    }
    if (f.Tip) {
        where << QStringLiteral("m.PPointerTip = ?");
        binds << *f.Tip;
    }
    if (f.Test) {
        where << QStringLiteral("m.PPointerTest = ?");
        binds << *f.Test;
    }
    // Number and total share one subquery, so the same meter has to meet both: a test where one
    // meter has the number and another the total is not found. With exists, a test with several
    // matching meters is still listed once.
    if (!f.Number.isEmpty() || f.Total) {
        QStringList place{QStringLiteral("c.PSecIndex = m.PIndex")};
        if (!f.Number.isEmpty()) {
            place << QStringLiteral("c.PNumber like ? escape '\\'");
            binds << containing(f.Number);
        }
        if (f.Total) {
            // A total that was not stored counts as code 0.
            place << QStringLiteral("coalesce(c.PTotal, 0) = ?");
            binds << int(*f.Total);
        }
        where << QStringLiteral("exists (select 1 from TPositionCH c where %1)")
                     .arg(place.join(QStringLiteral(" and ")));
    }
    // A deleted type or program is read from its kept copy when the file holds the copies.
    const ArchiveCopies copies(db_);
    // The copy tables are joined only where they exist, as naming a missing table would make the
    // whole query fail.
    const bool tipCopies = copies.holds(QStringLiteral("TArchiveTip"));
    const bool testCopies = copies.holds(QStringLiteral("TArchiveTest"));
    // Either text for %1 gives three columns and either for %2 gives two, so the value numbers
    // read below hold with and without the copies.
    QString sql =
        QStringLiteral("select m.PIndex, m.PDate, m.PPointerTip, %1, m.PPointerTest, %2, "
                       "(select group_concat(PNumber, ', ') from (select PNumber from TPositionCH "
                       "  where PSecIndex = m.PIndex order by PPositionCh)), "
                       "(select group_concat(coalesce(PTotal, 0)) from TPositionCH "
                       "  where PSecIndex = m.PIndex) "
                       "from TMeasure m left join TTip t on t.PIndex = m.PPointerTip "
                       "left join TTest p on p.PIndex = m.PPointerTest")
            .arg(tipCopies ? QStringLiteral("coalesce(t.PTip, kt.PTip), "
                                            "coalesce(t.PIdentificator, kt.PIdentificator), "
                                            "kt.PIndex is not null")
                           : QStringLiteral("t.PTip, t.PIdentificator, 0"),
                 testCopies ? QStringLiteral("coalesce(p.PNameTable, kp.PNameTable), "
                                             "kp.PIndex is not null")
                            : QStringLiteral("p.PNameTable, 0"));
    // The copy is joined only when the type itself is gone. For a type still in TTip every kt
    // column is null and the kept flag is 0; for a deleted one with a copy the flag is 1.
    if (tipCopies)
        sql += QStringLiteral(" left join TArchiveTip kt on t.PIndex is null "
                              "and kt.PIndex = m.PPointerTip");
    if (testCopies)
        sql += QStringLiteral(" left join TArchiveTest kp on p.PIndex is null "
                              "and kp.PIndex = m.PPointerTest");
    if (!where.isEmpty())
        sql += QStringLiteral(" where ") + where.join(QStringLiteral(" and "));
    // Tests with the same date are ordered by key, so a limit cuts the list at a definite place
    // and keeps the newest.
    sql += QStringLiteral(" order by m.PDate desc, m.PIndex desc");
    // Zero or a negative limit lists every match.
    if (f.Limit > 0)
        sql += QStringLiteral(" limit %1").arg(f.Limit);
    QSqlQuery q(db_);
    // The rows are read once from first to last, so the driver needn't keep those already passed.
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        fail(q, error);
        return std::nullopt;
    }
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    if (!q.exec()) {
        fail(q, error);
        return std::nullopt;
    }
    QVector<ArchiveEntry> list;
    while (q.next()) {
        ArchiveEntry e;
        e.PIndex = q.value(0).toLongLong();
        e.PDate = QDateTime::fromString(q.value(1).toString(), Qt::ISODate);
        e.PPointerTip = q.value(2).toInt();
        // Without a type name TipName stays empty. Trimming removes the space left over when the
        // identifier is empty.
        if (!q.value(3).isNull())
            e.TipName =
                (q.value(3).toString() + QLatin1Char(' ') + q.value(4).toString()).trimmed();
        e.TipKept = q.value(5).toInt() != 0;
        e.PPointerTest = q.value(6).toInt();
        e.TestName = q.value(7).toString();
        e.TestKept = q.value(8).toInt() != 0;
        e.Numbers = q.value(9).toString();
        // Column 10 holds the codes of all meters as one text, such as 1,2,0, which testTotal
        // splits.
        e.Total = testTotal(q.value(10).toString());
        list.append(e);
    }
    return list;
}

// The PIndex of a returned place is the key that results expects, not its PPositionCh. An unknown
// test gives an empty list, not an error.
std::optional<QVector<ArchivePlace>> ArchiveSearch::places(qint64 measure, QString* error) const {
    QSqlQuery q(db_);
    q.prepare(
        QStringLiteral("select PIndex, PPositionCh, PNumber, PSensitivity, PSamochod, PSchDev, "
                       "PSchDevS, PTotal from TPositionCH where PSecIndex = ? "
                       "order by PPositionCh, PIndex"));
    q.addBindValue(measure);
    if (!q.exec()) {
        fail(q, error);
        return std::nullopt;
    }
    QVector<ArchivePlace> list;
    while (q.next()) {
        ArchivePlace p;
        p.PIndex = q.value(0).toLongLong();
        p.PPositionCh = q.value(1).toInt();
        p.PNumber = q.value(2).toString();
        p.PSensitivity = q.value(3).toInt();
        p.PSamochod = q.value(4).toInt();
        p.PSchDev = q.value(5).toInt();
        p.PSchDevS = q.value(6).toString();
        // The stored number passes through storedCode here, so callers get a TotalCode rather than
        // the raw column value.
        p.PTotal = results::Verdict::storedCode(q.value(7).toInt());
        list.append(p);
    }
    return list;
}

std::optional<QVector<ArchiveResult>> ArchiveSearch::results(qint64 place, QString* error) const {
    QSqlQuery q(db_);
    q.prepare(QStringLiteral(
        "select PPointNumber, PPersentU, PPersentI, PKM, PMeasure, PSKOMeasure, PMeasureMax, "
        "PMeasureMin, PCountMeasure, PTimeS, PAngle, PPhaseUA, PPhaseUB, PPhaseUC, PPhaseIA, "
        "PPhaseIB, PPhaseIC from TResult where PSecIndex = ? order by PIndex"));
    q.addBindValue(place);
    if (!q.exec()) {
        fail(q, error);
        return std::nullopt;
    }
    QVector<ArchiveResult> list;
    while (q.next()) {
        ArchiveResult r;
        r.PPointNumber = q.value(0).toInt();
        r.PPersentU = q.value(1).toInt();
        r.PPersentI = q.value(2).toDouble();
        r.PKM = q.value(3).toString();
        // A null error or deviation stays empty, while a null maximum or minimum below reads as 0.
        r.PMeasure = optionalDouble(q.value(4));
        r.PSKOMeasure = optionalDouble(q.value(5));
        r.PMeasureMax = q.value(6).toDouble();
        r.PMeasureMin = q.value(7).toDouble();
        r.PCountMeasure = q.value(8).toInt();
        r.PTimeS = q.value(9).toString();
        if (!q.value(10).isNull())
            r.PAngle = q.value(10).toInt();
        r.PPhaseUA = q.value(11).toInt() != 0;
        r.PPhaseUB = q.value(12).toInt() != 0;
        r.PPhaseUC = q.value(13).toInt() != 0;
        r.PPhaseIA = q.value(14).toInt() != 0;
        r.PPhaseIB = q.value(15).toInt() != 0;
        r.PPhaseIC = q.value(16).toInt() != 0;
        list.append(r);
    }
    return list;
}

bool ArchiveSearch::remove(const QVector<qint64>& measures, const QString& why, QString* error) {
    // The reason is checked before anything else because both the audit record and the tombstone
    // carry it.
    if (why.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("не указана причина удаления");
        return false;
    }
    // All keys are checked before the first delete, so one signed test that the user may not
    // change refuses the whole list.
    for (qint64 key : measures)
        if (reports::TestSignOff::Of(db_, key) && !reports::SignRights::MayChangeSigned(db_)) {
            if (error)
                *error = QStringLiteral("испытание %1 подписано; удалить его может только "
                                        "администратор")
                             .arg(key);
            return false;
        }
    // All tests share one transaction. The body returns false at the first failed step, which ends
    // the work for the remaining tests too.
    return data::DbConnection::InTransaction(
        db_,
        [&] {
            QSqlQuery results(db_);
            QSqlQuery places(db_);
            QSqlQuery measure(db_);
            // Results carry the key of their place, not of the test, so they are found through
            // TPositionCH and must go while its rows still exist.
            results.prepare(QStringLiteral("delete from TResult where PSecIndex in "
                                           "(select PIndex from TPositionCH where PSecIndex = ?)"));
            places.prepare(QStringLiteral("delete from TPositionCH where PSecIndex = ?"));
            measure.prepare(QStringLiteral("delete from TMeasure where PIndex = ?"));
            for (qint64 key : measures) {
                // Read before the deletes, since the audit record keeps the row as it was.
                const QJsonObject before =
                    data::AuditTrail::Row(db_, QStringLiteral("TMeasure"), key);
                if (!data::AuditTrail::Record(
                        db_,
                        {data::AuditTrail::Actor(), data::AuditAction::Delete,
                         QStringLiteral("TMeasure"), QString::number(key),
                         QStringLiteral("Испытание %1").arg(key), before,
                         QJsonObject{{QStringLiteral("PWhy"), why.trimmed()}}},
                        error))
                    return false;
                // The chain keeps the deleted test's link with a tombstone: who and why.
                if (!reports::ArchiveSeal::Bury(db_, key, reports::SignRights::CurrentUser(),
                                                why.trimmed(), error) ||
                    !reports::TestSignOff::Unsign(db_, key, error))
                    return false;
                // The order matters: results, then places, then the test itself. The prepared
                // queries are used again for each key.
                for (QSqlQuery* q : {&results, &places, &measure}) {
                    q->bindValue(0, key);
                    if (!q->exec())
                        return fail(*q, error);
                }
                // These records are kept by test key outside the three tables, so they are removed
                // separately.
                if (!reports::ProtocolNumbers::Forget(db_, key, error) ||
                    !reports::TestResumptions::Forget(db_, key, error) ||
                    !reports::TestReferences::Forget(db_, key, error))
                    return false;
            }
            return true;
        },
        error);
}

QString ArchiveSearch::totalText(results::TotalCode total) {
    return results::Verdict::codeText(total);
}

// The text 1,2,0 gives three codes. A test without meters has a null column, which arrives as an
// empty text and passes an empty list on to the verdict.
results::TotalCode ArchiveSearch::testTotal(const QString& storedCodes) {
    QVector<results::TotalCode> places;
    for (const QString& code : storedCodes.split(QLatin1Char(','), Qt::SkipEmptyParts))
        places << results::Verdict::storedCode(code.trimmed().toInt());
    return results::Verdict::testTotal(places);
}

} // namespace provixm::catalog
