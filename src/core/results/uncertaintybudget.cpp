/*
 * Computes the measurement uncertainty of a meter's error from the stand's inputs, the point's
 * power factor, the meter class and the spread of the values. Update checks that a channel has
 * something to evaluate and feeds Compute, which forms five contributions and combines them. The
 * lookups and Compute depend only on their arguments; Update alone writes, into the point's
 * record.
 */
#include "core/results/uncertaintybudget.h"

#include "core/data/testpoint.h"
#include "core/session/session.h"

#include <cmath>

namespace provixm::results {

namespace {

const double kSqrt3 = std::sqrt(3.0);

// The sign is ignored, and the small margin keeps a factor such as 0.9999999999 from counting as
// below 1.
bool IsUnity(double powerFactor) {
    return std::fabs(powerFactor) >= 1 - 1e-9;
}

} // namespace

double UncertaintyBudget::ReferenceFactor(double powerFactor) {
    const double pf = std::fabs(powerFactor);
    if (IsUnity(pf))
        return 1.0;
    return pf >= 0.5 - 1e-9 ? 1.5 : 2.0;
}

// Class 1 at power factor 1 gives 0.7 / 10 = 0.07. Class 1.5 matches no row, as nothing is
// interpolated.
std::optional<double> UncertaintyBudget::VoltageSensitivity(double meterClass, double powerFactor) {
    struct Row {
        double cls;
        double atUnity;
        double below;
    };
    static const Row kTable[] = {{0.2, 0.1, 0.2}, {0.5, 0.2, 0.4}, {1, 0.7, 1.0}, {2, 1.0, 1.5}};
    for (const Row& r : kTable)
        if (std::fabs(meterClass - r.cls) < 1e-9)
            return (IsUnity(powerFactor) ? r.atUnity : r.below) / 10.0;
    return std::nullopt;
}

session::PointUncertainty UncertaintyBudget::Compute(const data::UncertaintyInputs& in,
                                                     double powerFactor, double meterClass,
                                                     int count, double skoOverN) {
    session::PointUncertainty u;
    // Class 0.1 at power factor 0.5 gives 0.1 · 1.5 / √3 ≈ 0.087.
    u.Reference = in.ReferenceClass * ReferenceFactor(powerFactor) / kSqrt3;
    u.Resolution = in.DisplayStep / (2 * kSqrt3);
    // s / √n with s over n − 1 equals the deviation over n divided by √(n − 1).
    u.Repeatability =
        count >= 2 ? skoOverN / std::sqrt(double(count - 1)) : in.SingleValueRepeatability;
    // A class without a sensitivity contributes zero and does not void the whole budget.
    u.Voltage =
        VoltageSensitivity(meterClass, powerFactor).value_or(0) * in.VoltageDeviation / kSqrt3;
    u.Current = in.CurrentSensitivity * in.CurrentDeviation / kSqrt3;
    u.Combined = std::sqrt(u.Reference * u.Reference + u.Resolution * u.Resolution +
                           u.Repeatability * u.Repeatability + u.Voltage * u.Voltage +
                           u.Current * u.Current);
    u.Expanded = CoverageFactor * u.Combined;
    return u;
}

void UncertaintyBudget::Update(const session::Session& session, const data::TestPoint& point,
                               session::PointRecord& record, int channel) {
    const int i = channel - 1;
    if (point.PMode != data::PointKind::Error || record.CountResult[i] < 1 ||
        record.MeanResult[i] == session::PointRecord::kNotMeasured) {
        // Clears a budget from an earlier call, so a channel without a value cannot keep an
        // outdated figure.
        record.Uncertainty[i].reset();
        return;
    }
    record.Uncertainty[i] = Compute(session.Uncertainty, point.PKM, session.Stend.AccuracyClass,
                                    record.CountResult[i], double(record.SkoResult[i]));
}

} // namespace provixm::results
