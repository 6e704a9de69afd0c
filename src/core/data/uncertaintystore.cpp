/*
 * Keeps the decision rule of a measurement and the uncertainty figures of a result in two SQLite
 * tables of their own. Ensure() must have created the tables before either write; the reads check
 * for the table themselves and treat its absence as no data.
 */
#include "core/data/uncertaintystore.h"

#include "core/data/dbconnection.h"

#include <QSqlQuery>
#include <QVariant>

namespace provixm::data {

namespace {

// A query that fails counts as a missing table.
bool HasTable(QSqlDatabase& db, const QString& name) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?"));
    q.bindValue(0, name);
    return q.exec() && q.next();
}

} // namespace

// This list builds the table definition, the insert and the select, so its order is also the order
// of the values that WriteResult() takes and ReadResult() returns.
const QStringList& UncertaintyStore::ResultColumns() {
    static const QStringList columns = {"PUReference", "PUResolution", "PURepeatability",
                                        "PUVoltage",   "PUCurrent",    "PUCombined",
                                        "PUExpanded"};
    return columns;
}

// Can be called repeatedly, since existing tables are left alone; for the same reason, a column
// added to ResultColumns() does not reach a table that already exists. The second table is tried
// only if the first statement succeeds.
bool UncertaintyStore::Ensure(QSqlDatabase& db, QString* error) {
    QStringList budget;
    for (const QString& c : ResultColumns())
        budget << QStringLiteral("\"%1\" REAL NOT NULL").arg(c);
    return DbConnection::Exec(
               db,
               QStringLiteral("CREATE TABLE IF NOT EXISTS \"TMeasureDecision\" (\"PMeasure\" "
                              "INTEGER PRIMARY KEY, \"PDecisionRule\" TEXT NOT NULL, "
                              "\"PCoverage\" REAL NOT NULL)"),
               {}, error) &&
           DbConnection::Exec(
               db,
               QStringLiteral("CREATE TABLE IF NOT EXISTS \"TResultUncertainty\" (\"PResult\" "
                              "INTEGER PRIMARY KEY, %1)")
                   .arg(budget.join(QStringLiteral(", "))),
               {}, error);
}

// PMeasure is the primary key and this is a plain insert, so a second rule for the same
// measurement fails and the first one stays.
bool UncertaintyStore::WriteRule(QSqlDatabase& db, qint64 measure, const QString& rule,
                                 double coverage, QString* error) {
    return DbConnection::Exec(
        db,
        QStringLiteral("INSERT INTO TMeasureDecision (PMeasure, PDecisionRule, PCoverage) "
                       "VALUES (?, ?, ?)"),
        {measure, rule, coverage}, error);
}

// `values` needs one non-null entry per result column, because the columns are declared NOT NULL.
bool UncertaintyStore::WriteResult(QSqlDatabase& db, qint64 result, const QVariantList& values,
                                   QString* error) {
    QStringList marks;
    // The loop runs one step past the columns to add the mark for PResult: seven columns give
    // eight marks.
    for (int i = 0; i <= ResultColumns().size(); ++i)
        marks << QStringLiteral("?");
    return DbConnection::Exec(
        db,
        QStringLiteral("INSERT INTO TResultUncertainty (PResult, %1) VALUES (%2)")
            .arg(ResultColumns().join(QLatin1Char(',')), marks.join(QLatin1Char(','))),
        QVariantList{result} + values, error);
}

std::optional<QString> UncertaintyStore::ReadRule(QSqlDatabase& db, qint64 measure) {
    QSqlQuery q(db);
    // The table check comes first, so a database without the table gives an empty answer without
    // running a select that would fail. No error text is requested, so the caller cannot tell a
    // failed select from a missing row.
    if (!HasTable(db, QStringLiteral("TMeasureDecision")) ||
        !DbConnection::Exec(
            db, QStringLiteral("SELECT PDecisionRule FROM TMeasureDecision WHERE PMeasure = ?"),
            {measure}, nullptr, &q) ||
        !q.next())
        return std::nullopt;
    return q.value(0).toString();
}

// The list is either empty or has one value per result column.
QVariantList UncertaintyStore::ReadResult(QSqlDatabase& db, qint64 result) {
    QSqlQuery q(db);
    if (!HasTable(db, QStringLiteral("TResultUncertainty")) ||
        !DbConnection::Exec(db,
                            QStringLiteral("SELECT %1 FROM TResultUncertainty WHERE PResult = ?")
                                .arg(ResultColumns().join(QLatin1Char(','))),
                            {result}, nullptr, &q) ||
        !q.next())
        return {};
    QVariantList values;
    for (int i = 0; i < ResultColumns().size(); ++i)
        values << q.value(i);
    return values;
}

} // namespace provixm::data
