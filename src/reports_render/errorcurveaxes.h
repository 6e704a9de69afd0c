#pragma once

#include <QList>
#include <QString>

namespace provixm::reports_render {

// Tick positions of the error curve's axes.
class ErrorCurveAxes {
public:
    struct Range {
        double low = 0;
        double high = 0;
        double step = 0; // the error axis's tick step; 0 for the current axis
    };

    // The current axis: whole decades around [min, max] (both above zero): 5..120 gives 1..1000.
    static Range Decades(double min, double max);
    // The error axis: round steps (1, 2 or 5 times a power of ten) giving about six intervals
    // around [min, max], zero kept in sight.
    static Range Steps(double min, double max);

    // The ticks of a range: decades and their 2..9 multiples (`minor`) or the steps.
    static QList<double> DecadeTicks(const Range& r, bool minor);
    static QList<double> StepTicks(const Range& r);

    // A tick's label: "1", "10", "0.5", "-0.25" with "." and no trailing zeros.
    static QString Label(double value, double step);
};

} // namespace provixm::reports_render
