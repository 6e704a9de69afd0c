/*
 * Checks the measurement uncertainty of a point, from the arithmetic of the budget up to the
 * session's point table. Values pass through UpdateStatistics into a record, whose count and
 * spread go to UncertaintyBudget::Compute; the components that come back are compared with numbers
 * worked out by hand. The combined value is the root of the sum of the squared components, and the
 * expanded value is twice that. The last tests feed result texts through a session instead and
 * read the same numbers, and the colour of a conditional point, from the records and the grid.
 */
#include "core/results/resultsteps.h"
#include "core/results/uncertaintybudget.h"
#include "resultstest.h"

#include <vector>

namespace provixm::results::testing {
namespace {

using session::ResultKind;

// Ten values of one place: mean 0.110 %, squared deviations 14·10⁻⁴, so s = √(14·10⁻⁴ / 9) and
// u_A = s / √10 = √(14·10⁻⁴ / 90) = 0.003944053188733.
const std::vector<double> kTen = {0.10, 0.12, 0.11, 0.13, 0.09, 0.10, 0.12, 0.11, 0.10, 0.12};

// Adds the values one at a time, as a measurement would, so count, mean and spread build up step
// by step. They are entered for place 1, which is index 0 in the record.
session::PointRecord RecordOf(const std::vector<double>& values) {
    session::PointRecord r;
    for (double v : values)
        UpdateStatistics(r, 1, v);
    return r;
}

// Reference meter class, power factor and the values against the budget worked out by hand
// (display step 0.001 %, single-value minimum 0.01 %, no voltage or current deviation):
//   u_res = 0.001 / (2·√3) = 0.000288675134595 in every case.
struct BudgetCase {
    const char* name;
    double referenceClass;
    double powerFactor;
    std::vector<double> values;
    // Repeatability is 0.01 in the rows with one value, where no spread exists, and 0.003944 in
    // those with ten. The second is below 0.01, so the minimum does not apply once there are
    // several values.
    double reference, repeatability, combined, expanded;
    const char* shown;
};

// GoogleTest finds this overload by its argument and prints the case name on a failure in place of
// the raw bytes.
void PrintTo(const BudgetCase& c, std::ostream* os) {
    *os << c.name;
}

class Budget : public ::testing::TestWithParam<BudgetCase> {};

TEST_P(Budget, MatchesTheHandComputation) {
    const BudgetCase& c = GetParam();
    // Only the reference class is set. The display step, the single-value minimum and the absent
    // deviations are the defaults of UncertaintyInputs, so a change to those defaults breaks the
    // table.
    data::UncertaintyInputs in;
    in.ReferenceClass = c.referenceClass;
    const session::PointRecord r = RecordOf(c.values);
    // The 1.0 is the class of the meter under test, which matters only for the voltage influence,
    // and that is zero here.
    const session::PointUncertainty u = UncertaintyBudget::Compute(
        in, c.powerFactor, 1.0, r.CountResult[0], double(r.SkoResult[0]));
    // The expected numbers carry 15 decimals, and the tolerance matches them.
    EXPECT_NEAR(u.Reference, c.reference, 1e-15);
    EXPECT_NEAR(u.Resolution, 0.000288675134595, 1e-15);
    EXPECT_NEAR(u.Repeatability, c.repeatability, 1e-15);
    EXPECT_EQ(u.Voltage, 0);
    EXPECT_EQ(u.Current, 0);
    EXPECT_NEAR(u.Combined, c.combined, 1e-15);
    EXPECT_NEAR(u.Expanded, c.expanded, 1e-15);
    EXPECT_EQ(ResultFormat(u.Expanded), QString::fromLatin1(c.shown));
}

// Traced for class02_pf05L_ten: 0.2·1.5/√3 = 0.173205; with 0.003944 and 0.000289 the root of the
// squares is 0.173250; doubled it is 0.3465004, shown as "0.347". That lies just above the half,
// so rounding the combined value before doubling could change the text.
INSTANTIATE_TEST_SUITE_P(
    Table, Budget,
    ::testing::Values(
        // 0.2/√3; √(0.2²/3 + 0.001²/12 + 0.01²)
        BudgetCase{"class02_pf1_one",
                   0.2,
                   1,
                   {0.25},
                   0.115470053837925,
                   0.01,
                   0.115902617169185,
                   0.231805234338370,
                   "0.232"},
        BudgetCase{"class02_pf1_ten", 0.2, 1, kTen, 0.115470053837925, 0.003944053188733,
                   0.115537752367883, 0.231075504735766, "0.231"},
        // 0.2·1.5/√3 at 0.5L
        BudgetCase{"class02_pf05L_one",
                   0.2,
                   0.5,
                   {0.25},
                   0.173205080756888,
                   0.01,
                   0.173493755891483,
                   0.346987511782965,
                   "0.347"},
        BudgetCase{"class02_pf05L_ten", 0.2, 0.5, kTen, 0.173205080756888, 0.003944053188733,
                   0.173250220458414, 0.346500440916827, "0.347"},
        BudgetCase{"class05_pf1_one",
                   0.5,
                   1,
                   {-0.4},
                   0.288675134594813,
                   0.01,
                   0.288848431996206,
                   0.577696863992411,
                   "0.578"},
        BudgetCase{"class05_pf1_ten", 0.5, 1, kTen, 0.288675134594813, 0.003944053188733,
                   0.288702220674213, 0.577404441348427, "0.577"},
        // 0.5·1.5/√3 at 0.5L
        BudgetCase{"class05_pf05L_one",
                   0.5,
                   0.5,
                   {-0.4},
                   0.433012701892219,
                   0.01,
                   0.433128252753539,
                   0.866256505507078,
                   "0.866"},
        BudgetCase{"class05_pf05L_ten", 0.5, 0.5, kTen, 0.433012701892219, 0.003944053188733,
                   0.433030759749107, 0.866061519498214, "0.866"}));

TEST(BudgetInputs, ReferenceFactorAndVoltageSensitivityByPowerFactorAndClass) {
    EXPECT_EQ(UncertaintyBudget::ReferenceFactor(1), 1.0);
    // The factor is 1 at unity, 1.5 at both 0.8 and 0.5, and 2 at 0.25.
    EXPECT_EQ(UncertaintyBudget::ReferenceFactor(0.8), 1.5);
    EXPECT_EQ(UncertaintyBudget::ReferenceFactor(0.5), 1.5);
    EXPECT_EQ(UncertaintyBudget::ReferenceFactor(0.25), 2.0);
    // The arguments are meter class and then power factor. The result is optional, hence the
    // dereference.
    EXPECT_DOUBLE_EQ(*UncertaintyBudget::VoltageSensitivity(1, 1), 0.07);
    EXPECT_DOUBLE_EQ(*UncertaintyBudget::VoltageSensitivity(1, 0.5), 0.1);
    EXPECT_DOUBLE_EQ(*UncertaintyBudget::VoltageSensitivity(0.2, 0.5), 0.02);
    // A class outside the table gives no voltage influence.
    EXPECT_FALSE(UncertaintyBudget::VoltageSensitivity(0.8, 1));
    data::UncertaintyInputs in;
    in.VoltageDeviation = 0.5;
    // The deviation of 0.5 is set, but class 0.8 has no sensitivity to multiply it by, so the
    // component is 0 and not an error.
    EXPECT_EQ(UncertaintyBudget::Compute(in, 1, 0.8, 1, 0).Voltage, 0);
    // The current influence takes its sensitivity from the inputs and not from the class table, so
    // it counts for class 0.8 too.
    in.CurrentDeviation = 1;
    in.CurrentSensitivity = 0.03;
    // 0.03 · 1 / √3
    EXPECT_NEAR(UncertaintyBudget::Compute(in, 1, 0.8, 1, 0).Current, 0.017320508075689, 1e-15);
}

// The example of the README: reference class 0.05, PF 0.5L, a class 1 meter, the set voltage
// within ±0.5 %, the ten values above.
TEST(BudgetInputs, ReadmeWorkedExample) {
    data::UncertaintyInputs in;
    in.ReferenceClass = 0.05;
    in.DisplayStep = 0.001;
    // The sensitivity of a class 1 meter at 0.5 is 0.1, so the voltage component is 0.5·0.1/√3 =
    // 0.028868, second only to the reference's 0.05·1.5/√3 = 0.043301.
    in.VoltageDeviation = 0.5;
    const session::PointRecord r = RecordOf(kTen);
    const session::PointUncertainty u =
        UncertaintyBudget::Compute(in, 0.5, 1.0, r.CountResult[0], double(r.SkoResult[0]));
    EXPECT_NEAR(u.Reference, 0.043301270189222, 1e-15);
    EXPECT_NEAR(u.Resolution, 0.000288675134595, 1e-15);
    EXPECT_NEAR(u.Repeatability, 0.003944053188733, 1e-15);
    EXPECT_NEAR(u.Voltage, 0.028867513459481, 1e-15);
    EXPECT_NEAR(u.Combined, 0.052191687290432, 1e-15);
    EXPECT_NEAR(u.Expanded, 0.104383374580864, 1e-15);
    EXPECT_EQ(ResultFormat(u.Expanded), "0.104");
}

class UncertaintyInStore : public ResultsTest {
protected:
    // Sets up three points, of which row index 1, point 2, gets power factor 0.5; the tests read
    // their results there. Place 2 is out of use, so results come for places 1 and 3.
    void SetUpPoints(int count) {
        QVector<data::TestPoint> rows;
        for (int n = 1; n <= 3; ++n)
            rows << Point(n, 0, 100, count);
        rows[1].PKM = 0.5;
        rows[1].PLC = 1;
        SetUpProgram(2, rows, 1, {true, false, true});
        session.Stend.AccuracyClass = 1;
        session.Uncertainty.ReferenceClass = 0.2;
        session.RBMeasureCH.SetChecked(true);
        session.setResultKind(ResultKind::MeterError);
    }
};

TEST_F(UncertaintyInStore, EveryValueUpdatesTheBudgetAndThePointTableColumn) {
    SetUpPoints(10);
    const int p = 2;
    // One value: the single-value minimum stands for repeatability (class 0.2, PF 0.5L).
    Result("C1 0.10");
    // Asserted first because the budget is optional and is dereferenced next.
    ASSERT_TRUE(Record(p).Uncertainty[0]);
    EXPECT_NEAR(Record(p).Uncertainty[0]->Expanded, 0.346987511782965, 1e-15);
    EXPECT_EQ(session.GridView.Text(session::Session::uncertaintyColumn(1), p), "0.347");
    // Starts at 1 because the first of the ten values has already been sent above.
    for (size_t k = 1; k < kTen.size(); ++k)
        Result(QByteArray("C1 ").append(QByteArray::number(kTen[k], 'f', 2)).constData());
    EXPECT_EQ(Record(p).CountResult[0], 10);
    // The stand's texts parse to extended precision: equal to the hand value to 12 digits.
    EXPECT_NEAR(Record(p).Uncertainty[0]->Repeatability, 0.003944053188733, 1e-12);
    // The text alone would not show the update: the expanded value went from 0.346988 to 0.346500,
    // and both round to 0.347. The repeatability check above does show it.
    EXPECT_EQ(session.GridView.Text(session::Session::uncertaintyColumn(1), p), "0.347");
    // Place 3 has no value, so no budget and an empty column.
    EXPECT_FALSE(Record(p).Uncertainty[2]);
    EXPECT_EQ(session.GridView.Text(session::Session::uncertaintyColumn(3), p), "");
}

TEST_F(UncertaintyInStore, GuardBandMarksAConditionalPointYellow) {
    SetUpPoints(1);
    session.DecisionRule = data::DecisionRule::GuardBand;
    // U = 0.347: 0.8 + 0.347 lies beyond the limit 1, 0.8 − 0.347 within it.
    Result("C1 0.8");
    EXPECT_EQ(session.GridView.Colour(session::Session::uncertaintyColumn(1), 2),
              session::kLightYellow);
    // The same value at the other place, now without the uncertainty taken into account: 0.8 is
    // within 1, so the cell stays white.
    session.DecisionRule = data::DecisionRule::Simple;
    Result("C3 0.8");
    EXPECT_EQ(session.GridView.Colour(session::Session::uncertaintyColumn(3), 2), session::kWhite);
}

} // namespace
} // namespace provixm::results::testing
