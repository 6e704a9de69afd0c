#include "verdict.h"

namespace provixm::results {

using data::PointKind;

namespace {

constexpr long double kNotMeasured = session::PointRecord::kNotMeasured;

} // namespace

bool Verdict::WithinLimits(double value, std::optional<double> min, std::optional<double> max) {
    return !((max && value > *max) || (min && value < *min));
}

bool Verdict::ErrorFits(double error, const data::TestPoint& point) {
    return WithinLimits(error, point.PMeasureMin, point.PMeasureMax);
}

bool Verdict::SensitivityPulsed(int pulseState) {
    return pulseState == 3;
}

bool Verdict::CreepRegistered(int pulseState, VerdictRules rules) {
    return rules == VerdictRules::Group ? pulseState >= 2 : pulseState == 3;
}

bool Verdict::CountingDeviceFits(double error, const data::TestPoint& point, VerdictRules rules) {
    if (rules == VerdictRules::Group)
        return point.PMeasureMin <= error && error <= point.PMeasureMax;
    return point.PMeasureMin < error && error < point.PMeasureMax;
}

bool Verdict::Performed(const data::TestPoint& point, const session::PointRecord* record,
                        int channel) {
    if (!record)
        return false;
    switch (point.PMode) {
    case PointKind::Sensitivity:
    case PointKind::Creep:
        return record->PointDone;
    default:
        return record->MeanResult[channel - 1] != kNotMeasured;
    }
}

bool Verdict::IsSubTest(const data::TestPoint& point, VerdictRules rules) {
    switch (point.PMode) {
    case PointKind::Sensitivity:
    case PointKind::Creep:
        return true;
    case PointKind::CountingDevice:
        return rules == VerdictRules::Group || point.PCountMeasure != 0;
    default:
        return false;
    }
}

PointOutcome Verdict::JudgePoint(const data::TestPoint& point, const session::PointRecord* record,
                                 int channel, VerdictRules rules) {
    PointOutcome o;
    const int c = channel - 1;
    const long double mean = record ? record->MeanResult[c] : kNotMeasured;
    const int state = record ? record->CountResult[c] : 0;
    // Judged as the protocol shows the value.
    o.Value = double(mean);
    if (!Performed(point, record, channel))
        return o;
    switch (point.PMode) {
    case PointKind::Error:
        o.Judged = true;
        o.Passed = ErrorFits(o.Value, point);
        return o;
    case PointKind::Sensitivity:
        o.Judged = true;
        o.Pulsed = SensitivityPulsed(state);
        o.Passed = o.Pulsed;
        return o;
    case PointKind::Creep:
        o.Judged = true;
        o.Pulsed = CreepRegistered(state, rules);
        o.Passed = !o.Pulsed;
        return o;
    case PointKind::CountingDevice:
        // The individual protocol leaves out a point that takes no measurements.
        if (!IsSubTest(point, rules))
            return o;
        o.Judged = true;
        o.Passed = CountingDeviceFits(o.Value, point, rules);
        return o;
    default:
        return o;
    }
}

bool Verdict::Counts(const data::TestPoint& point, const session::PointRecord* record,
                     VerdictRules rules) {
    if (rules == VerdictRules::Individual)
        return true;
    return point.PMode != PointKind::WarmUp && record && record->PointDone;
}

PlaceVerdict Verdict::JudgePlace(const QVector<data::TestPoint>& points,
                                 const session::PointResultStore& results, int channel,
                                 VerdictRules rules) {
    PlaceVerdict v;
    v.Channel = channel;
    auto recordOf = [&](const data::TestPoint& p) -> const session::PointRecord* {
        return results.Contains(p.PNumPoint1) ? &results[p.PNumPoint1] : nullptr;
    };
    for (const data::TestPoint& p : points) {
        const session::PointRecord* record = recordOf(p);
        if (IsSubTest(p, rules) && !Performed(p, record, channel))
            v.NotPerformed = true;
        if (!Counts(p, record, rules))
            continue;
        const PointOutcome o = JudgePoint(p, record, channel, rules);
        if (!o.Judged)
            continue;
        if (!o.Passed)
            v.Failed = true;
        switch (p.PMode) {
        case PointKind::Error:
            v.ErrorsPassed = v.ErrorsPassed.value_or(true) && o.Passed;
            break;
        case PointKind::Sensitivity:
            v.Sensitivity = SubTestVerdict{p, o};
            break;
        case PointKind::Creep:
            v.Creep = SubTestVerdict{p, o};
            break;
        case PointKind::CountingDevice:
            v.CountingDevice = SubTestVerdict{p, o};
            break;
        default:
            break;
        }
    }
    // "Годен" needs a value at the last point of the program and no sub-test left undone; the
    // group protocol gives no verdict at all before the last point.
    const session::PointRecord* last = points.isEmpty() ? nullptr : recordOf(points.last());
    const bool reachedEnd = last && last->MeanResult[channel - 1] != kNotMeasured;
    if (v.Failed) {
        if (rules == VerdictRules::Individual || reachedEnd)
            v.Total = false;
    } else if (reachedEnd && !v.NotPerformed) {
        v.Total = true;
    }
    return v;
}

QString Verdict::FitText(bool passed) {
    return passed ? QStringLiteral("Годен") : QStringLiteral("Не годен");
}

QString Verdict::PulseText(bool pulsed, VerdictRules rules) {
    if (rules == VerdictRules::Group)
        return pulsed ? QStringLiteral("есть") : QStringLiteral("нет");
    return pulsed ? QStringLiteral("Есть") : QStringLiteral("Нет");
}

QString Verdict::NotPerformedText() {
    return QStringLiteral("Не проводился");
}

} // namespace provixm::results
