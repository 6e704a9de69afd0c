/*
 * Judges measured points and condenses them into a verdict per meter place and per test.
 * judgePoint first asks whether the point was performed and then applies the rule of its kind;
 * judgePlace runs it over the whole program and gathers failures, conditional results and
 * sub-tests left undone. totalCode turns that into one code, and testTotal merges the codes of
 * several places. The individual and group rules differ in limits, pulse states and in which
 * points count, so one set must be used throughout a verdict. Nothing here changes a record.
 */
#include "verdict.h"

#include <algorithm>

namespace provixm::results {

using data::PointKind;

namespace {

// Marks a mean that holds no value; it is compared exactly, so it must never pass through
// arithmetic.
constexpr long double kNotMeasured = session::PointRecord::kNotMeasured;

} // namespace

// A missing limit leaves that side open, and a value equal to a limit is inside.
bool Verdict::withinLimits(double value, std::optional<double> min, std::optional<double> max) {
    return !((max && value > *max) || (min && value < *min));
}

bool Verdict::errorFits(double error, const data::TestPoint& point) {
    return withinLimits(error, point.PMeasureMin, point.PMeasureMax);
}

ErrorDecision Verdict::decideError(double error, std::optional<double> expanded,
                                   const data::TestPoint& point, data::DecisionRule rule) {
    if (rule == data::DecisionRule::Simple || !expanded)
        return errorFits(error, point) ? ErrorDecision::Pass : ErrorDecision::Fail;
    // A sum that lands on a limit counts as on it, as a plain value on a limit passes.
    constexpr double kTouch = 1e-9;
    const double u = *expanded;
    const double max = point.PMeasureMax;
    const double min = point.PMeasureMin;
    // Fails only when the whole interval lies beyond one limit. The margin widens the limits in
    // both tests, so 0.8 + 0.2 against 1 passes despite rounding.
    if (error - u > max + kTouch || error + u < min - kTouch)
        return ErrorDecision::Fail;
    if (error + u <= max + kTouch && error - u >= min - kTouch)
        return ErrorDecision::Pass;
    return ErrorDecision::Conditional;
}

bool Verdict::sensitivityPulsed(int pulseState) {
    return pulseState == 3;
}

// State 2 is where the rules part: the group rules already count it as a registered pulse, the
// individual ones do not.
bool Verdict::creepRegistered(int pulseState, VerdictRules rules) {
    return rules == VerdictRules::Group ? pulseState >= 2 : pulseState == 3;
}

// An error exactly on a limit fits under the group rules and fails under the individual ones.
bool Verdict::countingDeviceFits(double error, const data::TestPoint& point, VerdictRules rules) {
    if (rules == VerdictRules::Group)
        return point.PMeasureMin <= error && error <= point.PMeasureMax;
    return point.PMeasureMin < error && error < point.PMeasureMax;
}

// Pulse tests are recognised by PointDone, which covers the whole point, and the other kinds by
// the channel's own mean.
bool Verdict::performed(const data::TestPoint& point, const session::PointRecord* record,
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

bool Verdict::isSubTest(const data::TestPoint& point, VerdictRules rules) {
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

// For sensitivity and creep points CountResult holds the pulse state, not a number of values.
// Value is filled in even when the point was not performed, so callers must look at Judged before
// using the outcome.
PointOutcome Verdict::judgePoint(const data::TestPoint& point, const session::PointRecord* record,
                                 int channel, VerdictRules rules, data::DecisionRule decision) {
    PointOutcome o;
    const int c = channel - 1;
    const long double mean = record ? record->MeanResult[c] : kNotMeasured;
    const int state = record ? record->CountResult[c] : 0;
    // Judged as the protocol shows the value.
    o.Value = double(mean);
    // Also protects the record access below, because a null record never counts as performed.
    if (!performed(point, record, channel))
        return o;
    switch (point.PMode) {
    case PointKind::Error: {
        o.Judged = true;
        const auto& u = record->Uncertainty[c];
        const ErrorDecision d = decideError(
            o.Value, u ? std::optional<double>(u->Expanded) : std::nullopt, point, decision);
        o.Passed = d == ErrorDecision::Pass;
        o.Conditional = d == ErrorDecision::Conditional;
        return o;
    }
    case PointKind::Sensitivity:
        o.Judged = true;
        o.Pulsed = sensitivityPulsed(state);
        o.Passed = o.Pulsed;
        return o;
    case PointKind::Creep:
        o.Judged = true;
        o.Pulsed = creepRegistered(state, rules);
        // The reverse of sensitivity: a pulse during the creep test is a failure.
        o.Passed = !o.Pulsed;
        return o;
    case PointKind::CountingDevice:
        // The individual protocol leaves out a point that takes no measurements.
        if (!isSubTest(point, rules))
            return o;
        o.Judged = true;
        o.Passed = countingDeviceFits(o.Value, point, rules);
        return o;
    default:
        return o;
    }
}

// The individual rules let every point through and leave the filtering to judgePoint; the group
// rules take only finished points and no warm-up.
bool Verdict::counts(const data::TestPoint& point, const session::PointRecord* record,
                     VerdictRules rules) {
    if (rules == VerdictRules::Individual)
        return true;
    return point.PMode != PointKind::WarmUp && record && record->PointDone;
}

PlaceVerdict Verdict::judgePlace(const QVector<data::TestPoint>& points,
                                 const session::PointResultStore& results, int channel,
                                 VerdictRules rules, data::DecisionRule decision) {
    PlaceVerdict v;
    bool errorFailed = false;
    v.Channel = channel;
    // Gives null for a point outside the store, which the judging functions treat as not
    // performed.
    auto recordOf = [&](const data::TestPoint& p) -> const session::PointRecord* {
        return results.Contains(p.PNumPoint1) ? &results[p.PNumPoint1] : nullptr;
    };
    for (const data::TestPoint& p : points) {
        const session::PointRecord* record = recordOf(p);
        // Must come before the counts filter, which under the group rules skips unfinished points
        // and would hide the missing sub-test.
        if (isSubTest(p, rules) && !performed(p, record, channel))
            v.NotPerformed = true;
        if (!counts(p, record, rules))
            continue;
        const PointOutcome o = judgePoint(p, record, channel, rules, decision);
        if (!o.Judged)
            continue;
        // A conditional point has Passed false as well, so it is sorted out before the failure
        // test.
        if (o.Conditional)
            v.Conditional = true;
        else if (!o.Passed)
            v.Failed = true;
        switch (p.PMode) {
        case PointKind::Error:
            // Stays empty until an error point is judged. A conditional point also turns it false,
            // which is why errorsText looks at ErrorsConditional first.
            v.ErrorsPassed = v.ErrorsPassed.value_or(true) && o.Passed;
            errorFailed = errorFailed || (!o.Passed && !o.Conditional);
            break;
        case PointKind::Sensitivity:
            // If the program holds several points of this kind, the last one judged is kept here,
            // while Failed still remembers an earlier failure.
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
    // Has to be worked out before Conditional is cleared below. With conditional errors and a
    // failed creep test, the errors stay conditional although the total is unfit.
    v.ErrorsConditional = v.Conditional && !errorFailed;
    // A failure outweighs conditional points and undone sub-tests. The individual rules report it
    // at once, the group rules only after the last point has a value.
    if (v.Failed) {
        v.Conditional = false;
        if (rules == VerdictRules::Individual || reachedEnd)
            v.Total = false;
    } else if (reachedEnd && !v.NotPerformed) {
        // A conditional place gets Total false, the same value as a failed one; only the
        // Conditional flag tells them apart.
        v.Total = !v.Conditional;
    }
    return v;
}

QString Verdict::fitText(bool passed) {
    return passed ? QStringLiteral("Годен") : QStringLiteral("Не годен");
}

QString Verdict::conditionalText() {
    return QStringLiteral("Условно годен");
}

QString Verdict::outcomeText(const PointOutcome& outcome) {
    return outcome.Conditional ? conditionalText() : fitText(outcome.Passed);
}

QString Verdict::errorsText(const PlaceVerdict& verdict) {
    if (!verdict.ErrorsPassed)
        return {};
    return verdict.ErrorsConditional ? conditionalText() : fitText(*verdict.ErrorsPassed);
}

// Conditional is tested before the value of Total for that reason. If the end was not reached,
// Total is empty and the code is None even with conditional points.
TotalCode Verdict::totalCode(const PlaceVerdict& verdict) {
    if (!verdict.Total)
        return TotalCode::None;
    if (verdict.Conditional)
        return TotalCode::Conditional;
    return *verdict.Total ? TotalCode::Fit : TotalCode::Unfit;
}

QString Verdict::totalText(const PlaceVerdict& verdict) {
    return codeText(totalCode(verdict));
}

QString Verdict::codeText(TotalCode code) {
    switch (code) {
    case TotalCode::Fit:
        return fitText(true);
    case TotalCode::Unfit:
        return fitText(false);
    case TotalCode::Conditional:
        return conditionalText();
    case TotalCode::None:
        break;
    }
    return {};
}

// Casts only numbers that name a verdict; 0 and any unknown number become None.
TotalCode Verdict::storedCode(int stored) {
    switch (stored) {
    case int(TotalCode::Fit):
    case int(TotalCode::Unfit):
    case int(TotalCode::Conditional):
        return TotalCode(stored);
    default:
        return TotalCode::None;
    }
}

// One unfit place decides the test, even beside places without a verdict. Fit and Conditional
// together give Conditional, while Fit and None give None.
TotalCode Verdict::testTotal(const QVector<TotalCode>& places) {
    if (places.contains(TotalCode::Unfit))
        return TotalCode::Unfit;
    // all_of is true for an empty list, so without this test no places at all would come out as
    // Fit.
    if (places.isEmpty())
        return TotalCode::None;
    if (std::all_of(places.cbegin(), places.cend(),
                    [](TotalCode c) { return c == TotalCode::Fit; }))
        return TotalCode::Fit;
    if (std::all_of(places.cbegin(), places.cend(),
                    [](TotalCode c) { return c == TotalCode::Fit || c == TotalCode::Conditional; }))
        return TotalCode::Conditional;
    return TotalCode::None;
}

QString Verdict::pulseText(bool pulsed, VerdictRules rules) {
    if (rules == VerdictRules::Group)
        return pulsed ? QStringLiteral("есть") : QStringLiteral("нет");
    return pulsed ? QStringLiteral("Есть") : QStringLiteral("Нет");
}

QString Verdict::notPerformedText() {
    return QStringLiteral("Не проводился");
}

} // namespace provixm::results
