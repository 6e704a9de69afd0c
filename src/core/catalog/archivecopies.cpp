/*
 * Saves meter types and test programs that archived tests refer to before they are deleted, and
 * reads them back later. The keep methods ask TMeasure whether the key is in use, create the copy
 * tables if needed and copy the rows from the live tables, so they must run before the delete. The
 * readers try the live table first and then the copy, while the deleted lists show copies with no
 * live row. Table and column names are pasted into the SQL because they cannot be bound, so they
 * must come from the program itself; keys are bound.
 */
#include "core/catalog/archivecopies.h"

#include "core/catalog/programstore.h"
#include "core/catalog/tipstore.h"
#include "core/data/dbconnection.h"
#include "core/data/schema.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

namespace provixm::catalog {

namespace {

// Pairs a copy table with the system table whose columns it takes; the source name must exist in
// data::Schema, since the lookup result is used unchecked.
struct CopyTable {
    const char* copy;
    const char* source;
};
const CopyTable kTables[] = {
    {"TArchiveTip", "TTip"}, {"TArchiveTest", "TTest"}, {"TArchiveTestPoint", "TTestPoint"}};

// Puts the query's error where the caller can read it; ensure() also returns its result as its
// own.
constexpr auto fail = &data::DbConnection::QueryFailed;

// Every column of the system's table, PIndex first.
QString allColumns(const char* source) {
    QStringList names;
    for (const data::ColumnDef& c : data::Schema::Table(QLatin1String(source))->columns)
        names << QLatin1String(c.name);
    return names.join(QStringLiteral(", "));
}

// The copy keeps the system's columns and types; its PIndex is the deleted row's, not a new one.
QString createStatement(const CopyTable& t) {
    // The automatic key becomes a plain INTEGER PRIMARY KEY. SQLite stores the number given to it,
    // so the old PIndex survives, and its uniqueness is what lets copyRows() skip a row already
    // kept.
    QStringList columns;
    for (const data::ColumnDef& c : data::Schema::Table(QLatin1String(t.source))->columns)
        columns << (c.type == data::ColumnType::AutoInc
                        ? QStringLiteral("\"%1\" INTEGER PRIMARY KEY").arg(QLatin1String(c.name))
                        : QStringLiteral("\"%1\" %2")
                              .arg(QLatin1String(c.name), data::Schema::DeclaredType(c.type)));
    // A table that already exists is left untouched, so calling this before each copy is harmless.
    return QStringLiteral("create table if not exists \"%1\" (%2)")
        .arg(QLatin1String(t.copy), columns.join(QStringLiteral(", ")));
}

// Whether archived tests name the row `key` through `pointer`.
std::optional<bool> archived(QSqlDatabase db, const char* pointer, int key, QString* error) {
    // The answer has three states: true, false, or none when the query failed. Callers must test
    // for none first, or a failure would pass for "not in use".
    QSqlQuery q(db);
    q.prepare(QStringLiteral("select exists (select 1 from TMeasure where %1 = ?)")
                  .arg(QLatin1String(pointer)));
    q.addBindValue(key);
    // "select exists" yields one row, holding 0 or 1, even when nothing matches, so a missing row
    // counts as a failure too.
    if (!q.exec() || !q.next()) {
        fail(q, error);
        return std::nullopt;
    }
    return q.value(0).toInt() != 0;
}

// Copies the rows of `source` where `keyColumn` = key into `copy`, keeping rows already there;
// the number of rows copied, or none on failure.
std::optional<int> copyRows(QSqlDatabase db, const char* copy, const char* source,
                            const char* keyColumn, int key, QString* error) {
    // One list names both the target and the selected columns (%2 is replaced in both places), so
    // values match by name even if the two tables order their columns differently.
    const QString columns = allColumns(source);
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("insert or ignore into \"%1\" (%2) select %2 from \"%3\" where %4 = ?")
            .arg(QLatin1String(copy), columns, QLatin1String(source), QLatin1String(keyColumn)));
    q.addBindValue(key);
    if (!q.exec()) {
        fail(q, error);
        return std::nullopt;
    }
    // Rows skipped by "or ignore" are not counted: 0 means the copy was there already or the
    // source has no such row.
    return q.numRowsAffected();
}

} // namespace

bool ArchiveCopies::ensure(QString* error) {
    QSqlQuery q(db_);
    // Stops at the first failure; tables created before it remain unless the caller rolls back.
    for (const CopyTable& t : kTables)
        if (!q.exec(createStatement(t)))
            return fail(q, error);
    return true;
}

// A failed query also gives false, so callers treat it like a missing table.
bool ArchiveCopies::holds(const QString& name) const {
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("select 1 from sqlite_master where type = 'table' and name = ?"));
    q.addBindValue(name);
    return q.exec() && q.next();
}

bool ArchiveCopies::keepTip(int key, QString* error) {
    const std::optional<bool> named = archived(db_, "PPointerTip", key, error);
    if (!named)
        return false;
    // Nothing in the archive needs the row, so there is nothing to keep and the delete may go
    // ahead.
    if (!*named)
        return true;
    // The && tests whether copyRows() returned a count, not the count itself: 0 rows, a copy kept
    // earlier, is still success, and only none gives false.
    return ensure(error) && copyRows(db_, "TArchiveTip", "TTip", "PIndex", key, error);
}

bool ArchiveCopies::keepProgram(int key, QString* error) {
    const std::optional<bool> named = archived(db_, "PPointerTest", key, error);
    if (!named)
        return false;
    if (!*named)
        return true;
    if (!ensure(error))
        return false;
    // The count decides about the points. For a program with 20 points, the first call copies 1
    // row here and then the 20; a later call for the same key copies 0 and leaves the kept points
    // alone, so points of two states never mix.
    const std::optional<int> copied = copyRows(db_, "TArchiveTest", "TTest", "PIndex", key, error);
    if (!copied)
        return false;
    // The points go with a new copy of the program only, so a kept copy stays whole.
    return *copied == 0 ||
           copyRows(db_, "TArchiveTestPoint", "TTestPoint", "PSecIndex", key, error);
}

std::optional<data::TipRecord> ArchiveCopies::tip(int key, QString* error) const {
    for (const QString& table : {QStringLiteral("TTip"), QStringLiteral("TArchiveTip")}) {
        // The copy table exists only once something has been kept; without this check the query on
        // it would fail instead of finding nothing.
        if (table != QLatin1String("TTip") && !holds(table))
            continue;
        QSqlQuery q(db_);
        // PIndex followed by TipStore::columns() is the row layout handed to TipStore::fromRow(),
        // here and in deletedTips(); change both queries together.
        q.prepare(QStringLiteral("select PIndex, %1 from %2 where PIndex = ?")
                      .arg(TipStore::columns(), table));
        q.addBindValue(key);
        if (!q.exec()) {
            fail(q, error);
            return std::nullopt;
        }
        if (q.next())
            return TipStore::fromRow(q);
    }
    // Not found is no error, so `error` is left as it was.
    return std::nullopt;
}

std::optional<TestProgram> ArchiveCopies::program(int key, QString* error) const {
    // loadProgram() returns none both for a missing row and for a failure; a local message, empty
    // unless something failed, tells them apart.
    QString failure;
    if (auto live =
            loadProgram(QStringLiteral("TTest"), QStringLiteral("TTestPoint"), key, &failure))
        return live;
    // After a failure the copy is not tried, so a database error is reported rather than hidden
    // behind an older copy.
    if (!failure.isEmpty() || !holds(QStringLiteral("TArchiveTest"))) {
        if (error && !failure.isEmpty())
            *error = failure;
        return std::nullopt;
    }
    return loadProgram(QStringLiteral("TArchiveTest"), QStringLiteral("TArchiveTestPoint"), key,
                       error);
}

std::optional<TestProgram> ArchiveCopies::loadProgram(const QString& table, const QString& points,
                                                      int key, QString* error) const {
    QSqlQuery q(db_);
    q.prepare(QStringLiteral("select PIndex, PNameTable, PDescription from %1 where PIndex = ?")
                  .arg(table));
    q.addBindValue(key);
    if (!q.exec()) {
        fail(q, error);
        return std::nullopt;
    }
    // Leaves `error` untouched, which program() relies on to go on to the copy.
    if (!q.next())
        return std::nullopt;
    TestProgram t;
    t.PIndex = q.value(0).toInt();
    t.PNameTable = q.value(1).toString();
    t.PDescription = q.value(2).toString();
    QSqlQuery p(db_);
    // PIndex settles the order of points that share a number, so the sequence is the same on each
    // load.
    p.prepare(QStringLiteral("select %1 from %2 where PSecIndex = ? order by PNumPoint1, PIndex")
                  .arg(ProgramStore::pointColumns(), points));
    p.addBindValue(key);
    if (!p.exec()) {
        fail(p, error);
        return std::nullopt;
    }
    // A program without points is still returned, with an empty list.
    while (p.next())
        t.Points.append(ProgramStore::pointFromRow(p));
    return t;
}

std::optional<QVector<data::TipRecord>> ArchiveCopies::deletedTips(QString* error) const {
    QVector<data::TipRecord> list;
    // Nothing has ever been kept, which is an empty list and not a failure.
    if (!holds(QStringLiteral("TArchiveTip")))
        return list;
    QSqlQuery q(db_);
    // A copy is listed only while its key is absent from TTip: with copies 3 and 5 and type 5
    // still live, the result is 3 alone.
    if (!q.exec(QStringLiteral("select PIndex, %1 from TArchiveTip a where not exists "
                               "(select 1 from TTip t where t.PIndex = a.PIndex) "
                               "order by PTip, PIdentificator, PIndex")
                    .arg(TipStore::columns()))) {
        fail(q, error);
        return std::nullopt;
    }
    while (q.next())
        list.append(TipStore::fromRow(q));
    return list;
}

std::optional<QVector<TestProgram>> ArchiveCopies::deletedPrograms(QString* error) const {
    QVector<TestProgram> list;
    if (!holds(QStringLiteral("TArchiveTest")))
        return list;
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("select PIndex, PNameTable, PDescription from TArchiveTest a "
                               "where not exists (select 1 from TTest t where t.PIndex = a.PIndex) "
                               "order by PNameTable, PIndex"))) {
        fail(q, error);
        return std::nullopt;
    }
    // Points stays empty in this list; program() loads them for a chosen PIndex.
    while (q.next()) {
        TestProgram t;
        t.PIndex = q.value(0).toInt();
        t.PNameTable = q.value(1).toString();
        t.PDescription = q.value(2).toString();
        list.append(t);
    }
    return list;
}

} // namespace provixm::catalog
