#pragma once

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace provixm::reports {

// The number each archived test's protocol was first printed or previewed with, so that a
// reprint from the archive carries it instead of the number next in turn. Kept in the table
// TProtocolNumber (PMeasure = TMeasure.PIndex, NumProtocol), added beside the nine tables of
// the file on first use; the other programs see nothing changed.
class ProtocolNumbers {
public:
    // Adds the table when it is missing; false with the engine's message.
    static bool Ensure(const QSqlDatabase& db, QString* error);
    // Keeps `number` for archived test `measure`; a number kept before stays.
    static bool Keep(const QSqlDatabase& db, qint64 measure, int number, QString* error);
    // The kept number; none for a test never printed, or a file without the table.
    static std::optional<int> Of(const QSqlDatabase& db, qint64 measure);
    // Drops the kept number of a deleted test; meant for the deleting transaction.
    static bool Forget(const QSqlDatabase& db, qint64 measure, QString* error);
};

} // namespace provixm::reports
