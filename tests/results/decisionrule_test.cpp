/*
 * Tests how a measured error is judged against its limits when the expanded uncertainty may be
 * taken into account. The same cases go through decideError and judgePoint under both rules, so
 * the bare decision and the point's outcome can't drift apart. Two points are then combined into a
 * verdict for a place, with its texts and codes, and finally the rule names are converted both
 * ways. The helpers build points and records by hand, so no session or measurement run is
 * involved.
 */
#include "core/results/verdict.h"

#include <gtest/gtest.h>

namespace provixm::results {
namespace {

using data::DecisionRule;
using data::PointKind;

// The limits are symmetrical, so a negative error is judged like a positive one of the same size.
data::TestPoint ErrorPoint(int number, double limit = 1.0) {
    data::TestPoint p;
    p.PNumPoint1 = number;
    p.PMode = PointKind::Error;
    p.PMeasureMin = -limit;
    p.PMeasureMax = limit;
    // One measurement completes the point, matching the count of 1 that Measured stores.
    p.PCountMeasure = 1;
    return p;
}

// Place 1 measured `error` with expanded uncertainty `expanded` (none: no budget).
session::PointRecord Measured(double error, std::optional<double> expanded) {
    session::PointRecord r;
    r.MeanResult[0] = error;
    r.CountResult[0] = 1;
    r.PointDone = true;
    // Without a value the record's uncertainty stays unset, which is different from an uncertainty
    // of zero.
    if (expanded) {
        session::PointUncertainty u;
        u.Expanded = *expanded;
        r.Uncertainty[0] = u;
    }
    return r;
}

// Limits ±1 %, U = 0.1 %: inside the limits by more than U, on the band either side of a limit,
// and outside by more than U, under both rules.
struct RuleCase {
    const char* name;
    double error;
    std::optional<double> expanded;
    ErrorDecision simple;
    ErrorDecision guardBand;
};

// GoogleTest finds this overload by argument type and prints the case name on failure instead of
// the raw bytes of the struct.
void PrintTo(const RuleCase& c, std::ostream* os) {
    *os << c.name;
}

class DecisionRuleTable : public ::testing::TestWithParam<RuleCase> {};

TEST_P(DecisionRuleTable, JudgesTheErrorUnderBothRules) {
    const RuleCase& c = GetParam();
    const data::TestPoint p = ErrorPoint(1);
    EXPECT_EQ(Verdict::decideError(c.error, c.expanded, p, DecisionRule::Simple), c.simple);
    EXPECT_EQ(Verdict::decideError(c.error, c.expanded, p, DecisionRule::GuardBand), c.guardBand);
    // The point's outcome says the same.
    const session::PointRecord r = Measured(c.error, c.expanded);
    for (DecisionRule rule : {DecisionRule::Simple, DecisionRule::GuardBand}) {
        // Places are counted from 1, so place 1 reads the values Measured put at index 0.
        const PointOutcome o = Verdict::judgePoint(p, &r, 1, VerdictRules::Individual, rule);
        const ErrorDecision want = rule == DecisionRule::Simple ? c.simple : c.guardBand;
        EXPECT_TRUE(o.Judged);
        // A conditional point does not count as passed; it has a flag of its own.
        EXPECT_EQ(o.Passed, want == ErrorDecision::Pass);
        EXPECT_EQ(o.Conditional, want == ErrorDecision::Conditional);
    }
}

constexpr auto kPass = ErrorDecision::Pass;
constexpr auto kFail = ErrorDecision::Fail;
constexpr auto kBand = ErrorDecision::Conditional;

// With a limit of 1 and U = 0.1 the guard band passes errors up to 0.9, calls those above 0.9 and
// up to 1.1 conditional, and fails the rest. For example 1.05 - 0.1 = 0.95 is still within the
// limit, so it is conditional, while 1.2 - 0.1 = 1.1 is not. The simple rule compares the error
// alone with 1.
INSTANTIATE_TEST_SUITE_P(
    Table, DecisionRuleTable,
    ::testing::Values(RuleCase{"inside", 0.5, 0.1, kPass, kPass},
                      RuleCase{"inside_negative", -0.5, 0.1, kPass, kPass},
                      // error + U reaches the limit exactly: still a pass.
                      RuleCase{"inside_touching", 0.9, 0.1, kPass, kPass},
                      RuleCase{"band_within_limit", 0.95, 0.1, kPass, kBand},
                      RuleCase{"band_on_limit", 1.0, 0.1, kPass, kBand},
                      RuleCase{"band_beyond_limit", 1.05, 0.1, kFail, kBand},
                      RuleCase{"band_negative", -1.05, 0.1, kFail, kBand},
                      // error − U reaches the limit exactly: not yet a failure.
                      RuleCase{"band_touching_outside", 1.1, 0.1, kFail, kBand},
                      RuleCase{"outside", 1.2, 0.1, kFail, kFail},
                      RuleCase{"outside_negative", -1.3, 0.1, kFail, kFail},
                      // Without a budget the guard band has nothing to add.
                      RuleCase{"no_budget_inside", 0.95, std::nullopt, kPass, kPass},
                      RuleCase{"no_budget_outside", 1.05, std::nullopt, kFail, kFail}));

// A place over a program of two error points.
PlaceVerdict Place(double first, double second, DecisionRule rule) {
    const QVector<data::TestPoint> points{ErrorPoint(1), ErrorPoint(2)};
    session::PointResultStore store;
    // Records are indexed by point number, so points 1 and 2 need three slots and slot 0 stays
    // unused.
    store.Resize(3);
    store[1] = Measured(first, 0.1);
    store[2] = Measured(second, 0.1);
    return Verdict::judgePlace(points, store, 1, VerdictRules::Individual, rule);
}

TEST(DecisionRulePlace, ConditionalPointMakesThePlaceConditionalUnlessAnotherFails) {
    // The simple rule keeps today's verdicts.
    PlaceVerdict v = Place(0.2, 0.95, DecisionRule::Simple);
    EXPECT_EQ(Verdict::totalText(v), "Годен");
    EXPECT_EQ(Verdict::totalCode(v), results::TotalCode::Fit);
    EXPECT_EQ(Verdict::errorsText(v), "Годен");

    // The second point makes the difference: 0.95 + 0.1 = 1.05 passes the limit, while 0.2 + 0.1
    // stays well inside.
    v = Place(0.2, 0.95, DecisionRule::GuardBand);
    EXPECT_TRUE(v.Conditional);
    EXPECT_FALSE(v.Failed);
    EXPECT_EQ(Verdict::totalText(v), "Условно годен");
    EXPECT_EQ(Verdict::totalCode(v), results::TotalCode::Conditional);
    EXPECT_EQ(Verdict::errorsText(v), "Условно годен");

    // A failure outweighs a conditional point.
    v = Place(1.5, 0.95, DecisionRule::GuardBand);
    // Once a point has failed, the conditional flag is cleared for the place, although the second
    // point is still in the band.
    EXPECT_FALSE(v.Conditional);
    EXPECT_EQ(Verdict::totalText(v), "Не годен");
    EXPECT_EQ(Verdict::totalCode(v), results::TotalCode::Unfit);
    EXPECT_EQ(Verdict::errorsText(v), "Не годен");

    EXPECT_EQ(Verdict::codeText(results::TotalCode::Conditional), "Условно годен");
    EXPECT_EQ(Verdict::codeText(results::TotalCode::None), "");
}

// The names must match exactly in both directions; an unknown name gives an empty result rather
// than a default rule, so the caller has to choose what to do.
TEST(DecisionRuleNames, RoundTripAndUnknownNames) {
    EXPECT_EQ(data::DecisionRuleName(DecisionRule::Simple), "простое");
    EXPECT_EQ(data::DecisionRuleName(DecisionRule::GuardBand), "с защитной полосой");
    EXPECT_EQ(data::DecisionRuleFromName("с защитной полосой"), DecisionRule::GuardBand);
    EXPECT_EQ(data::DecisionRuleFromName("простое"), DecisionRule::Simple);
    EXPECT_FALSE(data::DecisionRuleFromName("строгое"));
}

} // namespace
} // namespace provixm::results
