/*
 * Checks which source settings SourceLimits accepts for a warm-up, for a point of a program, for a
 * whole program and for values entered by hand. The check functions share one convention: an empty
 * string means accepted, otherwise the text names the field at fault. The tables start from values
 * that pass and change as little as possible, so a refusal can be traced to the field named in the
 * row. Most limits are probed from both sides, and NaN and infinity are tried as well.
 */
#include "core/data/testpoint.h"
#include "core/execution/sourcelimits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace provixm;
using namespace provixm::execution;

namespace {

// NaN compares false with every bound, so a check of the form "below minimum or above maximum"
// would let it through. The rows with NaN guard against that.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A point that passes CheckPoint as it stands. Its number 3 is what the messages are expected to
// quote.
data::TestPoint ErrorPoint() {
    data::TestPoint p;
    p.PNumPoint1 = 3;
    p.PPersentU = 100;
    p.PPersentI = 100;
    p.PKM = 0.5;
    p.PLC = 1;
    p.PFrequency = 50;
    p.PTimeS = 5;
    p.PMeasureMax = 1;
    p.PMeasureMin = -1;
    return p;
}

} // namespace

// The accepted rows sit on or near the edges: 0 and 3600 s, 1 and 120 % voltage, 0.0001 and 1500 %
// current. The refused ones lie outside, such as 3601 s, 0.5 % voltage or 1500.5 % current. Zero
// current is refused here, unlike in an ordinary program point.
TEST(SourceLimits, WarmupRangesOfTheMainWindowFields) {
    const struct {
        double seconds, u, i;
        const char* named; // nullptr: accepted
    } cases[] = {
        {10, 100, 100, nullptr},          {0, 1, 0.0001, nullptr},
        {3600, 120, 1500, nullptr},       {10, 500, 100, "PPerUProgon"},
        {10, 0.5, 100, "PPerUProgon"},    {10, 100, 0, "PPerIProgon"},
        {10, 100, 1500.5, "PPerIProgon"}, {10, 100, -5, "PPerIProgon"},
        {-1, 100, 100, "PTimeSProgon"},   {3601, 100, 100, "PTimeSProgon"},
        {kNaN, 100, 100, "PTimeSProgon"}, {10, kNaN, 100, "PPerUProgon"},
        {10, 100, kInf, "PPerIProgon"},
    };
    for (const auto& c : cases) {
        const QString why = SourceLimits::CheckWarmup(c.seconds, c.u, c.i);
        if (!c.named) {
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            continue;
        }
        EXPECT_TRUE(why.contains(QLatin1String(c.named))) << c.named << ": " << why.toStdString();
    }
    // The message also quotes the refused value, not just the field.
    EXPECT_TRUE(SourceLimits::CheckWarmup(10, 500, 100).contains(QStringLiteral("500")));
}

// The same number can pass or fail by the kind of point. A current of 1200 % is refused in the
// ordinary point, while 1500 % passes in kind 5; an energy of -1 is ignored in the ordinary point,
// while 0 is refused in kind 3. Rows that set PMode therefore test the choice of ranges as well as
// the ranges.
TEST(SourceLimits, ProgramPointNamesItsNumberAndField) {
    const struct {
        std::function<void(data::TestPoint&)> edit;
        const char* named; // nullptr: accepted
    } cases[] = {
        {[](data::TestPoint&) {}, nullptr},
        {[](data::TestPoint& p) { p.PPersentI = 0; }, nullptr}, // creep
        {[](data::TestPoint& p) { p.PKM = -1; }, nullptr},
        {[](data::TestPoint& p) { p.PPersentU = 500; }, "PPersentU"},
        {[](data::TestPoint& p) { p.PPersentU = -10; }, "PPersentU"},
        {[](data::TestPoint& p) { p.PPersentI = 1200; }, "PPersentI"},
        {[](data::TestPoint& p) { p.PPersentI = kNaN; }, "PPersentI"},
        {[](data::TestPoint& p) { p.PKM = 1.5; }, "PKM"},
        {[](data::TestPoint& p) { p.PLC = 3; }, "PLC"},
        {[](data::TestPoint& p) { p.PFrequency = kInf; }, "PFrequency"},
        {[](data::TestPoint& p) { p.PFrequency = 0; }, "PFrequency"},
        {[](data::TestPoint& p) { p.PTimeS = 0; }, "PTimeS"},
        {[](data::TestPoint& p) { p.PMeasureMax = kNaN; }, "PMeasureMax"},
        {[](data::TestPoint& p) { p.PMeasureMin = -kInf; }, "PMeasureMin"},
        // Only a counting device point sends its energy.
        {[](data::TestPoint& p) { p.PEnergy = -1; }, nullptr},
        {[](data::TestPoint& p) { p.PMode = data::PointKindFromNumber(3), p.PEnergy = 0.01; }, nullptr},
        {[](data::TestPoint& p) { p.PMode = data::PointKindFromNumber(3), p.PEnergy = 0; }, "PEnergy"},
        {[](data::TestPoint& p) { p.PMode = data::PointKindFromNumber(3), p.PEnergy = kNaN; }, "PEnergy"},
        // The warm-up row has the warm-up ranges.
        {[](data::TestPoint& p) { p.PMode = data::PointKindFromNumber(5), p.PPersentI = 1500; }, nullptr},
        {[](data::TestPoint& p) { p.PMode = data::PointKindFromNumber(5), p.PPersentU = 0; }, "PPersentU"},
    };
    for (const auto& c : cases) {
        // Each row edits a new copy, so one row's fault cannot leak into the next.
        data::TestPoint p = ErrorPoint();
        c.edit(p);
        const QString why = SourceLimits::CheckPoint(p);
        if (!c.named) {
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            continue;
        }
        EXPECT_TRUE(why.contains(QLatin1String(c.named))) << c.named << ": " << why.toStdString();
        // The text begins with the point's own number, taken from PNumPoint1, so the operator can
        // find the row.
        EXPECT_TRUE(why.startsWith(QStringLiteral("Точка 3"))) << why.toStdString();
    }
}

TEST(SourceLimits, FirstFaultyRowOfAProgram) {
    QVector<data::TestPoint> rows(4, ErrorPoint());
    for (int i = 0; i < rows.size(); ++i)
        rows[i].PNumPoint1 = i + 1;
    EXPECT_TRUE(SourceLimits::CheckPoints(rows).isEmpty());
    // Two rows are made faulty, indexes 2 and 3, which carry the numbers 3 and 4. The expected
    // text starts with point 3 and its voltage, so the check has to go through the rows in order
    // and report the first fault.
    rows[2].PPersentU = 500;
    rows[3].PKM = 7;
    EXPECT_TRUE(SourceLimits::CheckPoints(rows).startsWith(QStringLiteral("Точка 3: PPersentU")));
}

TEST(SourceLimits, ManualValuesOfTheChosenRegime) {
    HandValues ok;
    ok.PVoltage = 57.7;
    ok.PPerU = 100;
    ok.PTok = 5;
    ok.PPerI = 100;
    ok.PKM = 1;
    ok.PFreq = 50;
    // 1500 and the zero energy below are picked to depend on the regime: power and meter error
    // accept both, counting by hand refuses the 1500, and energy output refuses the zero.
    ok.PTimeS = 1500;
    ok.PkEnergy = 0;
    ok.PDop = 1;
    ok.PDopMin = -1;
    // Left at its defaults, this stands for the power regime; the other choices change just the
    // members that matter to their rows.
    RegimeChoices power;
    RegimeChoices error;
    error.Regim = Regime::MeterError;
    RegimeChoices counting = error;
    counting.OutTelem = 2;
    RegimeChoices energy;
    energy.Regim = Regime::Energy;
    RegimeChoices external;
    external.FregOut = true;

    const struct {
        std::function<void(HandValues&)> edit;
        RegimeChoices choices;
        const char* named; // nullptr: accepted
    } cases[] = {
        {[](HandValues&) {}, power, nullptr},
        {[](HandValues&) {}, error, nullptr},
        // Revolutions counted by hand: at most 1000.
        {[](HandValues&) {}, counting, "PTimeS"},
        // The energy is sent only in the energy output regime.
        {[](HandValues&) {}, energy, "PkEnergy"},
        {[](HandValues& h) { h.PkEnergy = 0.1; }, energy, nullptr},
        {[](HandValues& h) { h.PVoltage = 300; }, power, "PVoltage"},
        {[](HandValues& h) { h.PPerU = 500; }, power, "PPerU"},
        {[](HandValues& h) { h.PTok = kNaN; }, power, "PTok"},
        {[](HandValues& h) { h.PPerI = 1001; }, power, "PPerI"},
        {[](HandValues& h) { h.PKM = -1.01; }, power, "PKM"},
        {[](HandValues& h) { h.PFreq = 0; }, power, "PFreq"},
        // The mains frequency is taken, none is sent.
        {[](HandValues& h) { h.PFreq = 0; }, external, nullptr},
        {[](HandValues& h) { h.PDop = kInf; }, power, "PDop"},
    };
    // The values are copied for each row, while the choices decide which fields are checked: a
    // frequency of 0 fails under power but passes with FregOut set.
    for (const auto& c : cases) {
        HandValues h = ok;
        c.edit(h);
        const QString why = SourceLimits::CheckManual(h, c.choices);
        if (!c.named) {
            EXPECT_TRUE(why.isEmpty()) << why.toStdString();
            continue;
        }
        EXPECT_TRUE(why.contains(QLatin1String(c.named))) << c.named << ": " << why.toStdString();
    }
}
