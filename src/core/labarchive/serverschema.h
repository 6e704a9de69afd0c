#pragma once

#include "core/data/schema.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace provixm::labarchive {

// The laboratory archive on the server: TMeasure, TPositionCH and TResult of every stand with
// the stand identity (PStand) and the stand's own key (PLocalIndex) added, and the TTip and
// TTest rows they point to copied by value with each test, and the tables a test keeps beside
// them (see ServerAddedTables). Names are the system's own, quoted,
// so their case is kept.
class ServerSchema {
public:
    static constexpr int Version = 2;

    // The archive tables on the server, in the order parents before children.
    static QStringList Tables();
    // The server column type of a column of the file.
    static QString ColumnType(const data::ColumnDef& column);

    // Creates the tables, or adds what a table made by an earlier version lacks; existing rows
    // and columns are left as they are, so it may run any number of times, also from two stands
    // at once. False with the server's message.
    static bool Init(QSqlDatabase& db, QString* error);
};

} // namespace provixm::labarchive
