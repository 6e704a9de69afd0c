/*
 * Writes the tests of a report into the archive tables as one transaction. WriteTest goes down
 * three nested datasets, tests, places and results, and gives each inserted key to the rows below
 * it; on the way it queues the test for the laboratory archive and stores the protocol number and
 * uncertainty data. Only when the rows of all tests are in does it seal them. Errors inside travel
 * as Failure exceptions, which Write turns into false and a message. Check looks for texts that
 * are too long and is separate: Write does not call it.
 */
#include "core/reports/archivewriter.h"

#include "core/data/dbconnection.h"
#include "core/data/runjournalstore.h"
#include "core/data/uncertaintystore.h"
#include "core/outbox/laboutbox.h"
#include "core/reports/archiveseal.h"
#include "core/reports/protocolnumbers.h"
#include "core/reports/signrights.h"
#include "core/reports/testreferences.h"
#include "core/reports/testresumptions.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace provixm::reports {

namespace {

// Columns copied one to one from a report dataset, in the order of the insert statements.
const QStringList kPositionColumns = {"PPositionCh",
                                      "PNumber",
                                      "PSensitivity",
                                      "PSensitivityTimeM",
                                      "PSensitivityPersentU",
                                      "PSensitivityPersentI",
                                      "PSensitivityNumPoint",
                                      "PSamochod",
                                      "PSamochodTimeM",
                                      "PSamochodPersentU",
                                      "PSamochodNumPoint",
                                      "PSchDevS",
                                      "PSchDev",
                                      "PSchDevNumPoint",
                                      "PSchDevPersentU",
                                      "PSchDevTimeM",
                                      "PTotal"};
// The values are bound by position from this same list, so a column added here reaches both the
// insert statement and the row.
const QStringList kResultColumns = {"PPointNumber", "PPersentU",   "PPersentI",   "PMeasure",
                                    "PSKOMeasure",  "PMeasureMax", "PMeasureMin", "PCountMeasure",
                                    "PAngle",       "PKM",         "PTimeS"};
// Kept apart from the other result columns because these are stored as 0 or 1 instead of being
// copied.
const QStringList kPhaseColumns = {"PPhaseUA", "PPhaseUB", "PPhaseUC",
                                   "PPhaseIA", "PPhaseIB", "PPhaseIC"};

// One mark per column: TMeasure with PDate and PPointerTip gives "insert into TMeasure
// (PDate,PPointerTip) values (?,?)". The values must later be bound in the same order.
QString InsertStatement(const QString& table, const QStringList& columns) {
    QStringList marks;
    for (int i = 0; i < columns.size(); ++i)
        marks << QStringLiteral("?");
    return QStringLiteral("insert into %1 (%2) values (%3)")
        .arg(table, columns.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// The report field of an archive column: the same name, but the place is PPositionCH there.
QString SourceField(const QString& column) {
    return column == QLatin1String("PPositionCh") ? QStringLiteral("PPositionCH") : column;
}

// A missing value is stored as NULL of the column's kind.
QVariant Stored(const QVariant& v) {
    return v.isValid() ? v : QVariant(QMetaType::fromType<QString>());
}

// Thrown by WriteTest and its helpers to leave the nested loops at once with the message to
// report. It is caught in Write, inside the transaction's function, so that failure reaches
// InTransaction as a plain false.
class Failure {
public:
    explicit Failure(const QSqlQuery& q)
        : text_(data::DbConnection::EngineMessage(q.lastError())) {}
    explicit Failure(QString text) : text_(std::move(text)) {}
    const QString& text() const { return text_; }

private:
    QString text_;
};

// Binds a value to every mark of a prepared statement and runs it, so one query serves row after
// row. The key returned becomes the PSecIndex of the rows one level down.
qint64 Insert(QSqlQuery& q, const QVariantList& values) {
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    if (!q.exec())
        throw Failure(q);
    return q.lastInsertId().toLongLong();
}

void Prepare(QSqlQuery& q, const QString& sql) {
    if (!q.prepare(sql))
        throw Failure(q);
}

// The key of the last TMeasure row written; 0 when nothing was.
qint64 WriteTest(QSqlDatabase& db, const ReportData& data, std::optional<int> protocolNumber) {
    // A row of the first dataset becomes a TMeasure row, one of the second a TPositionCH row and
    // one of the third a TResult row. The fourth is optional and holds the rule the tests were
    // judged by.
    const ReportDataset* tip = data.find(QStringLiteral("Тип"));
    const ReportDataset* par = data.find(QStringLiteral("Параметры"));
    const ReportDataset* res = data.find(QStringLiteral("Результаты"));
    const ReportDataset* judged = data.find(QStringLiteral("Неопределенность"));
    if (!tip)
        return 0;
    // The uncertainty tables are asked for only when the report carries a judgement, so archiving
    // a report without one does not touch them.
    QString uncertaintyError;
    if (judged && judged->rowCount() > 0 && !data::UncertaintyStore::Ensure(db, &uncertaintyError))
        throw Failure(uncertaintyError);
    qint64 lastMeasure = 0;
    // The keys in order of writing, kept for the sealing loop at the end.
    QVector<qint64> written;
    QSqlQuery measure(db);
    QSqlQuery position(db);
    QSqlQuery result(db);
    // Prepared once for the whole call; each row only binds new values.
    Prepare(measure,
            InsertStatement(QStringLiteral("TMeasure"), {"PDate", "PPointerTip", "PPointerTest"}));
    Prepare(position, InsertStatement(QStringLiteral("TPositionCH"),
                                      QStringList{"PSecIndex"} + kPositionColumns));
    Prepare(result, InsertStatement(QStringLiteral("TResult"),
                                    QStringList{"PSecIndex"} + kResultColumns + kPhaseColumns));
    for (int t = 0; t < tip->rowCount(); ++t) {
        const QDateTime date = tip->value(t, "PDate").toDateTime();
        // A missing or unreadable date is stored as NULL and does not stop the write.
        const qint64 measureKey = Insert(
            measure, {date.isValid() ? QVariant(date.toString(Qt::ISODate))
                                     : QVariant(QMetaType::fromType<QString>()),
                      Stored(tip->value(t, "PPointerTip")), Stored(tip->value(t, "PPointerTest"))});
        lastMeasure = measureKey;
        written << measureKey;
        // The test is queued before its places and results are inserted: an outbox entry keeps the
        // last TPositionCH and TResult keys from before the test and counts on its rows following
        // them. Moving this below the loops would break that.
        QString queueError;
        if (!labarchive::LabOutbox::Queue(db, measureKey, &queueError))
            throw Failure(queueError);
        if (protocolNumber && !ProtocolNumbers::Keep(db, measureKey, *protocolNumber, &queueError))
            throw Failure(queueError);
        // The rule the test was judged by goes with it, so a reprint judges it alike.
        if (judged && judged->rowCount() > 0 &&
            !data::UncertaintyStore::WriteRule(db, measureKey,
                                               judged->value(0, "PDecisionRule").toString(),
                                               judged->value(0, "PCoverage").toDouble(),
                                               &queueError))
            throw Failure(queueError);
        if (!par)
            continue;
        // Only the places that belong to test t. All rows of one test are written before the next
        // test starts, which keeps them in one run of keys.
        for (int p : data.detailRows(*par, t)) {
            QVariantList values{measureKey};
            for (const QString& c : kPositionColumns)
                values << Stored(par->value(p, SourceField(c)));
            const qint64 positionKey = Insert(position, values);
            if (!res)
                continue;
            for (int r : data.detailRows(*res, p)) {
                QVariantList row{positionKey};
                for (const QString& c : kResultColumns)
                    row << Stored(res->value(r, c));
                // A missing phase flag becomes 0 here, not NULL as in the other columns; any
                // non-zero number becomes 1.
                for (const QString& c : kPhaseColumns)
                    row << QVariant(res->value(r, c).toInt() != 0 ? 1 : 0);
                const qint64 resultKey = Insert(result, row);
                // A result without an expanded uncertainty gets no budget row, even when the
                // report was judged.
                if (!judged || !res->value(r, "PUExpanded").isValid())
                    continue;
                QVariantList budget;
                // The store names the columns and their order, so the list it receives matches
                // what it writes.
                for (const QString& c : data::UncertaintyStore::ResultColumns())
                    budget << res->value(r, c).toDouble();
                if (!data::UncertaintyStore::WriteResult(db, resultKey, budget, &queueError))
                    throw Failure(queueError);
            }
        }
    }
    // Each test is sealed once its rows are all written, as the next link of the chain.
    for (qint64 key : written) {
        QString sealError;
        // Seal reads the rows back through the same connection, which sees its own uncommitted
        // writes. Three tests in one call become three successive links, all with the same
        // operator and protocol number.
        if (!ArchiveSeal::Seal(db, key, SignRights::CurrentUser(),
                               protocolNumber ? QVariant(*protocolNumber) : QVariant(), &sealError))
            throw Failure(sealError);
    }
    return lastMeasure;
}

} // namespace

// Returns an empty text when everything fits, otherwise a message about the first value that is
// too long, going place by place and through the results of each. A text of exactly the permitted
// length passes. Without places there is nothing to check.
QString ArchiveWriter::Check(const ReportData& data) {
    const ReportDataset* par = data.find(QStringLiteral("Параметры"));
    const ReportDataset* res = data.find(QStringLiteral("Результаты"));
    if (!par)
        return {};
    for (int p = 0; p < par->rowCount(); ++p) {
        const int place = par->value(p, "PPositionCH").toInt();
        const QString number = par->value(p, "PNumber").toString();
        if (number.size() > NumberLength)
            return QStringLiteral("Номер счетчика места %1 \"%2\" длиннее %3 символов: "
                                  "в архив не сохранено.")
                .arg(place)
                .arg(number)
                .arg(NumberLength);
        if (!res)
            continue;
        for (int r : data.detailRows(*res, p)) {
            const QString km = res->value(r, "PKM").toString();
            if (km.size() > PowerFactorLength)
                return QStringLiteral("Коэффициент мощности \"%1\" точки %2 места %3 длиннее %4 "
                                      "символов: в архив не сохранено.")
                    .arg(km)
                    .arg(res->value(r, "PPointNumber").toInt())
                    .arg(place)
                    .arg(PowerFactorLength);
        }
    }
    return {};
}

bool ArchiveWriter::Write(QSqlDatabase db, const ReportData& data, QString* error, qint64* measure,
                          std::optional<int> protocolNumber, bool closeJournal) {
    // The copied QSqlDatabase refers to the same connection, so everything called in here works
    // within this one transaction.
    return data::DbConnection::InTransaction(
        db,
        [&] {
            try {
                const qint64 key = WriteTest(db, data, protocolNumber);
                // Filled before the transaction ends, so the caller may use it only when Write
                // returns true.
                if (measure)
                    *measure = key;
                // These are stored under the key of the last test written. Closing the journal
                // comes last and in the same transaction, so a failure in an earlier step returns
                // before the run is marked as archived.
                if (!TestResumptions::Keep(db, key, TestResumptions::FromData(data), error) ||
                    !TestReferences::Keep(db, key, TestReferences::FromData(data), error))
                    return false;
                // An archived test is not offered for continuation any more.
                if (closeJournal &&
                    !data::RunJournalStore::Close(db, data::RunJournalStore::State::Archived,
                                                  error))
                    return false;
                return true;
            } catch (const Failure& f) {
                if (error)
                    *error = f.text();
                return false;
            }
        },
        error);
}

} // namespace provixm::reports
