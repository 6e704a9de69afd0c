#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

namespace provixm::labarchive {

// A table an archived test keeps beside the nine in the stand's file, forwarded under the test's
// key on the server ("PMeasure" = the server's TMeasure key).
struct AddedTable {
    const char* name;
    // The server's own columns created with the table (its key and the link to the test).
    const char* keyColumns;
    // The forwarded columns after "PMeasure", with their server types.
    std::vector<std::pair<const char*, const char*>> columns;
    // The test's rows in the file, by its TMeasure key, the columns in the same order; %1 stands
    // for the columns the file's table may lack (see `optional`).
    const char* localSelect;
    // Columns a file made by an earlier version lacks: read as NULL there.
    std::vector<const char*> optional;
};

// The added tables of the laboratory archive: the decision rule (TMeasureDecision), the
// reference standards (TMeasureReference), the interruptions (TTestResumption) and the
// uncertainty budgets (TResultUncertainty) of each test. A budget names its result by the
// stand's key (PLocalResult) and, once the results are stored, by the server's (PResult).
class ServerAddedTables {
public:
    static const std::vector<AddedTable>& Tables();
    // The statements that create the tables or add what an earlier server schema lacks.
    static QStringList SchemaStatements();
    // The COPY of a table: "PMeasure" then its forwarded columns.
    static QByteArray CopySql(const AddedTable& table);
    // Links the budgets just copied for the tests of these server keys to the server's results.
    static QByteArray LinkResultsSql();
};

} // namespace provixm::labarchive
