/*
 * Table-driven checks of the functions that choose a cell's colour from a current or a result and
 * its limits. A test walks an array of named rows, passes the row's inputs to one function and
 * compares the returned colour, printing the row's name when they differ. The rows share no state,
 * so their order is free. They mostly pin the boundaries, the empty inputs and which rule wins
 * when two of them apply.
 */
#include "core/execution/cellcolours.h"

#include <gtest/gtest.h>

namespace provixm::execution {
namespace {

using session::kLightRed;
using session::kRed;
using session::kWhite;
using session::Rgb;

constexpr std::optional<double> kEmpty = std::nullopt;

// The current judged is tok times perTok over 100, so 5 and 300 mean 15 A; imax is an absolute
// current in amperes.
struct ManualCase {
    const char* name;
    std::optional<double> tok, perTok;
    double imax;
    Rgb colour;
};

TEST(CellColours, ManualCurrent) {
    // The 10 A rule comes before the PImax rule: 5 A at 250 % is 12.5 A and gives kRed although it
    // is also above PImax 5. Both comparisons are strict, so 10 A falls through to PImax and 5 A
    // at PImax 5 stays white. A missing factor gives white even at PImax 0, where 0.5 A is already
    // too much.
    const ManualCase cases[] = {
        {"15 A is pure red", 5, 300, 60, kRed},
        {"6 A above PImax 5", 5, 120, 5, kLightRed},
        {"5 A at PImax 5", 5, 100, 5, kWhite},
        {"above 10 A wins over PImax", 5, 250, 5, kRed},
        {"exactly 10 A is not pure red", 5, 200, 5, kLightRed},
        {"PImax 0: any current is above it", 1, 50, 0, kLightRed},
        {"PImax 0 and no current", 1, 0, 0, kWhite},
        {"empty current percentage", 5, kEmpty, 0, kWhite},
        {"empty nominal current", kEmpty, 300, 0, kWhite},
    };
    for (const ManualCase& c : cases)
        EXPECT_EQ(ManualCurrentColour(c.tok, c.perTok, c.imax), c.colour) << c.name;
}

// An empty colour means that the function has no opinion and the caller's colour stands, which is
// a different answer from kWhite.
struct WarmupCase {
    const char* name;
    std::optional<double> perI;
    double inom, imax;
    std::optional<Rgb> colour;
};

TEST(CellColours, WarmupCurrent) {
    // Here the nominal current is the base: 300 % of 1 A is 3 A, above 2, while 200 % is exactly 2
    // A and stays white. PImax 0 switches the judgement off instead of making every current too
    // high, unlike the manual rule.
    const WarmupCase cases[] = {
        {"above PImax", 300, 1, 2, kLightRed},
        {"at PImax", 200, 1, 2, kWhite},
        {"empty is not red", kEmpty, 1, 2, kWhite},
        {"PImax 0 leaves the colour", 300, 1, 0, std::nullopt},
        {"PImax 0 leaves the colour when empty", kEmpty, 1, 0, std::nullopt},
    };
    for (const WarmupCase& c : cases)
        EXPECT_EQ(WarmupCurrentColour(c.perI, c.inom, c.imax), c.colour) << c.name;
}

// The current is already in amperes; the percentages in the row names only show where it came
// from.
struct ProgramCase {
    const char* name;
    std::optional<double> current;
    double imax;
    Rgb colour;
};

TEST(CellColours, ProgramGridCurrent) {
    // The precedence is the reverse of the manual table: 12.5 A on PImax 5 is kLightRed, and kRed
    // appears only when PImax, here 20, is not exceeded.
    const ProgramCase cases[] = {
        {"120 % of 5 A on PImax 5", 6, 5, kLightRed},
        {"250 % of 5 A on PImax 20", 12.5, 20, kRed},
        {"above PImax wins over 10 A", 12.5, 5, kLightRed},
        {"within both", 5, 5, kWhite},
        {"no meter type", kEmpty, 5, kWhite},
    };
    for (const ProgramCase& c : cases)
        EXPECT_EQ(ProgramCurrentColour(c.current, c.imax), c.colour) << c.name;
}

struct ResultCase {
    const char* name;
    session::ResultRow row;
    std::optional<Regime> regime;
    Rgb colour;
};

// Sets just the three members the judgement needs; the others keep the values a default-made
// ResultRow has.
session::ResultRow row(double result, std::optional<double> max, std::optional<double> min) {
    session::ResultRow r;
    r.Result = result;
    r.max = max;
    r.min = min;
    return r;
}

TEST(CellColours, ChannelResult) {
    // The limits are inclusive, and an empty one counts as 0: with max 1 and no min, -0.5 lies
    // below 0 and is coloured. Power and Calibrator rows stay white even for 3 against a limit of
    // 1, while an empty regime is judged like a meter error.
    const ResultCase cases[] = {
        {"within the limits", row(0.5, 1, -1), Regime::MeterError, kWhite},
        {"on the upper limit", row(1, 1, -1), Regime::MeterError, kWhite},
        {"on the lower limit", row(-1, 1, -1), Regime::ConverterError, kWhite},
        {"above", row(1.2, 1, -1), Regime::MeterError, kLightRed},
        {"below", row(-1.2, 1, -1), Regime::ConverterError, kLightRed},
        {"outside in the energy output", row(3, 1, -1), Regime::Energy, kLightRed},
        {"outside in the power regime", row(3, 1, -1), Regime::Power, kWhite},
        {"outside in the calibrator", row(3, 1, -1), Regime::Calibrator, kWhite},
        {"empty limits count as 0", row(0, std::nullopt, std::nullopt), Regime::MeterError, kWhite},
        {"empty limits judge anything else", row(0.1, std::nullopt, std::nullopt),
         Regime::MeterError, kLightRed},
        {"empty lower limit is 0", row(-0.5, 1, std::nullopt), Regime::MeterError, kLightRed},
        {"outside with no regime checked", row(3, 1, -1), std::nullopt, kLightRed},
        {"within with no regime checked", row(0, 1, -1), std::nullopt, kWhite},
    };
    for (const ResultCase& c : cases)
        EXPECT_EQ(ChannelResultColour(c.row, c.regime), c.colour) << c.name;
}

} // namespace
} // namespace provixm::execution
