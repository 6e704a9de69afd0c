/*
 * Reads the rows of one archived test from the stand's file, with each row's values in the order
 * of the columns asked for. Positions has to be read before Results, because a result is linked to
 * its position and not to the test itself. For both, the key marks in the outbox entry decide the
 * way: with a mark the rows are read onward from it, without one they are searched by their link
 * column. A statement that cannot be executed throws LocalFailure.
 */
#include "core/labarchive/localarchivereader.h"

#include "core/data/dbconnection.h"
#include "core/labarchive/serveraddedtables.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <map>

namespace provixm::labarchive {

namespace {

// The order here is what ties values to columns: value i of a LocalRow belongs to def.columns[i],
// and IndexOf relies on that.
QString ColumnList(const data::TableDef& def) {
    QStringList columns;
    for (const auto& c : def.columns)
        columns << QLatin1Char('"') + QLatin1String(c.name) + QLatin1Char('"');
    return columns.join(QLatin1Char(','));
}

LocalRow RowOf(const QSqlQuery& q, int columns) {
    LocalRow r;
    r.values.reserve(columns);
    for (int i = 0; i < columns; ++i)
        r.values << q.value(i);
    return r;
}

} // namespace

// Gives -1 for an unknown name. The callers below use the index unchecked, so the names they pass
// must be in the definition.
int LocalArchiveReader::IndexOf(const data::TableDef& def, const char* name) {
    for (int i = 0; i < int(def.columns.size()); ++i)
        if (QLatin1String(def.columns[i].name) == QLatin1String(name))
            return i;
    return -1;
}

std::optional<LocalRow> LocalArchiveReader::Row(const data::TableDef& def, qint64 key) {
    auto rows = Where(def, "PIndex", key);
    if (rows.empty())
        return std::nullopt;
    return std::move(rows.front());
}

// Table and column names are put into the text because a placeholder can stand only for a value;
// the key itself is bound.
std::vector<LocalRow> LocalArchiveReader::Where(const data::TableDef& def, const char* column,
                                                qint64 key) {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM \"%2\" WHERE \"%3\" = ? ORDER BY \"PIndex\"")
                  .arg(ColumnList(def), QLatin1String(def.name), QLatin1String(column)));
    q.addBindValue(key);
    if (!q.exec())
        throw LocalFailure(data::DbConnection::EngineMessage(q.lastError()));
    std::vector<LocalRow> rows;
    while (q.next())
        rows.push_back(RowOf(q, int(def.columns.size())));
    return rows;
}

// The rows that follow key `after` in key order, as long as their link column `link` satisfies
// `belongs`: the run of one test's rows, read without searching the whole table.
std::vector<LocalRow> LocalArchiveReader::Run(const data::TableDef& def, const char* link,
                                              qint64 after,
                                              const std::function<bool(qint64)>& belongs) {
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("SELECT %1 FROM \"%2\" WHERE \"PIndex\" > ? ORDER BY \"PIndex\"")
                  .arg(ColumnList(def), QLatin1String(def.name)));
    q.addBindValue(after);
    if (!q.exec())
        throw LocalFailure(data::DbConnection::EngineMessage(q.lastError()));
    const int linkAt = IndexOf(def, link);
    std::vector<LocalRow> rows;
    while (q.next()) {
        // The first row of another owner ends the run. With `after` 120, rows 121 to 123 of test 7
        // and row 124 of test 8, test 7 gets three rows, and a row 125 of its own would not be
        // found. This holds only while a test's rows are written without others in between.
        if (!belongs(q.value(linkAt).toLongLong()))
            break;
        rows.push_back(RowOf(q, int(def.columns.size())));
    }
    // The loop may stop with rows left unread, and an unfinished SELECT would keep its read lock
    // on the SQLite file.
    q.finish();
    return rows;
}

std::vector<LocalRow> LocalArchiveReader::Added(const AddedTable& table, qint64 measure) {
    const QString name = QLatin1String(table.name);
    if (!db_.tables().contains(name))
        return {};
    const QSqlRecord columns = db_.record(name);
    QStringList optional;
    // NULL takes the place of a column this file does not have, so later values keep their index.
    // If only the second of two optional columns exists, the list is NULL followed by that column.
    for (const char* column : table.optional)
        optional << (columns.contains(QLatin1String(column))
                         ? QLatin1Char('"') + QLatin1String(column) + QLatin1Char('"')
                         : QStringLiteral("NULL"));
    QString sql = QLatin1String(table.localSelect);
    if (!optional.isEmpty())
        sql = sql.arg(optional.join(QLatin1Char(',')));
    QSqlQuery q(db_);
    q.setForwardOnly(true);
    q.prepare(sql);
    q.addBindValue(measure);
    if (!q.exec())
        throw LocalFailure(data::DbConnection::EngineMessage(q.lastError()));
    std::vector<LocalRow> rows;
    // The select must yield at least as many values as table.columns has entries, in the same
    // order, as RowOf reads by position.
    while (q.next())
        rows.push_back(RowOf(q, int(table.columns.size())));
    return rows;
}

std::vector<LocalRow> LocalArchiveReader::Positions(const OutboxEntry& entry) {
    const data::TableDef& pos = *data::Schema::Table(QStringLiteral("TPositionCH"));
    const qint64 measure = entry.measure;
    // Only NULL means that no mark was noted. A mark of 0 is valid and starts at the first row of
    // the table.
    if (entry.positionsAfter.isNull())
        return Where(pos, "PSecIndex", measure);
    return Run(pos, "PSecIndex", entry.positionsAfter.toLongLong(),
               [measure](qint64 k) { return k == measure; });
}

std::vector<LocalRow> LocalArchiveReader::Results(const OutboxEntry& entry,
                                                  const std::vector<LocalRow>& positions) {
    const data::TableDef& pos = *data::Schema::Table(QStringLiteral("TPositionCH"));
    const data::TableDef& res = *data::Schema::Table(QStringLiteral("TResult"));
    const int posKey = IndexOf(pos, "PIndex");
    std::vector<LocalRow> out;
    if (entry.resultsAfter.isNull()) {
        // Without a mark this takes one query per position, which yields the promised grouping
        // directly.
        for (const LocalRow& p : positions)
            for (LocalRow& r : Where(res, "PSecIndex", p.values[posKey].toLongLong()))
                out.push_back(std::move(r));
        return out;
    }
    std::map<qint64, std::vector<LocalRow>> resultsOf;
    // The bare lookup creates an empty group for each position. The run below uses these keys to
    // tell whether a result belongs to the test, so it ends at the first result of a foreign
    // position; with no positions it ends at once.
    for (const LocalRow& p : positions)
        resultsOf[p.values[posKey].toLongLong()];
    const int resSec = IndexOf(res, "PSecIndex");
    for (LocalRow& r : Run(res, "PSecIndex", entry.resultsAfter.toLongLong(),
                           [&](qint64 k) { return resultsOf.count(k) > 0; }))
        resultsOf[r.values[resSec].toLongLong()].push_back(std::move(r));
    // The run comes in key order, which may alternate between positions. With positions 31 and 32
    // and results 501 for 31, 502 for 32 and 503 for 31, the output is 501, 503, 502.
    for (const LocalRow& p : positions)
        for (LocalRow& r : resultsOf[p.values[posKey].toLongLong()])
            out.push_back(std::move(r));
    return out;
}

} // namespace provixm::labarchive
