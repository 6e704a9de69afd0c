#pragma once

#include "core/data/testpoint.h"
#include "core/reports/errorcurve.h"
#include "core/reports/reportdata.h"
#include "core/session/pointresultstore.h"

#include <QVector>
#include <array>
#include <optional>

namespace provixm::reports {

// Builds a place's error curve, from the live test (its points and result store) or from the
// report datasets (a finished test or an archived one), by the same grouping rules.
class ErrorCurveBuilder {
public:
    // One error point of the program as the curve sees it.
    struct Sample {
        double current = 0;                           // PPersentI
        QString powerFactor;                          // PowerFactorText, "0.5 L"
        std::array<bool, 3> phases{true, true, true}; // PPhaseIA..IC
        std::optional<double> error;                  // the mean; none while not measured
        std::optional<double> uncertainty;            // expanded U
        double upper = 0;                             // PMeasureMax
        double lower = 0;                             // PMeasureMin
    };

    // A type whose maximum current is at most twice its rated one is transformer-operated: its
    // currents are in % of In, those of a direct-connected type in % of Ib.
    static ErrorCurve::CurrentBase BaseFor(double inom, double imax);

    // One series per power factor in the order of the program; points that load fewer phases
    // than most points of the program form series of their own ("1 (A)"). Only currents above
    // zero have a place on the logarithmic axis.
    static ErrorCurve Build(const QVector<Sample>& samples, ErrorCurve::CurrentBase base);

    // Place 1..3 of the running or finished test: every error point of the program gives its
    // limits, the measured ones their mean and uncertainty.
    static ErrorCurve FromTest(const QVector<data::TestPoint>& points,
                               const session::PointResultStore& results, int place,
                               ErrorCurve::CurrentBase base);
    // Place 1..3 from "Тип" (rated and maximum current) and the place's "Результаты" rows.
    static ErrorCurve FromDatasets(const ReportData& data, int place);

    // "0.5 L" → "0.5L", as the legend names a power factor.
    static QString Label(const QString& powerFactor);
};

} // namespace provixm::reports
