/*
 * Describes the database once, as lists of columns with their types, and derives from them both
 * the CREATE TABLE statements and the check of an existing file. The lists are built on first use
 * and then kept, so the pointers Table returns stay valid. Create runs its statements in one
 * transaction; Check changes nothing and gathers problems as text, going on after each. Column
 * order is part of the description, as Create follows it and Check compares it.
 */
#include "core/data/schema.h"

#include "core/data/dbconnection.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

namespace provixm::data {

namespace {
using T = ColumnType;

// The shared point columns go into both TTestPoint and TTestBuf, so a change there alters two
// tables. Changing a list does not alter files that exist already: Check would report a new column
// as missing from them.
std::vector<TableDef> makeTables() {
    const std::vector<ColumnDef> pointColumns = {{"PNumPoint", T::Integer},
                                                 {"PNumPoint1", T::Integer},
                                                 {"PPersentU", T::Integer},
                                                 {"PPhaseUA", T::Boolean},
                                                 {"PPhaseUB", T::Boolean},
                                                 {"PPhaseUC", T::Boolean},
                                                 {"PPersentI", T::Float},
                                                 {"PPhaseIA", T::Boolean},
                                                 {"PPhaseIB", T::Boolean},
                                                 {"PPhaseIC", T::Boolean},
                                                 {"PKM", T::Float},
                                                 {"PLC", T::Word},
                                                 {"PFrequency", T::Float},
                                                 {"PTimeS", T::Integer},
                                                 {"PMeasureMax", T::Float},
                                                 {"PMeasureMin", T::Float},
                                                 {"PCountMeasure", T::Integer},
                                                 {"PMode", T::Integer},
                                                 {"PEnergy", T::Float},
                                                 {"PTarif", T::Text, 50}};

    std::vector<TableDef> t;
    // The number after T::Text does not reach the SQL: PTip is declared as plain TEXT, so SQLite
    // itself does not hold it to 20 characters. Code that writes the column has to mind the
    // length.
    t.push_back({"TTip",
                 {{"PIndex", T::AutoInc},
                  {"PTip", T::Text, 20},
                  {"PIdentificator", T::Text, 20},
                  {"PMaker", T::Text, 50},
                  {"PClassT", T::Float},
                  {"PUnom", T::Float},
                  {"PInom", T::Float},
                  {"PReductRate", T::Float},
                  {"PIdentReductRate", T::Word},
                  {"PPhase", T::Word},
                  {"PEnergy", T::Word},
                  {"PCenaDel", T::Float},
                  {"PImax", T::Float},
                  {"PInstrument", T::Smallint},
                  {"PDiapason", T::Smallint}}});
    t.push_back({"TTest",
                 {{"PIndex", T::AutoInc},
                  {"PNameTable", T::Text, 20},
                  {"PDescription", T::Text, 50},
                  {"PSensitivityCB", T::Boolean},
                  {"PSensitivityU", T::Smallint},
                  {"PSensitivityI", T::Float},
                  {"PSensitivityT", T::Smallint},
                  {"PSensitivityN", T::Smallint},
                  {"PSamochodCB", T::Boolean},
                  {"PSamochodU", T::Smallint},
                  {"PSamochodI", T::Float},
                  {"PSamochodT", T::Smallint},
                  {"PSamochodN", T::Smallint}}});

    TableDef testPoint{"TTestPoint", {{"PIndex", T::AutoInc}, {"PSecIndex", T::Integer}}};
    // The table's own two columns come first, so the shared ones start at position 3 and PMode
    // lands at position 20.
    testPoint.columns.insert(testPoint.columns.end(), pointColumns.begin(), pointColumns.end());
    t.push_back(testPoint);

    // TTestBuf keeps PMode last, after PEnergy and PTarif.
    TableDef testBuf{"TTestBuf", {{"PIndex", T::AutoInc}, {"PNumPointBuf", T::Integer}}};
    // Names are wrapped in QLatin1String to compare their characters; == on two plain C strings
    // would compare addresses. With PMode skipped here and added after the loop, it ends up at
    // position 22, behind PTarif.
    for (const auto& c : pointColumns)
        if (QLatin1String(c.name) != QLatin1String("PMode"))
            testBuf.columns.push_back(c);
    testBuf.columns.push_back({"PMode", T::Integer});
    t.push_back(testBuf);

    t.push_back(
        {"THand",
         {{"PIndex", T::AutoInc},    {"PVoltage", T::Float},        {"PTok", T::Float},
          {"PPerU", T::Float},       {"PPhaseUA", T::Boolean},      {"PPhaseUB", T::Boolean},
          {"PPhaseUC", T::Boolean},  {"PPerI", T::Float},           {"PPhaseIA", T::Boolean},
          {"PPhaseIB", T::Boolean},  {"PPhaseIC", T::Boolean},      {"PKM", T::Float},
          {"PLC", T::Word},          {"PAngle", T::Integer},        {"PTimeS", T::Smallint},
          {"PDop", T::Float},        {"PDopMin", T::Float},         {"PFreq", T::Float},
          {"PFregIn", T::Boolean},   {"PFictive", T::Boolean},      {"PPerUProgon", T::Float},
          {"PPerIProgon", T::Float}, {"PTimeMProgon", T::Smallint}, {"PTimeSProgon", T::Smallint},
          {"PProgon", T::Boolean},   {"PkEnergy", T::Float},        {"PReductRate", T::Float}}});
    // The column named AutoInc is an ordinary Boolean and has nothing to do with the type
    // T::AutoInc; the row's key is PIndex.
    t.push_back({"TProtocol",
                 {{"PIndex", T::AutoInc},
                  {"AutoInc", T::Boolean},
                  {"NumProtocol", T::Integer},
                  {"PrPoveritel", T::Text, 50},
                  {"PovProizvel", T::Text, 50},
                  {"NumUstanovki", T::Text, 50},
                  {"SvidOPoverke", T::Text, 50},
                  {"SvidFrom", T::Text, 50},
                  {"SvidTo", T::Text, 50}}});
    t.push_back({"TMeasure",
                 {{"PIndex", T::AutoInc},
                  {"PDate", T::DateTime},
                  {"PPointerTip", T::Integer},
                  {"PPointerTest", T::Integer}}});
    t.push_back({"TPositionCH",
                 {{"PIndex", T::AutoInc},
                  {"PSecIndex", T::Integer},
                  {"PPositionCh", T::Integer},
                  {"PNumber", T::Text, 15},
                  {"PSensitivity", T::Word},
                  {"PSensitivityTimeM", T::Integer},
                  {"PSensitivityPersentU", T::Integer},
                  {"PSensitivityPersentI", T::Float},
                  {"PSensitivityNumPoint", T::Smallint},
                  {"PSamochod", T::Word},
                  {"PSamochodTimeM", T::Integer},
                  {"PSamochodPersentU", T::Integer},
                  {"PSamochodNumPoint", T::Smallint},
                  {"PSchDev", T::Word},
                  {"PSchDevS", T::Text, 50},
                  {"PSchDevNumPoint", T::Integer},
                  {"PSchDevPersentU", T::Integer},
                  {"PSchDevTimeM", T::Integer},
                  {"PTotal", T::Word}}});
    // PKM and PTimeS are text here, though the point tables hold them as Float and Integer. Check
    // therefore expects TEXT for them in this table, and a point's values need converting when
    // they are copied into a result.
    t.push_back(
        {"TResult",
         {{"PIndex", T::AutoInc},    {"PSecIndex", T::Integer},     {"PPointNumber", T::Integer},
          {"PPersentU", T::Integer}, {"PPhaseUA", T::Boolean},      {"PPhaseUB", T::Boolean},
          {"PPhaseUC", T::Boolean},  {"PPersentI", T::Float},       {"PPhaseIA", T::Boolean},
          {"PPhaseIB", T::Boolean},  {"PPhaseIC", T::Boolean},      {"PKM", T::Text, 6},
          {"PMeasure", T::Float},    {"PSKOMeasure", T::Float},     {"PMeasureMax", T::Float},
          {"PMeasureMin", T::Float}, {"PCountMeasure", T::Integer}, {"PTimeS", T::Text, 20},
          {"PAngle", T::Integer},    {"PDiapason", T::Smallint}}});
    return t;
}
} // namespace

const std::vector<TableDef>& Schema::Tables() {
    // A local static is built once, on the first call, even when threads race for it. The vector
    // must not change afterwards, since Table hands out pointers into it.
    static const std::vector<TableDef> tables = makeTables();
    return tables;
}

// The name must match exactly, case included; an unknown one gives nullptr, which the caller has
// to test for.
const TableDef* Schema::Table(const QString& name) {
    for (const auto& t : Tables())
        if (name == QLatin1String(t.name))
            return &t;
    return nullptr;
}

// Five column types share INTEGER, so the file does not tell a Boolean from a Word and Check
// cannot notice one taken for the other. AutoInc has to be spelled INTEGER exactly, because SQLite
// accepts AUTOINCREMENT on no other type name.
QString Schema::DeclaredType(ColumnType type) {
    switch (type) {
    case T::AutoInc:
    case T::Integer:
    case T::Smallint:
    case T::Word:
    case T::Boolean:
        return QStringLiteral("INTEGER");
    case T::Float:
        return QStringLiteral("REAL");
    case T::Text:
    case T::DateTime:
        return QStringLiteral("TEXT");
    }
    return {};
}

// TMeasure, for example, becomes CREATE TABLE "TMeasure" ("PIndex" INTEGER PRIMARY KEY
// AUTOINCREMENT, "PDate" TEXT, "PPointerTip" INTEGER, "PPointerTest" INTEGER). Columns get no NOT
// NULL or default, so an insert may leave some out.
QString Schema::CreateStatement(const TableDef& table) {
    QStringList cols;
    for (const auto& c : table.columns) {
        QString col = QStringLiteral("\"%1\" %2").arg(QLatin1String(c.name), DeclaredType(c.type));
        if (c.type == T::AutoInc)
            col += QStringLiteral(" PRIMARY KEY AUTOINCREMENT");
        cols << col;
    }
    return QStringLiteral("CREATE TABLE \"%1\" (%2)")
        .arg(QLatin1String(table.name), cols.join(QStringLiteral(", ")));
}

bool Schema::Create(QSqlDatabase& db, QString* error) {
    return DbConnection::InTransaction(
        db,
        [&] {
            QSqlQuery q(db);
            for (const auto& t : Tables()) {
                // There is no IF NOT EXISTS, so a table that is already there makes this fail.
                // Create is for a file without these tables, not for completing a partly filled
                // one.
                if (!q.exec(CreateStatement(t))) {
                    if (error)
                        *error = q.lastError().text();
                    return false;
                }
            }
            return true;
        },
        error);
}

// An empty list means that no problem was found. Only the tables described here are looked at, so
// additional ones, such as the run journal's, raise no complaint.
QStringList Schema::Check(QSqlDatabase& db) {
    QStringList problems;
    QSqlQuery q(db);
    for (const auto& t : Tables()) {
        const QString table = QLatin1String(t.name);
        q.prepare(
            QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
        q.addBindValue(table);
        // A query that fails is reported like a table that is absent. Either way there are no
        // columns to compare, so the next table follows.
        if (!q.exec() || !q.next()) {
            problems << QStringLiteral("missing table %1").arg(table);
            continue;
        }
        const QString sql = q.value(0).toString();
        struct Found {
            QString name, type;
            bool pk;
            bool required; // NOT NULL without a default
        };
        std::vector<Found> found;
        // table_info takes no bound parameters; the name comes from our own list.
        q.exec(QStringLiteral("PRAGMA table_info(\"%1\")").arg(table));
        // A table_info row holds the name in field 1, the type in 2, the NOT NULL flag in 3, the
        // default in 4 and the place in the primary key in 5, with 0 for a column outside it. Rows
        // come in table order, so an index in `found` is the column's position.
        while (q.next())
            found.push_back({q.value(1).toString(), q.value(2).toString(), q.value(5).toInt() > 0,
                             q.value(3).toInt() != 0 && q.value(4).isNull()});
        for (int i = 0; i < int(t.columns.size()); ++i) {
            const ColumnDef& c = t.columns[i];
            const QString name = QLatin1String(c.name);
            const QString where = QStringLiteral("%1.%2").arg(table, name);
            int at = -1;
            // Case is ignored because SQLite ignores it in column names: a file with "pindex"
            // works with the same statements.
            for (int j = 0; j < int(found.size()); ++j)
                if (found[j].name.compare(name, Qt::CaseInsensitive) == 0)
                    at = j;
            if (at < 0) {
                problems << QStringLiteral("missing column %1").arg(where);
                continue;
            }
            const Found& f = found[at];
            // Compares the spelling of the type and not how SQLite would treat it: a column
            // declared INT is reported although it stores integers just as INTEGER does.
            if (f.type.compare(DeclaredType(c.type), Qt::CaseInsensitive) != 0)
                problems << QStringLiteral("column %1 has type %2, expected %3")
                                .arg(where, f.type.isEmpty() ? QStringLiteral("(none)") : f.type,
                                     DeclaredType(c.type));
            // Searching the whole statement is enough, since a table can have just one
            // AUTOINCREMENT column, its primary key. A plain INTEGER PRIMARY KEY is reported too:
            // without the keyword SQLite may give a deleted row's key to a new row.
            if (c.type == T::AutoInc &&
                (!f.pk || !sql.contains(QLatin1String("AUTOINCREMENT"), Qt::CaseInsensitive)))
                problems << QStringLiteral("column %1 is not an engine-assigned key "
                                           "(INTEGER PRIMARY KEY AUTOINCREMENT)")
                                .arg(where);
            // Indexes count from 0 and the message from 1. An unknown column in front of
            // TMeasure's puts PIndex at index 1, reported as position 2, expected 1, and the three
            // after it are reported as well; one added at the end shifts nothing.
            if (at != i)
                problems << QStringLiteral("column %1 is at position %2, expected %3")
                                .arg(where)
                                .arg(at + 1)
                                .arg(i + 1);
        }
        // A column the program does not know is never filled: one that must be refuses every
        // row the program writes, so a finished test could not be archived.
        for (const Found& f : found) {
            const bool known = std::any_of(t.columns.begin(), t.columns.end(), [&](const auto& c) {
                return f.name.compare(QLatin1String(c.name), Qt::CaseInsensitive) == 0;
            });
            // Other unknown columns are tolerated: "PNote" TEXT, or NOT NULL with a default,
            // passes, while "PNote" TEXT NOT NULL is reported.
            if (!known && f.required && !f.pk)
                problems << QStringLiteral("column %1.%2 is not one of the system's and is NOT "
                                           "NULL without a default; rows written to %1 would be "
                                           "refused")
                                .arg(table, f.name);
        }
    }
    return problems;
}

} // namespace provixm::data
