#pragma once

#include "core/data/pointkind.h"
#include "core/data/testpoint.h"
#include "core/data/tiprecord.h"
#include "core/reports/reportdata.h"

#include <QSqlRecord>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace provixm::reports {

// The rows of "Групповой", one per point with the three places side by side, for a test just
// run and for an archived test printed again: one set of columns and one set of texts. A row is
// started from what the point was, gets each place's outcome, and is appended.
class GroupRowBuilder {
public:
    using Row = QVariantMap;

    // A point of the program numbered `number`: U and I in percent and, with a meter type, in
    // volts and amperes; KM, angle, time, limits, count, kind letter and phases.
    static Row programPoint(const data::TestPoint& point, int number,
                            const std::optional<data::TipRecord>& tip);
    // An error point as the archive keeps it (a TResult row), its KM and time texts as stored.
    static Row archivedErrorPoint(const QSqlRecord& result,
                                  const std::optional<data::TipRecord>& tip);
    // A sub-test as one place recorded it (`prefix` "PSensitivity", "PSamochod" or "PSchDev"),
    // for a program that no longer holds its point.
    static Row recordedSubTest(const QSqlRecord& place, const QString& prefix,
                               data::PointKind kind);

    // Place 1..3 of an error point: its mean error and deviation, and the expanded uncertainty
    // when the test has one.
    static void setError(Row& row, int place, double mean, double sko,
                         std::optional<double> expanded = std::nullopt);
    // Place 1..3 of a counting device point: "Годен" or "Не годен".
    static void setCountingDevice(Row& row, int place, bool passed);
    // Place 1..3 of a sensitivity or creep point: "есть" or "нет" in both columns.
    static void setPulse(Row& row, int place, bool pulsed);

    // Appends `row` to "Групповой", numbered after the rows already there.
    static void append(const Row& row, ReportDataset& group);

    // "Номера": its one row with every place's meter number "-" until set.
    static ReportDataset numbers();
    // Place 1..3's meter number and overall verdict in "Номера".
    static void setNumber(ReportDataset& numbers, int place, const QString& number);
    static void setResult(ReportDataset& numbers, int place, const QString& verdict);
};

} // namespace provixm::reports
