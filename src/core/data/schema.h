#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <vector>

namespace provixm::data {

// The system's column types and the SQLite declared type each is stored under:
//   AutoInc  -> INTEGER PRIMARY KEY AUTOINCREMENT (key assigned by the engine)
//   Integer, Smallint, Word -> INTEGER
//   Boolean  -> INTEGER holding 0 or 1
//   Float    -> REAL
//   Text(n)  -> TEXT (n is kept here for writers; the engine does not enforce it)
//   DateTime -> TEXT holding ISO-8601 "yyyy-MM-ddTHH:mm:ss"
enum class ColumnType { AutoInc, Text, Float, Integer, Smallint, Word, Boolean, DateTime };

struct ColumnDef {
    const char* name;
    ColumnType type;
    int length = 0; // Text(n) only
};

struct TableDef {
    const char* name;
    std::vector<ColumnDef> columns;
};

// The tables of the database file: names, columns, their order and types.
class Schema {
public:
    static const std::vector<TableDef>& Tables();
    static const TableDef* Table(const QString& name);

    // The declared SQLite type of a column of this system type.
    static QString DeclaredType(ColumnType type);
    static QString CreateStatement(const TableDef& table);

    // Creates every table; false with the engine's message on failure.
    static bool Create(QSqlDatabase& db, QString* error);
    // One line per missing table, missing or misplaced column, or column of the wrong type;
    // empty when the file matches.
    static QStringList Check(QSqlDatabase& db);
};

} // namespace provixm::data
