/*
 * Moves one row between each of two tables and its struct, and records each saved change in the
 * audit trail. Reading takes the row with the lowest PIndex; saving checks the values first and
 * then lets writeFirstRow update that same row, or insert one into an empty table. The column
 * lists serve both directions, so their order binds together the SQL text, the bound values and
 * the fields read back.
 */
#include "core/catalog/headerstore.h"

#include "core/data/audittrail.h"
#include "core/data/dbconnection.h"
#include "core/data/fieldcatalog.h"
#include "core/execution/sourcelimits.h"

#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <cmath>

namespace provixm::catalog {

namespace {

// Inside the transaction its result is returned as the failure of the step; the two readers call
// it only to report through `error` and drop the result.
constexpr auto fail = &data::DbConnection::QueryFailed;

// The order matters: protocol() reads its values by position and saveProtocol lists its own in the
// same order. PIndex is left out because it is never written; the select puts it in front, so
// AutoInc is value 1.
const QStringList kProtocolColumns = {"AutoInc",      "NumProtocol",  "PrPoveritel", "PovProizvel",
                                      "NumUstanovki", "SvidOPoverke", "SvidFrom",    "SvidTo"};
// The same 24 names, in the same order, stand behind handValues and hand(). A column added,
// dropped or moved here has to change in both, or values land in the wrong fields without an SQL
// error.
const QStringList kHandColumns = {
    "PVoltage", "PTok",        "PPerU",       "PPhaseUA",     "PPhaseUB", "PPhaseUC",
    "PPerI",    "PPhaseIA",    "PPhaseIB",    "PPhaseIC",     "PKM",      "PLC",
    "PAngle",   "PTimeS",      "PDop",        "PDopMin",      "PFreq",    "PFregIn",
    "PFictive", "PPerUProgon", "PPerIProgon", "PTimeSProgon", "PProgon",  "PkEnergy"};

// Flags are written as 0 or 1, and hand() turns them back by comparing with 0.
QVariantList handValues(const data::HandRow& h) {
    return {h.PVoltage,      h.PTok,         h.PPerU,         int(h.PPhaseUA), int(h.PPhaseUB),
            int(h.PPhaseUC), h.PPerI,        int(h.PPhaseIA), int(h.PPhaseIB), int(h.PPhaseIC),
            h.PKM,           h.PLC,          h.PAngle,        h.PTimeS,        h.PDop,
            h.PDopMin,       h.PFreq,        int(h.PFregIn),  int(h.PFictive), h.PPerUProgon,
            h.PPerIProgon,   h.PTimeSProgon, int(h.PProgon),  h.PkEnergy};
}

// Writes `values` into the first row of `table`, or a new row when it has none.
// The change goes to the audit trail under `actor` in the same transaction.
bool writeFirstRow(QSqlDatabase& db, const QString& table, const QStringList& columns,
                   const QVariantList& values, const QString& actor, QString* error) {
    return data::DbConnection::InTransaction(
        db,
        [&] {
            // min() over an empty table still returns one row, holding null. So a failed next() is
            // an error, while a null value means there is no row to update.
            QSqlQuery first(db);
            if (!first.exec(QStringLiteral("select min(PIndex) from %1").arg(table)) ||
                !first.next())
                return fail(first, error);
            QSqlQuery q(db);
            if (first.value(0).isNull()) {
                // One mark per column: for columns A and B the text becomes "insert into T (A,B)
                // values (?,?)". Names cannot be bound as parameters in SQL, so table and columns
                // go into the text itself and only the values are bound.
                QStringList marks;
                for (int i = 0; i < columns.size(); ++i)
                    marks << QStringLiteral("?");
                q.prepare(QStringLiteral("insert into %1 (%2) values (%3)")
                              .arg(table, columns.join(','), marks.join(',')));
            } else {
                // The separator supplies the marks between names and the tail closes the last one:
                // columns A and B with first row 3 give "update T set A = ?, B = ? where PIndex =
                // 3".
                q.prepare(QStringLiteral("update %1 set %2 = ? where PIndex = %3")
                              .arg(table, columns.join(QStringLiteral(" = ?, ")))
                              .arg(first.value(0).toLongLong()));
            }
            // Binding is by position from 0, so `values` must have as many items as `columns`, in
            // the same order, for both statements.
            for (int i = 0; i < values.size(); ++i)
                q.bindValue(i, values[i]);
            const bool added = first.value(0).isNull();
            const qint64 key = added ? 0 : first.value(0).toLongLong();
            // The old state has to be read before the statement runs, since afterwards the row
            // already holds the new values. A new row has no old state and gets an empty object.
            const QJsonObject before =
                added ? QJsonObject() : data::AuditTrail::Row(db, table, key);
            if (!q.exec())
                return fail(q, error);
            // A new row's key exists only after the insert, so it is taken from the query here; an
            // update keeps the key found at the start. A false from this call fails the whole
            // step, just as a failed write does.
            return data::AuditTrail::RecordRow(
                db, actor, added ? data::AuditAction::Create : data::AuditAction::Change, table,
                added ? q.lastInsertId().toLongLong() : key, data::AuditTrail::ObjectName(table), before,
                error);
        },
        error);
}

} // namespace

std::optional<data::ProtocolRow> HeaderStore::protocol(QString* error) const {
    QSqlQuery q(db_);
    // The lowest PIndex is also the row writeFirstRow updates, so what is read here is what a
    // later save changes.
    if (!q.exec(QStringLiteral("select PIndex, %1 from TProtocol order by PIndex limit 1")
                    .arg(kProtocolColumns.join(',')))) {
        fail(q, error);
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    data::ProtocolRow r;
    r.PIndex = q.value(0).toInt();
    r.AutoInc = q.value(1).toInt() != 0;
    r.NumProtocol = q.value(2).toInt();
    r.PrPoveritel = q.value(3).toString();
    r.PovProizvel = q.value(4).toString();
    r.NumUstanovki = q.value(5).toString();
    r.SvidOPoverke = q.value(6).toString();
    r.SvidFrom = q.value(7).toString();
    r.SvidTo = q.value(8).toString();
    return r;
}

bool HeaderStore::saveProtocol(const data::ProtocolRow& r, QString* error) {
    // The first text that is too long ends the save and is named by its caption. Lengths are
    // counted by QString::size(), so 50 passes and 51 is refused. All checks come before the
    // transaction, so a refused row leaves the table and the audit trail untouched.
    for (const auto& [text, caption] :
         {std::pair{r.PrPoveritel, "Поверитель"}, std::pair{r.PovProizvel, "Поверку произвел"},
          std::pair{r.NumUstanovki, "Номер установки"}, std::pair{r.SvidOPoverke, "Свидетельство"},
          std::pair{r.SvidFrom, "Действительно с"}, std::pair{r.SvidTo, "Действительно по"}})
        if (text.size() > 50) {
            if (error)
                *error = QStringLiteral("Поле \"%1\" длиннее 50 символов")
                             .arg(QString::fromUtf8(caption));
            return false;
        }
    if (r.NumProtocol < 0) {
        if (error)
            *error = QStringLiteral("Поле \"Номер протокола\": нужно число не меньше 0");
        return false;
    }
    return writeFirstRow(db_, QStringLiteral("TProtocol"), kProtocolColumns,
                         {int(r.AutoInc), r.NumProtocol, r.PrPoveritel, r.PovProizvel,
                          r.NumUstanovki, r.SvidOPoverke, r.SvidFrom, r.SvidTo},
                         actor_, error);
}

std::optional<data::HandRow> HeaderStore::hand(QString* error) const {
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("select PIndex, %1 from THand order by PIndex limit 1")
                    .arg(kHandColumns.join(',')))) {
        fail(q, error);
        return std::nullopt;
    }
    if (!q.next())
        return std::nullopt;
    data::HandRow h;
    // The running index follows kHandColumns, with PIndex at 0 in front. Each line takes the next
    // value, so leaving one out or swapping two shifts or mixes the fields that follow.
    int i = 0;
    h.PIndex = q.value(i++).toInt();
    h.PVoltage = q.value(i++).toDouble();
    h.PTok = q.value(i++).toDouble();
    h.PPerU = q.value(i++).toDouble();
    h.PPhaseUA = q.value(i++).toInt() != 0;
    h.PPhaseUB = q.value(i++).toInt() != 0;
    h.PPhaseUC = q.value(i++).toInt() != 0;
    h.PPerI = q.value(i++).toDouble();
    h.PPhaseIA = q.value(i++).toInt() != 0;
    h.PPhaseIB = q.value(i++).toInt() != 0;
    h.PPhaseIC = q.value(i++).toInt() != 0;
    h.PKM = q.value(i++).toDouble();
    h.PLC = q.value(i++).toInt();
    h.PAngle = q.value(i++).toInt();
    h.PTimeS = q.value(i++).toInt();
    h.PDop = q.value(i++).toDouble();
    h.PDopMin = q.value(i++).toDouble();
    h.PFreq = q.value(i++).toDouble();
    h.PFregIn = q.value(i++).toInt() != 0;
    h.PFictive = q.value(i++).toInt() != 0;
    h.PPerUProgon = q.value(i++).toDouble();
    h.PPerIProgon = q.value(i++).toDouble();
    h.PTimeSProgon = q.value(i++).toInt();
    h.PProgon = q.value(i++).toInt() != 0;
    h.PkEnergy = q.value(i++).toDouble();
    return h;
}

QString HeaderStore::checkHand(const data::HandRow& h) {
    using data::Field;
    // A field left empty is kept as 0, so 0 passes where the typed range starts above it.
    const std::pair<Field, double> values[] = {
        {Field::HandVoltage, h.PVoltage}, {Field::HandTok, h.PTok},
        {Field::HandPerU, h.PPerU},       {Field::HandPerI, h.PPerI},
        {Field::HandKM, h.PKM},           {Field::HandLC, double(h.PLC)},
        {Field::HandAngle, h.PAngle},     {Field::HandTimeS, double(h.PTimeS)},
        {Field::HandDop, h.PDop},         {Field::HandDopMin, h.PDopMin},
        {Field::HandFreq, h.PFreq},       {Field::HandEnergy, h.PkEnergy}};
    // Fields are checked in the order listed and the first complaint is returned, so the user sees
    // one problem at a time. An empty text from CheckStored means the value fits.
    for (const auto& [field, value] : values)
        if (const QString why = data::FieldCatalog::Rule(field).CheckStored(value); !why.isEmpty())
            return why;
    // The warm-up time and percentages are checked only while warm-up is switched on; with it off,
    // they are stored as they are.
    if (h.PProgon)
        return execution::SourceLimits::CheckWarmup(h.PTimeSProgon, h.PPerUProgon, h.PPerIProgon);
    return QString();
}

bool HeaderStore::saveHand(const data::HandRow& h, QString* error) {
    // The check runs before the transaction is opened, so a value out of range never reaches the
    // table.
    if (const QString why = checkHand(h); !why.isEmpty()) {
        if (error)
            *error = why;
        return false;
    }
    return writeFirstRow(db_, QStringLiteral("THand"), kHandColumns, handValues(h), actor_, error);
}

} // namespace provixm::catalog
