#pragma once

#include <QSqlDatabase>
#include <QString>

namespace provixm::data {

// Invented sample rows for a fresh database file: meter types, test programs with their points,
// the manual parameters row and the protocol header row. Durations are kept short for demos.
class SampleData {
public:
    static bool Fill(QSqlDatabase& db, QString* error);

private:
    static bool FillRows(QSqlDatabase& db, QString* error);
};

} // namespace provixm::data
