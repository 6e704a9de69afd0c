#pragma once

#include <QString>
#include <QVector>
#include <optional>

namespace provixm::reports {

// A meter's error against current: one series per power factor (and load phases, when a point
// loads only some of them), each with its measured means and the program's tolerance limits at
// its currents. Currents are in % of the type's base current (Ib, or In for a
// transformer-operated type), errors in %.
class ErrorCurve {
public:
    enum class CurrentBase { Ib, In };

    struct Value {
        double current = 0;
        double error = 0;
        // The expanded uncertainty of the mean, when the test has a budget.
        std::optional<double> uncertainty;
        bool operator==(const Value&) const = default;
    };
    struct Limit {
        double current = 0;
        double upper = 0;
        double lower = 0;
        bool operator==(const Limit&) const = default;
    };
    struct Series {
        QString label;         // "1", "0.5L", "0.8C (A)"
        QVector<Value> values; // ascending current
        QVector<Limit> limits; // ascending current
        bool operator==(const Series&) const = default;
    };

    CurrentBase base = CurrentBase::Ib;
    QVector<Series> series;

    // The current axis's caption: "I, % Ib" or "I, % In".
    QString currentCaption() const;
    // No series holds a value.
    bool isEmpty() const;

    // The curve as a compact text of URL-safe characters only ([A-Za-z0-9_-]), so that it can
    // stand in a template's attribute unchanged by escaping; fromText reads it back, no value
    // for anything else.
    QString toText() const;
    static std::optional<ErrorCurve> fromText(const QString& text);

    bool operator==(const ErrorCurve&) const = default;
};

} // namespace provixm::reports
