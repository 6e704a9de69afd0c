#pragma once

#include <QJsonObject>
#include <QString>
#include <QVector>
#include <optional>

namespace provixm::session {
class Session;
}

namespace provixm::runner {

// One place's verdicts after a test as the runner prints them, by the individual protocol's rules.
struct PlaceVerdict {
    int Place = 0;
    // "Годен" or "Не годен" over the measured error points; empty when none was measured.
    QString Errors;
    // "Есть", "Нет" or "Не проводился" (also for a test that never reached its end).
    QString Sensitivity;
    QString Creep;
    // "Годен", "Не годен" or "Не проводился", with the counting device error in %.
    QString CountingDevice;
    std::optional<double> CountingDeviceError;
    // "Годен", "Не годен", or empty when the test did not reach its last point or a sub-test
    // was not performed, and no performed point failed.
    QString Total;
};

// What the runner prints and writes at the end: the point table, the verdicts per place and
// the whole result store as JSON.
class RunSummary {
public:
    static QVector<PlaceVerdict> Verdicts(const session::Session& session);
    // The point table with Max, Среднее and СКО of each place in use; cells outside their
    // limits marked with "!" (and red with `colour`).
    static QString PointTable(const session::Session& session, bool colour);
    static QString VerdictText(const QVector<PlaceVerdict>& verdicts);
    // Every PointResults record with its point, the table cells, the verdicts.
    static QJsonObject Json(const session::Session& session, const QString& program, bool finished,
                            int elapsedSeconds, const QStringList& messages);
};

} // namespace provixm::runner
