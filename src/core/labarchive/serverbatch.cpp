/*
 * Copies a group of tests from the stand's file into the server's tables under new server keys.
 * Write reads the tests with their parents and places, reserves keys, puts them in place of the
 * local links and sends one COPY per table; the results follow as a stream, then WriteAdded sends
 * the added tables and links the budgets. The order matters: rows go after the rows they point to,
 * and the connection carries one COPY at a time.
 */
#include "core/labarchive/serverbatch.h"

#include "core/data/schema.h"
#include "core/labarchive/copytext.h"
#include "core/labarchive/localarchivereader.h"
#include "core/labarchive/pgsession.h"
#include "core/labarchive/serveraddedtables.h"

#include <QStringList>
#include <algorithm>
#include <map>
#include <optional>
#include <utility>

namespace provixm::labarchive {

namespace {

// Results are handed to the server in pieces of about this size while the next are read.
constexpr qsizetype kCopyChunk = 256 * 1024;

const data::TableDef& Def(const char* name) {
    return *data::Schema::Table(QLatin1String(name));
}

// The COPY of table `def`: the server's key when `withKey`, stand, local key, then the file's
// columns but its key.
QByteArray CopySql(const data::TableDef& def, bool withKey) {
    // AddRow writes its values in this same order, so the two have to change together.
    QStringList cols;
    if (withKey)
        cols << QStringLiteral("\"PIndex\"");
    cols << QStringLiteral("\"PStand\"") << QStringLiteral("\"PLocalIndex\"");
    for (const auto& c : def.columns)
        if (c.type != data::ColumnType::AutoInc)
            cols << QLatin1Char('"') + QLatin1String(c.name) + QLatin1Char('"');
    return QStringLiteral("COPY \"%1\" (%2) FROM STDIN")
        .arg(QLatin1String(def.name), cols.join(QLatin1Char(',')))
        .toUtf8();
}

using Replaced = std::initializer_list<std::pair<int, std::optional<qint64>>>;

// One row of `def` for CopySql: links in `replaced` point at the server's keys (none: NULL).
void AddRow(CopyText& out, const data::TableDef& def, const QString& stand, const LocalRow& row,
            std::optional<qint64> serverKey, Replaced replaced) {
    // Given when the COPY names PIndex (withKey) and left empty when it does not, as for the
    // results; a mismatch would shift the columns.
    if (serverKey)
        out.addInt(*serverKey);
    out.addText(stand);
    const int key = LocalArchiveReader::IndexOf(def, "PIndex");
    out.addValue(row.values[key], false);
    for (int i = 0; i < int(def.columns.size()); ++i) {
        const data::ColumnDef& c = def.columns[i];
        if (c.type == data::ColumnType::AutoInc)
            continue;
        // A column not listed keeps the file's value, a listed one with a key gets that key, and a
        // listed one without a key becomes NULL, as when a test points to no meter type.
        const auto it = std::find_if(replaced.begin(), replaced.end(),
                                     [i](const auto& r) { return r.first == i; });
        if (it == replaced.end())
            out.addValue(row.values[i], c.type == data::ColumnType::Boolean);
        else if (it->second)
            out.addInt(*it->second);
        else
            out.addNull();
    }
    out.endRow();
}

// What one test brings besides its results.
struct TestRows {
    // Points into the list given to Write, which has to outlive this row.
    const OutboxEntry* entry;
    LocalRow measure;
    std::optional<LocalRow> tip;
    std::optional<LocalRow> test;
    std::vector<LocalRow> positions;
};

} // namespace

std::set<qint64> ServerBatch::Present(const std::vector<qint64>& measures) {
    // Builds a PostgreSQL array literal, {3,7,12} for three tests; an empty list gives {}, which
    // matches no row.
    QByteArray keys = "{";
    for (size_t i = 0; i < measures.size(); ++i)
        keys += (i ? "," : "") + QByteArray::number(measures[i]);
    keys += '}';
    std::set<qint64> there;
    for (const auto& row :
         server_.exec("SELECT \"PLocalIndex\" FROM \"TMeasure\" WHERE \"PStand\" = $1 AND "
                      "\"PLocalIndex\" = ANY($2::integer[])",
                      {stand_.toUtf8(), keys}))
        there.insert(row[0].toLongLong());
    return there;
}

void ServerBatch::Write(const QList<OutboxEntry>& entries) {
    const data::TableDef& tip = Def("TTip");
    const data::TableDef& test = Def("TTest");
    const data::TableDef& meas = Def("TMeasure");
    const data::TableDef& pos = Def("TPositionCH");
    const data::TableDef& res = Def("TResult");
    const int measTip = LocalArchiveReader::IndexOf(meas, "PPointerTip");
    const int measTest = LocalArchiveReader::IndexOf(meas, "PPointerTest");
    const int posSec = LocalArchiveReader::IndexOf(pos, "PSecIndex");
    const int posKey = LocalArchiveReader::IndexOf(pos, "PIndex");
    const int resSec = LocalArchiveReader::IndexOf(res, "PSecIndex");

    // The meter type and the program as they are now, copied with the test.
    auto parent = [&](const data::TableDef& def, const QVariant& key) -> std::optional<LocalRow> {
        // A link that is NULL, or whose row is not in the file, gives no parent, and the copied
        // test then gets a NULL link.
        if (key.isNull())
            return std::nullopt;
        return local_.Row(def, key.toLongLong());
    };
    std::vector<TestRows> tests;
    int tips = 0, programs = 0, places = 0;
    for (const OutboxEntry& e : entries) {
        // This loop runs before the first server statement of the call, so a test that is not
        // found ends it with nothing sent. It also counts the rows, which sets how many keys to
        // reserve.
        auto m = local_.Row(meas, e.measure);
        if (!m)
            throw LocalFailure(
                QStringLiteral("archived test %1 is not in the file").arg(e.measure));
        TestRows t{&e, std::move(*m), {}, {}, {}};
        t.tip = parent(tip, t.measure.values[measTip]);
        t.test = parent(test, t.measure.values[measTest]);
        t.positions = local_.Positions(e);
        tips += t.tip ? 1 : 0;
        programs += t.test ? 1 : 0;
        places += int(t.positions.size());
        tests.push_back(std::move(t));
    }

    // The server's keys of the new rows, each table's in ascending order.
    std::map<int, std::vector<qint64>> keys;
    // One round trip reserves the keys, tagged 0 to 3 by table: 2 tests with 1 meter type, 2
    // programs and 12 places take 17. A count of 0 makes generate_series give no rows. Sequences
    // do not roll back, so a failed batch leaves gaps in the numbering.
    for (const auto& row : server_.exec(
             "SELECT 0, nextval(pg_get_serial_sequence('\"TTip\"', 'PIndex')) FROM "
             "generate_series(1, $1::integer) UNION ALL SELECT 1, nextval(pg_get_serial_sequence("
             "'\"TTest\"', 'PIndex')) FROM generate_series(1, $2::integer) UNION ALL SELECT 2, "
             "nextval(pg_get_serial_sequence('\"TMeasure\"', 'PIndex')) FROM generate_series(1, "
             "$3::integer) UNION ALL SELECT 3, nextval(pg_get_serial_sequence('\"TPositionCH\"', "
             "'PIndex')) FROM generate_series(1, $4::integer)",
             {QByteArray::number(tips), QByteArray::number(programs),
              QByteArray::number(qsizetype(tests.size())), QByteArray::number(places)}))
        keys[row[0].toInt()].push_back(row[1].toLongLong());
    // UNION ALL promises no row order, so the keys are sorted before they are handed out in the
    // order of the tests.
    for (auto& [table, list] : keys)
        std::sort(list.begin(), list.end());
    size_t nextTip = 0, nextTest = 0, nextMeasure = 0, nextPlace = 0;

    CopyText tipRows, testRows, measureRows, placeRows;
    // Per test, the server key of each of its places by the local key, and its own.
    std::vector<std::map<qint64, qint64>> placeKeys(tests.size());
    std::vector<qint64> measureKeys(tests.size());
    // Takes keys in step with the counts made above, so no list runs out. Two tests of the same
    // meter type get a copy of it each.
    for (size_t i = 0; i < tests.size(); ++i) {
        const TestRows& t = tests[i];
        std::optional<qint64> tipKey, testKey;
        if (t.tip) {
            tipKey = keys[0][nextTip++];
            AddRow(tipRows, tip, stand_, *t.tip, tipKey, {});
        }
        if (t.test) {
            testKey = keys[1][nextTest++];
            AddRow(testRows, test, stand_, *t.test, testKey, {});
        }
        const qint64 measureKey = keys[2][nextMeasure++];
        measureKeys[i] = measureKey;
        AddRow(measureRows, meas, stand_, t.measure, measureKey,
               {{measTip, tipKey}, {measTest, testKey}});
        for (const LocalRow& p : t.positions) {
            const qint64 placeKey = keys[3][nextPlace++];
            // Kept for the results, which name their place by the file's key.
            placeKeys[i][p.values[posKey].toLongLong()] = placeKey;
            AddRow(placeRows, pos, stand_, p, placeKey, {{posSec, measureKey}});
        }
    }
    // Parents come first, so that the rows a link points to are already on the server when it
    // arrives.
    const std::pair<const data::TableDef*, const CopyText*> parents[] = {
        {&tip, &tipRows}, {&test, &testRows}, {&meas, &measureRows}, {&pos, &placeRows}};
    for (const auto& [def, rows] : parents) {
        if (rows->size() == 0)
            continue;
        server_.copyBegin(CopySql(*def, true));
        server_.copyPut(rows->rows());
        server_.copyEnd();
    }

    // The results are read test by test and handed over as they come, so the server stores
    // while the file is read.
    server_.copyBegin(CopySql(res, false));
    // A failed read of the file happens with the COPY still open, which has to be ended before the
    // connection can take another command, the caller's rollback included.
    try {
        CopyText rows;
        for (size_t i = 0; i < tests.size(); ++i) {
            for (const LocalRow& r : local_.Results(*tests[i].entry, tests[i].positions)) {
                // Turns the file's place key into the server's. A result outside the test's own
                // places stops the batch, as there is no server key to give it.
                const auto place = placeKeys[i].find(r.values[resSec].toLongLong());
                if (place == placeKeys[i].end())
                    throw LocalFailure(QStringLiteral("a result of archived test %1 belongs to "
                                                      "none of its places")
                                           .arg(tests[i].entry->measure));
                AddRow(rows, res, stand_, r, std::nullopt, {{resSec, place->second}});
            }
            // Tested after each whole test, so a piece can exceed the chunk size by up to one
            // test's results.
            if (rows.size() >= kCopyChunk) {
                server_.copyPut(rows.rows());
                rows.clear();
            }
        }
        server_.copyPut(rows.rows());
    } catch (const LocalFailure&) {
        server_.copyAbort();
        throw;
    }
    server_.copyEnd();
    // Has to follow the end of the results' COPY: it opens COPYs of its own, and its last step
    // looks up the stored results.
    WriteAdded(
        tests.size(), [&](size_t i) { return tests[i].entry->measure; }, measureKeys);
}

void ServerBatch::WriteAdded(size_t count, const std::function<qint64(size_t)>& localKey,
                             const std::vector<qint64>& serverKeys) {
    for (const AddedTable& table : ServerAddedTables::Tables()) {
        // A table's rows are gathered before its COPY begins, so a failed read of the file leaves
        // no COPY open.
        CopyText rows;
        for (size_t i = 0; i < count; ++i)
            for (const LocalRow& r : local_.Added(table, localKey(i))) {
                rows.addInt(serverKeys[i]);
                for (const QVariant& v : r.values)
                    rows.addValue(v, false);
                rows.endRow();
            }
        if (rows.size() == 0)
            continue;
        server_.copyBegin(ServerAddedTables::CopySql(table));
        server_.copyPut(rows.rows());
        server_.copyEnd();
    }
    QByteArray keys = "{";
    for (size_t i = 0; i < serverKeys.size(); ++i)
        keys += (i ? "," : "") + QByteArray::number(serverKeys[i]);
    keys += '}';
    // Runs last, when both budgets and results are stored; for the server keys 501 and 502 the
    // parameter is {501,502}.
    server_.exec(ServerAddedTables::LinkResultsSql().constData(), {keys});
}

} // namespace provixm::labarchive
