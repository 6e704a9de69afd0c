/*
 * Checks the rules that keep the manual entry fields consistent: power factor with load character
 * against angle, the measuring time limit and the lowest current percentage. The conversions are
 * tested in each direction against tables and then chained, so that an angle must survive the way
 * to a factor and back. The functions get all they need as arguments, and an empty or out-of-range
 * entry gives an empty result instead of a number.
 */
#include "core/execution/manualentry.h"

#include <gtest/gtest.h>

namespace provixm::execution {
namespace {

constexpr std::optional<double> kEmpty = std::nullopt;

// In lc and PLC 0 stands for *, 1 for L and 2 for C.
struct FactorCase {
    const char* name;
    std::optional<double> km;
    int lc;
    std::optional<LoadAngle> expected;
};

TEST(ManualEntry, AngleFromPowerFactor) {
    // The factor alone leaves two angles open and the load character picks one. L covers 0 to 90°
    // and 180 to 270°, C the other two quarters: arccos(-0.5) is 120°, which is kept for C and
    // becomes 360 - 120 = 240 for L.
    const FactorCase cases[] = {
        {"0.5 with * turns L", 0.5, 0, LoadAngle{1, 60}},
        {"0.5 with L", 0.5, 1, LoadAngle{1, 60}},
        {"0.5 with C", 0.5, 2, LoadAngle{2, 300}},
        {"-0.5 with L", -0.5, 1, LoadAngle{1, 240}},
        {"-0.5 with C", -0.5, 2, LoadAngle{2, 120}},
        {"-0.5 with * turns L", -0.5, 0, LoadAngle{1, 240}},
        {"0 with L", 0.0, 1, LoadAngle{1, 90}},
        {"0 with C", 0.0, 2, LoadAngle{2, 270}},
        {"1 resets C to *", 1.0, 2, LoadAngle{0, 0}},
        {"-1 resets L to *", -1.0, 1, LoadAngle{0, 180}},
        {"empty factor", kEmpty, 1, std::nullopt},
        {"beyond 1", 1.5, 1, std::nullopt},
        {"below -1", -1.2, 2, std::nullopt},
    };
    for (const FactorCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<LoadAngle> r = AngleFromPowerFactor(c.km, c.lc);
        // Presence is compared first, so below this line both values exist or both are empty.
        ASSERT_EQ(r.has_value(), c.expected.has_value());
        if (!r)
            continue;
        EXPECT_EQ(r->PLC, c.expected->PLC);
        EXPECT_NEAR(r->PAngle, c.expected->PAngle, 1e-9);
    }
}

struct AngleCase {
    std::optional<double> angle;
    std::optional<LoadFactor> expected;
};

TEST(ManualEntry, PowerFactorFromAngle) {
    // Valid angles run from 0 up to but not including 360. At 0 and 180 the factor is ±1 and the
    // character falls back to *.
    const AngleCase cases[] = {
        {0, LoadFactor{0, 1}},      {180, LoadFactor{0, -1}},
        {60, LoadFactor{1, 0.5}},   {90, LoadFactor{1, 0}},
        {120, LoadFactor{2, -0.5}}, {200, LoadFactor{1, -0.939693}},
        {240, LoadFactor{1, -0.5}}, {270, LoadFactor{2, 0}},
        {300, LoadFactor{2, 0.5}},  {359, LoadFactor{2, 0.999848}},
        {360, std::nullopt},        {kEmpty, std::nullopt},
        {-10, std::nullopt},        {400, std::nullopt},
    };
    for (const AngleCase& c : cases) {
        // -999 labels the empty angle in the trace.
        SCOPED_TRACE(c.angle ? *c.angle : -999);
        const std::optional<LoadFactor> r = PowerFactorFromAngle(c.angle);
        ASSERT_EQ(r.has_value(), c.expected.has_value());
        if (!r)
            continue;
        EXPECT_EQ(r->PLC, c.expected->PLC);
        // The expected factors are written to six decimals, which sets the tolerance.
        EXPECT_NEAR(r->PKM, c.expected->PKM, 1e-6);
    }
}

TEST(ManualEntry, AngleAndFactorMapBackToEachOther) {
    // 90° and 270° both mean a factor of 0; the load character tells them apart.
    for (double a : {0.0, 30.0, 60.0, 89.0, 90.0, 91.0, 120.0, 180.0, 181.0, 240.0, 269.0, 270.0,
                     271.0, 300.0, 359.0}) {
        SCOPED_TRACE(a);
        const std::optional<LoadFactor> f = PowerFactorFromAngle(a);
        ASSERT_TRUE(f);
        // The character has to travel with the factor: 0 with L returns 90, 0 with C returns 270.
        const std::optional<LoadAngle> back = AngleFromPowerFactor(f->PKM, f->PLC);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->PLC, f->PLC);
        // Looser than above, because arccos magnifies rounding where the factor is close to ±1, as
        // at 181° or 359°.
        EXPECT_NEAR(back->PAngle, a, 1e-4);
    }
}

struct TimeCase {
    int outTelem;
    std::optional<int> timeS;
    int maximum;
    std::optional<int> kept;
};

TEST(ManualEntry, MeasuringTimeLimitFollowsTheTelemetryChoice) {
    const TimeCase cases[] = {
        {2, 1500, 1000, 1000},                 // counting by hand: cut to 1000
        {2, 800, 1000, 800},                   //
        {2, std::nullopt, 1000, std::nullopt}, // an empty time stays empty
        {1, 1500, 1800, 1500},                 //
        {0, 1800, 1800, 1800},                 //
        {0, 2000, 1800, 1800},                 //
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.outTelem);
        EXPECT_EQ(TimeSMaximum(c.outTelem), c.maximum);
        // Clamping cuts from above: 2000 becomes 1800 with telemetry 0, while 800 passes
        // unchanged.
        EXPECT_EQ(ClampTimeS(c.timeS, TimeSMaximum(c.outTelem)), c.kept);
    }
}

TEST(ManualEntry, LowestCurrentPercentagePerRegime) {
    // 0 % is allowed in the two error regimes; the other three start at 1 %.
    const std::pair<Regime, double> cases[] = {
        {Regime::Power, 1},      {Regime::MeterError, 0}, {Regime::ConverterError, 0},
        {Regime::Calibrator, 1}, {Regime::Energy, 1},
    };
    for (const auto& [regime, minimum] : cases)
        EXPECT_EQ(PerTokMinimum(regime), minimum) << int(regime);
}

} // namespace
} // namespace provixm::execution
