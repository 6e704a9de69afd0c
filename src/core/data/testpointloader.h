#pragma once

#include "core/data/testpoint.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace provixm::data {

struct HandRow;

// Rebuilds TTestBuf, the working copy, from the points of one test program.
class TestPointLoader {
public:
    static const QString DeleteStatement;
    static const QString InsertStatement;          // the program's key is its one parameter
    static const QString AdditionalTestsStatement; // any row: the copy holds additional tests

    // Halves go to the even neighbour (12.5 -> 12, 13.5 -> 14).
    static int RoundHalfEven(double x);

    // The warm-up row of automatic verification, from the manual parameters row; current phase
    // B only when the stand reports four-wire connection.
    static TestPoint WarmUpRow(const HandRow& hand, bool fourWire);

    // Empties TTestBuf, copies the points of program `testKey` (none for no program), keeps
    // their numbers in PNumPointBuf, numbers them 1..n in that order and appends `warmUp`.
    // All in one transaction: on failure the previous working copy stays as it was.
    static bool Rebuild(QSqlDatabase& db, std::optional<qint64> testKey,
                        const std::optional<TestPoint>& warmUp, QString* error);
};

} // namespace provixm::data
