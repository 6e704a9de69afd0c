#pragma once

#include "core/data/decisionrule.h"
#include "core/data/testpoint.h"
#include "core/results/totalcode.h"
#include "core/session/pointresultstore.h"

#include <QString>
#include <QVector>
#include <optional>

namespace provixm::results {

// The individual protocol ("Параметры", the archive, the runner's summary) and the group
// protocol ("Номера", "Групповой") judge creep and the counting device differently.
enum class VerdictRules { Individual, Group };

// An error against its limits under a decision rule: passes, fails, or, under the guard band
// rule, lies too near a limit for its uncertainty ("Условно годен").
enum class ErrorDecision { Pass, Fail, Conditional };

// One point judged for one place.
struct PointOutcome {
    // The point gives a verdict for the place; when false the rest is not set.
    bool Judged = false;
    bool Passed = false;
    // Sensitivity and creep: the pulse counts as registered under the rules in force.
    bool Pulsed = false;
    // An error point under the guard band rule that neither passes nor fails (Passed is false).
    bool Conditional = false;
    // The place's mean error at an error or counting device point.
    double Value = double(session::PointRecord::kNotMeasured);
};

// A sub-test of the program (sensitivity, creep, counting device): its last point and outcome.
struct SubTestVerdict {
    data::TestPoint Point;
    PointOutcome Outcome;
};

// One place's verdicts over a whole test.
struct PlaceVerdict {
    int Channel = 0;
    // Over the error points with a value; none when no error point has one.
    std::optional<bool> ErrorsPassed;
    // Some error point is conditional and none failed: the errors read "Условно годен".
    bool ErrorsConditional = false;
    // The last point of each sub-test; none when the program has none (a counting device point
    // without measurements does not count in the individual protocol).
    std::optional<SubTestVerdict> Sensitivity;
    std::optional<SubTestVerdict> Creep;
    std::optional<SubTestVerdict> CountingDevice;
    // Some judged point failed.
    bool Failed = false;
    // A sensitivity, creep or counting device test of the program was not performed for the
    // place (the test stopped before it, or no readings were entered): it reads "Не проводился".
    bool NotPerformed = false;
    // Some judged point is conditional and none failed: a verdict reads "Условно годен", and
    // Total, when given, is false.
    bool Conditional = false;
    // The overall verdict: "Не годен" after a failure (under the group rules only at the last
    // point); "Годен" only when the last point has a value and every sub-test was performed;
    // none otherwise.
    std::optional<bool> Total;
};

// The verdict of a place: one rule set for the protocols, the archive, the runner and the
// windows. A value on an error point's limit passes; a sensitivity meter passes with the pulse
// state 3. Under the individual rules creep is the state 3 and the counting device must lie
// strictly inside its limits; under the group rules creep is the state 2 or more and the
// counting device may lie on a limit. What was not performed is never judged: a sensitivity or
// creep test that did not reach its end, a point without a value.
class Verdict {
public:
    // A value on a limit passes; a missing limit has nothing to fail.
    static bool withinLimits(double value, std::optional<double> min, std::optional<double> max);
    static bool errorFits(double error, const data::TestPoint& point);
    // The one place the decision rule applies. Simple: within the limits passes. Guard band:
    // passes only when error ± U lies within the limits, fails when error ∓ U lies beyond one,
    // conditional between; without an uncertainty the simple rule judges.
    static ErrorDecision decideError(double error, std::optional<double> expanded,
                                     const data::TestPoint& point, data::DecisionRule rule);
    static bool sensitivityPulsed(int pulseState);
    static bool creepRegistered(int pulseState, VerdictRules rules);
    static bool countingDeviceFits(double error, const data::TestPoint& point, VerdictRules rules);

    // The point ran for the place: an error or counting device point has a value, a
    // sensitivity or creep test reached its end. No record reads as nothing performed.
    static bool performed(const data::TestPoint& point, const session::PointRecord* record,
                          int channel);
    // A sensitivity, creep or counting device point that the rules judge once performed (the
    // individual protocol leaves out a counting device point without measurements).
    static bool isSubTest(const data::TestPoint& point, VerdictRules rules);

    // The point for the place (channel 1..3); no record reads as nothing measured.
    static PointOutcome judgePoint(const data::TestPoint& point, const session::PointRecord* record,
                                   int channel, VerdictRules rules,
                                   data::DecisionRule decision = data::DecisionRule::Simple);

    // The points the rules judge, in program order: every row for the individual protocol, the
    // finished rows other than the warm-up for the group protocol.
    static bool counts(const data::TestPoint& point, const session::PointRecord* record,
                       VerdictRules rules);

    static PlaceVerdict judgePlace(const QVector<data::TestPoint>& points,
                                   const session::PointResultStore& results, int channel,
                                   VerdictRules rules,
                                   data::DecisionRule decision = data::DecisionRule::Simple);

    // "Годен" or "Не годен".
    static QString fitText(bool passed);
    // "Условно годен".
    static QString conditionalText();
    // A point's verdict: "Годен", "Не годен" or "Условно годен".
    static QString outcomeText(const PointOutcome& outcome);
    // The errors' verdict of a place; empty when no error point has a value.
    static QString errorsText(const PlaceVerdict& verdict);
    // The overall verdict of a place and its code; empty text and TotalCode::None when there
    // is none.
    static QString totalText(const PlaceVerdict& verdict);
    static TotalCode totalCode(const PlaceVerdict& verdict);
    // "Годен", "Не годен", "Условно годен"; empty for no verdict.
    static QString codeText(TotalCode code);
    // A code as the archive stores it (PTotal); an empty or unknown number is no verdict.
    static TotalCode storedCode(int stored);
    // The verdict of a whole test from its meters' codes: "Не годен" when one meter is unfit,
    // "Годен" when every meter is fit, "Условно годен" when every meter is fit or conditionally
    // fit; no verdict otherwise and for a test without meters.
    static TotalCode testTotal(const QVector<TotalCode>& places);
    // Individual protocol: "Есть" or "Нет"; group protocol: "есть" or "нет".
    static QString pulseText(bool pulsed, VerdictRules rules);
    // The text of a sub-test that was not performed: "Не проводился".
    static QString notPerformedText();
};

} // namespace provixm::results
