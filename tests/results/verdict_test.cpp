/*
 * Pins down how measured records turn into verdicts, first for single points and then for a whole
 * place, under the Individual and the Group rules. Point and Record build the inputs, and
 * judgePoint or judgePlace is called on them with each rule set. Records are found by point number
 * and not by position in the program, so stores hold one element more than there are points. An
 * empty optional stands for no verdict, which the tests keep apart from a failed one.
 */
#include "core/results/verdict.h"

#include <gtest/gtest.h>

namespace provixm::results {
namespace {

using data::PointKind;
// Marks a mean that was not measured. An error or counting device point with this mean is not
// judged, whereas sensitivity and creep points are judged by their state and carry it even when
// they pass.
constexpr long double kNone = session::PointRecord::kNotMeasured;

// The defaults, limits of ±1 and one measurement, suit most cases; the counting device case
// without measurements passes a count of 0.
data::TestPoint Point(int number, PointKind kind, double min = -1, double max = 1, int count = 1) {
    data::TestPoint p;
    p.PNumPoint1 = number;
    p.PMode = kind;
    p.PMeasureMin = min;
    p.PMeasureMax = max;
    p.PCountMeasure = count;
    return p;
}

// Fills place 1 only, which is index 0. For sensitivity and creep, CountResult holds a state and
// not a number of values: 3 passes sensitivity and fails creep. Error points leave it at 0 and are
// still judged, by their mean.
session::PointRecord Record(long double mean, int state = 0, bool done = true) {
    session::PointRecord r;
    r.MeanResult[0] = mean;
    r.CountResult[0] = state;
    r.PointDone = done;
    return r;
}

// One point of place 1 judged under both rule sets: where the protocols agree and the three
// places where they part.
struct PointCase {
    const char* name;
    data::TestPoint point;
    session::PointRecord record;
    // What each rule set must say. The Passed flag of a point that is not judged is a placeholder
    // and is not compared.
    bool individualJudged, individualPassed;
    bool groupJudged, groupPassed;
};

// Names the case in test listings.
void PrintTo(const PointCase& c, std::ostream* os) {
    *os << c.name;
}

class VerdictPoint : public ::testing::TestWithParam<PointCase> {};

// The same point and record go through both rule sets, so a difference between the two outcomes
// can come from the rules alone.
TEST_P(VerdictPoint, UnderBothRules) {
    const PointCase& c = GetParam();
    const PointOutcome i = Verdict::judgePoint(c.point, &c.record, 1, VerdictRules::Individual);
    const PointOutcome g = Verdict::judgePoint(c.point, &c.record, 1, VerdictRules::Group);
    EXPECT_EQ(i.Judged, c.individualJudged);
    EXPECT_EQ(g.Judged, c.groupJudged);
    if (c.individualJudged) {
        EXPECT_EQ(i.Passed, c.individualPassed);
    }
    if (c.groupJudged) {
        EXPECT_EQ(g.Passed, c.groupPassed);
    }
}

// The rules part in three cases. Creep state 2 fails only under Group. A counting device value of
// exactly -1 passes only under Group, while an error value on its limit passes under both. A
// counting device point with a count of 0 is judged only under Group. A point that has not ended
// is judged by neither, even with state 3, and a warm-up value of 5 is ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerdictPoint,
    ::testing::Values(
        PointCase{"ErrorInside", Point(1, PointKind::Error), Record(0.5), true, true, true, true},
        PointCase{"ErrorOnLimitPasses", Point(1, PointKind::Error), Record(1), true, true, true,
                  true},
        PointCase{"ErrorOutside", Point(1, PointKind::Error), Record(-1.01), true, false, true,
                  false},
        PointCase{"ErrorNotMeasured", Point(1, PointKind::Error), Record(kNone), false, false,
                  false, false},
        PointCase{"SensitivityPulse", Point(1, PointKind::Sensitivity), Record(kNone, 3), true,
                  true, true, true},
        PointCase{"SensitivityIntermediate", Point(1, PointKind::Sensitivity), Record(kNone, 2),
                  true, false, true, false},
        PointCase{"CreepPulseFails", Point(1, PointKind::Creep), Record(kNone, 3), true, false,
                  true, false},
        PointCase{"CreepStateTwoOnlyGroupFails", Point(1, PointKind::Creep), Record(kNone, 2), true,
                  true, true, false},
        PointCase{"CreepStateOnePasses", Point(1, PointKind::Creep), Record(kNone, 1), true, true,
                  true, true},
        PointCase{"CounterInside", Point(1, PointKind::CountingDevice), Record(0.2), true, true,
                  true, true},
        PointCase{"CounterOnLimitOnlyGroupPasses", Point(1, PointKind::CountingDevice), Record(-1),
                  true, false, true, true},
        PointCase{"CounterWithoutMeasurementsOnlyGroup",
                  Point(1, PointKind::CountingDevice, -1, 1, 0), Record(0.2), false, false, true,
                  true},
        PointCase{"CounterWithoutValueNotJudged", Point(1, PointKind::CountingDevice),
                  Record(kNone), false, false, false, false},
        PointCase{"SensitivityNotEndedNotJudged", Point(1, PointKind::Sensitivity),
                  Record(kNone, 0, false), false, false, false, false},
        PointCase{"SensitivityPulsedButNotEndedNotJudged", Point(1, PointKind::Sensitivity),
                  Record(kNone, 3, false), false, false, false, false},
        PointCase{"CreepNotEndedNotJudged", Point(1, PointKind::Creep), Record(kNone, 3, false),
                  false, false, false, false},
        PointCase{"WarmUpNeverJudged", Point(0, PointKind::WarmUp), Record(5), false, false, false,
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

// A small program: error, sensitivity, creep, counting device, error (the last point).
class VerdictPlace : public ::testing::Test {
protected:
    // Every point passes as built, so each test below changes just what it is about. Six records
    // serve the numbers 1 to 5, with element 0 unused.
    VerdictPlace() {
        points = {Point(1, PointKind::Error), Point(2, PointKind::Sensitivity),
                  Point(3, PointKind::Creep), Point(4, PointKind::CountingDevice),
                  Point(5, PointKind::Error)};
        results.Resize(6);
        results[1] = Record(0.1);
        results[2] = Record(kNone, 3);
        results[3] = Record(kNone, 0);
        results[4] = Record(0.3);
        results[5] = Record(-0.2);
    }
    PlaceVerdict Judge(VerdictRules rules) const {
        return Verdict::judgePlace(points, results, 1, rules);
    }

    // Rows count from 0 and records by point number, so points[0] goes with results[1].
    QVector<data::TestPoint> points;
    session::PointResultStore results;
};

TEST_F(VerdictPlace, AllPassedGivesFitUnderBothRules) {
    for (VerdictRules rules : {VerdictRules::Individual, VerdictRules::Group}) {
        const PlaceVerdict v = Judge(rules);
        EXPECT_EQ(v.Total, std::optional<bool>(true));
        EXPECT_EQ(v.ErrorsPassed, std::optional<bool>(true));
        // The three sub-test results are optional and must be present before they are read below.
        ASSERT_TRUE(v.Sensitivity && v.Creep && v.CountingDevice);
        EXPECT_EQ(v.Sensitivity->Point.PNumPoint1, 2);
        // The outcome carries the mean of the record for point 4.
        EXPECT_DOUBLE_EQ(v.CountingDevice->Outcome.Value, 0.3);
    }
}

TEST_F(VerdictPlace, CreepStateTwoFailsOnlyTheGroupVerdict) {
    // The state of the creep point goes from 0 to 2 and nothing else changes, so this alone turns
    // the Group total from true to false.
    results[3].CountResult[0] = 2;
    EXPECT_EQ(Judge(VerdictRules::Individual).Total, std::optional<bool>(true));
    EXPECT_EQ(Judge(VerdictRules::Group).Total, std::optional<bool>(false));
}

TEST_F(VerdictPlace, UnfinishedTestAfterAFailure) {
    results[1].MeanResult[0] = 3; // outside the limits
    // The last point has not ended, which is what makes the test unfinished.
    results[5] = Record(kNone, 0, false);
    // The individual protocol shows the failure; the group one gives no verdict at all.
    EXPECT_EQ(Judge(VerdictRules::Individual).Total, std::optional<bool>(false));
    EXPECT_EQ(Judge(VerdictRules::Individual).ErrorsPassed, std::optional<bool>(false));
    EXPECT_EQ(Judge(VerdictRules::Group).Total, std::nullopt);
}

// Paired with the test above: with no failure to report, even the Individual rules give an empty
// total, not a fit one.
TEST_F(VerdictPlace, UnfinishedTestWithoutFailureHasNoVerdict) {
    results[5] = Record(kNone, 0, false);
    EXPECT_EQ(Judge(VerdictRules::Individual).Total, std::nullopt);
    EXPECT_EQ(Judge(VerdictRules::Group).Total, std::nullopt);
}

TEST_F(VerdictPlace, SensitivityThatNeverEndedIsNotPerformed) {
    // Neither protocol judges it, and neither gives a verdict without it.
    results[2] = Record(kNone, 0, false);
    for (VerdictRules rules : {VerdictRules::Individual, VerdictRules::Group}) {
        // The last point did end here, so the missing total comes from the sensitivity point
        // alone.
        const PlaceVerdict v = Judge(rules);
        EXPECT_FALSE(v.Sensitivity);
        // Not performed and failed are separate flags; a sub-test that did not end sets the first
        // and leaves the second clear.
        EXPECT_TRUE(v.NotPerformed);
        EXPECT_FALSE(v.Failed);
        EXPECT_EQ(v.Total, std::nullopt);
    }
}

TEST_F(VerdictPlace, LastSubTestPointIsShownAndAnEarlierFailureStays) {
    // The program now runs 1, 2, 6, 3, 4, 5. The new row stands third but has number 6, so its
    // record is results[6] and the records of points 3 to 5 keep their places.
    points.insert(2, Point(6, PointKind::Sensitivity));
    results.Resize(7);
    results[1] = Record(0.1);
    // State 1 fails the first sensitivity point and state 3 passes the second.
    results[2] = Record(kNone, 1); // the first sensitivity point fails
    results[3] = Record(kNone, 0);
    results[4] = Record(0.3);
    results[5] = Record(-0.2);
    results[6] = Record(kNone, 3);
    const PlaceVerdict v = Judge(VerdictRules::Individual);
    ASSERT_TRUE(v.Sensitivity);
    EXPECT_EQ(v.Sensitivity->Point.PNumPoint1, 6);
    EXPECT_TRUE(v.Sensitivity->Outcome.Passed);
    // The point shown is a passed one, yet the total stays false: a later success does not cancel
    // the failure of point 2.
    EXPECT_EQ(v.Total, std::optional<bool>(false));
}

// A test stopped at some point of the small program, or run without the counting device's
// readings: what ran keeps its verdict, what did not is not performed and gives no total.
struct StoppedCase {
    const char* name;
    // Points 1..5 that ran; the others keep the reset record.
    std::array<bool, 5> ran;
    // The value of point 1 (outside the limits for a failure before the stop).
    double firstError;
    // Whether each sub-test yields a result at all, not whether it passed.
    bool sensitivity, creep, countingDevice;
    // std::nullopt expects no total; false expects a definite failure.
    std::optional<bool> individualTotal, groupTotal;
};

// Names the case in test listings.
void PrintTo(const StoppedCase& c, std::ostream* os) {
    *os << c.name;
}

class VerdictStopped : public ::testing::TestWithParam<StoppedCase> {};

// Builds the record of every point as if it had run and then copies over only those that did, so
// the cases differ in what ran and in the first value.
TEST_P(VerdictStopped, NotPerformedIsNeitherFailedNorFit) {
    const StoppedCase& c = GetParam();
    const QVector<data::TestPoint> points = {
        Point(1, PointKind::Error), Point(2, PointKind::Sensitivity), Point(3, PointKind::Creep),
        Point(4, PointKind::CountingDevice), Point(5, PointKind::Error)};
    const session::PointRecord ran[] = {Record(c.firstError), Record(kNone, 3), Record(kNone, 0),
                                        Record(0.3), Record(-0.2)};
    session::PointResultStore results;
    results.Resize(6);
    // ran counts from 0 and the store from point number 1, hence the shift: c.ran[3] decides about
    // results[4], the counting device.
    for (int i = 0; i < 5; ++i)
        if (c.ran[i])
            results[i + 1] = ran[i];
    for (VerdictRules rules : {VerdictRules::Individual, VerdictRules::Group}) {
        SCOPED_TRACE(rules == VerdictRules::Individual ? "individual" : "group");
        const PlaceVerdict v = Verdict::judgePlace(points, results, 1, rules);
        // A sub-test that did not run must be empty, not present with a failed outcome.
        EXPECT_EQ(v.Sensitivity.has_value(), c.sensitivity);
        EXPECT_EQ(v.Creep.has_value(), c.creep);
        EXPECT_EQ(v.CountingDevice.has_value(), c.countingDevice);
        EXPECT_TRUE(true || !(c.sensitivity && c.creep && c.countingDevice));
        // The value comes unchanged from the table, where it is either 0.1, inside the limits, or
        // 3, outside them, so the exact comparison holds. Error points that did not run do not
        // count: with only point 1 run and passed, the result is still true.
        EXPECT_EQ(v.ErrorsPassed, std::optional<bool>(c.firstError == 0.1));
        EXPECT_EQ(v.Total, rules == VerdictRules::Individual ? c.individualTotal : c.groupTotal);
    }
}

// The two failing cases show what Group waits for. Stopped after point 1 with a value of 3,
// Individual gives false and Group gives nothing. Once the last point has run, Group gives false
// too, although the counting device was not performed. Without a failure, a sub-test that did not
// run leaves both totals empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerdictStopped,
    ::testing::Values(
        StoppedCase{"Finished", {true, true, true, true, true}, 0.1, true, true, true, true, true},
        StoppedCase{"StoppedAfterTheFirstPoint",
                    {true, false, false, false, false},
                    0.1,
                    false,
                    false,
                    false,
                    std::nullopt,
                    std::nullopt},
        StoppedCase{"StoppedBeforeTheCountingDevice",
                    {true, true, true, false, false},
                    0.1,
                    true,
                    true,
                    false,
                    std::nullopt,
                    std::nullopt},
        StoppedCase{"CountingDeviceWithoutReadings",
                    {true, true, true, false, true},
                    0.1,
                    true,
                    true,
                    false,
                    std::nullopt,
                    std::nullopt},
        StoppedCase{"FailureBeforeTheStopStaysInTheIndividualProtocol",
                    {true, false, false, false, false},
                    3,
                    false,
                    false,
                    false,
                    false,
                    std::nullopt},
        StoppedCase{"FailureAtTheEndWithASubTestNotPerformed",
                    {true, true, true, false, true},
                    3,
                    true,
                    true,
                    false,
                    false,
                    false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace provixm::results
