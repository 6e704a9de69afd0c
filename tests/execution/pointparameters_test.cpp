/*
 * Checks how a measuring point is put together from its sources before it goes to the stand. The
 * phase byte and the meter constant are tested as functions of their own, then the two readers
 * that use them: one takes a program row, the other the hand row, and both add the meter type and
 * the regime choices. The inputs are chosen to differ from one another, so a value taken from the
 * wrong source shows up in the result.
 */
#include "core/data/phasemask.h"
#include "core/data/testpoint.h"
#include "core/execution/meterconstant.h"
#include "core/execution/pointparameters.h"
#include "core/session/tstend.h"

#include <gtest/gtest.h>

#include <set>

using provixm::data::PointKind;

using namespace provixm;
using namespace provixm::execution;

// A phase that is on clears its bit: the byte is 191 less 1, 2, 4 for the voltages A, B, C and
// less 8, 16, 32 for the currents. Voltage and current of phase A give 191 - 1 - 8 = 182.
TEST(PhaseSwitchByte, KnownBytes) {
    const struct {
        bool ua, ub, uc, ia, ib, ic;
        int byte;
    } cases[] = {
        {true, true, true, true, true, true, 128},
        {false, false, false, false, false, false, 191},
        {true, true, true, false, false, false, 184},
        {true, false, false, false, false, false, 190},
        {false, true, false, false, false, false, 189},
        {false, false, true, false, false, false, 187},
        {false, false, false, true, false, false, 183},
        {false, false, false, false, true, false, 175},
        {false, false, false, false, false, true, 159},
        {true, false, false, true, false, false, 182},
        {true, true, true, true, false, true, 144},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data::PhaseMask(c.ua, c.ub, c.uc, c.ia, c.ib, c.ic), c.byte) << c.byte;
}

TEST(PhaseSwitchByte, EveryCombinationIsDistinctAndInRange) {
    std::set<int> seen;
    for (int combo = 0; combo < 64; ++combo) {
        // Bit 0 is voltage A and bit 5 is current C, the order of PhaseMask's arguments. That
        // makes the expected byte simply 191 - combo.
        auto on = [combo](int bit) { return (combo >> bit & 1) != 0; };
        const int byte = data::PhaseMask(on(0), on(1), on(2), on(3), on(4), on(5));
        EXPECT_EQ(byte, 191 - combo);
        EXPECT_GE(byte, 128);
        EXPECT_LE(byte, 191);
        seen.insert(byte);
    }
    EXPECT_EQ(seen.size(), 64u);
}

TEST(MeterConstant, PerUnitCode) {
    // The result is in pulses or turns per Wh. Codes 0 and 1 divide by 1000, 3 and 4 pass
    // unchanged, 2 and 5 give 1000 / r, 6 and 7 give 1 / r. So 1600 with code 1 is 1.6 and 0.25
    // with code 5 is 4000.
    const struct {
        double r;
        int code;
        double expected;
    } cases[] = {
        {1000, 0, 1},                              // об/кВт*час
        {1600, 1, 1.6},                            // имп/кВт*час
        {0.5, 2, 2000},                            // кВт*час/имп
        {2, 3, 2},                                 // об/Вт*час
        {3.2, 4, 3.2},                             // имп/Вт*час
        {0.25, 5, 4000},                           // кВт*час/об
        {0.5, 6, 2},                               // Вт*час/об
        {4, 7, 0.25},                              // Вт*час/имп
        {0, 2, 0},                                 // a constant of 0 is not inverted
        {0, 5, 0},       {0, 7, 0}, {800, 9, 0.8}, // unknown code read as per kWh
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(MeterConstant(c.r, c.code), c.expected) << c.r << " code " << c.code;
}

namespace {

// Rate 1600 with unit code 1 gives the constant of 1.6 that both readers must return.
session::TStend meterType() {
    session::TStend s;
    s.Unom = 57.7;
    s.Inom = 5;
    s.ReductRate = 1600;
    s.ReductRateUnit = 1;
    s.Diapason = 4;
    return s;
}

// Unom and Inom are not part of the row; the reader has to take them from the meter type.
data::TestPoint programRow() {
    data::TestPoint r;
    r.PNumPoint1 = 3;
    r.PPersentU = 80;
    r.PPhaseUA = r.PPhaseUB = r.PPhaseUC = true;
    r.PPhaseIA = true;
    r.PPersentI = 0.4;
    r.PKM = 0.5;
    r.PLC = 2;
    r.PFrequency = 51;
    r.PTimeS = 12;
    r.PMeasureMax = 1.5;
    r.PMeasureMin = -1.5;
    // Given in thousands of the unit the point uses: 0.0123456 becomes 12.3456.
    r.PEnergy = 0.0123456;
    r.PMode = PointKind::Sensitivity;
    return r;
}

} // namespace

TEST(ReadProgramPointParameters, TakesRowTypeAndSidePanel) {
    // Paired choices hold opposite values, FregOut against FregOutA and Fictive against FictiveA,
    // so reading the wrong one of a pair fails the test.
    RegimeChoices choices;
    choices.Regim = Regime::Power;
    choices.TimePower = 0;
    choices.TimePreobr = 1;
    choices.OutTelem = 1;
    choices.Kalib = 1;
    choices.FregOut = false;
    choices.FregOutA = true;
    choices.Fictive = false;
    choices.FictiveA = true;

    const PointParameters p = ReadProgramPointParameters(programRow(), meterType(), choices,
                                                         provixm::session::WorkingMode::Adjustment);
    EXPECT_EQ(p.Inom, 5);
    EXPECT_EQ(p.PercentI, 0.4);
    EXPECT_EQ(p.Km, 0.5);
    EXPECT_EQ(p.LC, 2);
    EXPECT_EQ(p.Unom, 57.7);
    EXPECT_EQ(p.PercentU, 80);
    EXPECT_EQ(p.Frequency, 51);
    EXPECT_TRUE(p.ExternalSync);         // DBFregOutA, not DBFregOut
    EXPECT_EQ(p.PhaseMask, 191 - 7 - 8); // three voltages and current A
    EXPECT_EQ(p.TimeChoice, 1);          // RGTimePreobr even with the power regime
    EXPECT_EQ(p.TimeS, 12);
    EXPECT_DOUBLE_EQ(p.MeterConstant, 1.6);
    EXPECT_TRUE(p.Fictive); // DBFictiveA outside automatic verification
    EXPECT_EQ(p.OutTelem, 1);
    EXPECT_EQ(p.KalibView, 0); // program points always show the calculated power
    EXPECT_DOUBLE_EQ(p.EnergyWh, 12.3456);
    EXPECT_EQ(p.ErrorMax, 1.5);
    EXPECT_EQ(p.ErrorMin, -1.5);
    EXPECT_EQ(p.Diapason, 4);
    EXPECT_EQ(p.PointMode, provixm::data::PointKind::Sensitivity);

    // The working mode alone changes here: automatic verification reads Fictive, which is false,
    // instead of FictiveA.
    EXPECT_FALSE(ReadProgramPointParameters(programRow(), meterType(), choices,
                                            provixm::session::WorkingMode::AutoVerification)
                     .Fictive);
}

TEST(ReadManualPointParameters, TakesHandRowAndRegimePanels) {
    HandValues hand;
    // The hand row brings its own nominal current and voltage. They differ from the type's 5 and
    // 57.7, so the type's values must not replace them.
    hand.PTok = 0.5;
    hand.PPerI = 120;
    hand.PKM = -0.5;
    hand.PLC = 1;
    hand.PVoltage = 220;
    // The percentage is rounded to a whole number, here to 100.
    hand.PPerU = 99.6;
    hand.PFreq = 49.5;
    hand.PTimeS = 30;
    hand.PkEnergy = 0.25;
    hand.PDop = 2;
    hand.PDopMin = -2;
    hand.PPhaseUA = hand.PPhaseIA = true;

    // The pairs are set the other way round from the program test: manual points read FregOut and
    // Fictive, and Kalib is passed on rather than fixed at 0.
    RegimeChoices choices;
    choices.Regim = Regime::MeterError;
    choices.TimePower = 1;
    choices.TimePreobr = 0;
    choices.OutTelem = 2;
    choices.Kalib = 1;
    choices.FregOut = true;
    choices.FregOutA = false;
    choices.Fictive = true;
    choices.FictiveA = false;

    PointParameters p = ReadManualPointParameters(hand, choices, meterType());
    EXPECT_EQ(p.Inom, 0.5);
    EXPECT_EQ(p.PercentI, 120);
    EXPECT_EQ(p.Km, -0.5);
    EXPECT_EQ(p.LC, 1);
    EXPECT_EQ(p.Unom, 220);
    EXPECT_EQ(p.PercentU, 100);
    EXPECT_EQ(p.Frequency, 49.5);
    EXPECT_TRUE(p.ExternalSync); // DBFregOut
    EXPECT_EQ(p.PhaseMask, 182);
    EXPECT_EQ(p.TimeChoice, 0); // RGTimePreobr outside the power regime
    EXPECT_EQ(p.TimeS, 30);
    EXPECT_DOUBLE_EQ(p.MeterConstant, 1.6);
    EXPECT_TRUE(p.Fictive); // DBFictive
    EXPECT_EQ(p.OutTelem, 2);
    EXPECT_EQ(p.KalibView, 1);
    EXPECT_DOUBLE_EQ(p.EnergyWh, 250);
    EXPECT_EQ(p.ErrorMax, 2);
    EXPECT_EQ(p.ErrorMin, -2);
    EXPECT_EQ(p.Diapason, 4);

    // With the power regime the time choice comes from TimePower, which is 1, instead of
    // TimePreobr, which is 0.
    choices.Regim = Regime::Power;
    EXPECT_EQ(ReadManualPointParameters(hand, choices, meterType()).TimeChoice, 1);
}

TEST(ReadManualPointParameters, VoltagePercentRoundsHalvesToEven) {
    const struct {
        double in;
        int out;
    } cases[] = {{99.4, 99}, {99.5, 100}, {100.5, 100}, {101.5, 102}, {0, 0}, {120, 120}};
    // 99.5 and 100.5 both give 100, since a half goes to the even neighbour. Ordinary rounding
    // would turn 100.5 into 101.
    for (const auto& c : cases) {
        HandValues hand;
        hand.PPerU = c.in;
        EXPECT_EQ(ReadManualPointParameters(hand, {}, meterType()).PercentU, c.out) << c.in;
    }
}

TEST(ReadManualPointParameters, SameMeterConstantAsProgramPointForEveryCode) {
    // Both readers must derive the constant from the type alone, so an empty hand row and default
    // choices are enough. With a rate of 4 and code 2 both give 1000 / 4 = 250.
    for (int code = 0; code <= 7; ++code) {
        session::TStend type = meterType();
        type.ReductRate = 4;
        type.ReductRateUnit = code;
        EXPECT_EQ(ReadManualPointParameters({}, {}, type).MeterConstant,
                  ReadProgramPointParameters(programRow(), type, {},
                                             provixm::session::WorkingMode::Adjustment)
                      .MeterConstant)
            << code;
    }
}
