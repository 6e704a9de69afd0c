/*
 * Checks the helper functions behind the result handling directly, without a session or a
 * dispatcher. They cover a message's path in pieces: finding the channel, extracting the number
 * text, updating the statistics, then formatting and colouring the result. Tables of cases cover
 * formatting and extraction.
 */
#include "core/results/resultsteps.h"

#include <gtest/gtest.h>
#include <ostream>

namespace provixm::results {
namespace {

struct FormatCase {
    long double value;
    const char* text;
};

// Names the case in test listings.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.text;
}

class ResultFormatTest : public ::testing::TestWithParam<FormatCase> {};

// The value is first rounded to seven significant digits and only then padded to three decimals,
// so 12345.6789 becomes 12345.68 and is shown as 12345.680.
TEST_P(ResultFormatTest, SevenDigitsThreeDecimals) {
    EXPECT_EQ(ResultFormat(GetParam().value), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Table, ResultFormatTest,
    ::testing::Values(FormatCase{0.5L, "0.500"}, FormatCase{12345.6789L, "12345.680"},
                      FormatCase{-0.25L, "-0.250"}, FormatCase{0, "0.000"},
                      FormatCase{-0.0001L, "0.000"}, FormatCase{0.0335L, "0.034"},
                      FormatCase{1234567.4L, "1234567.000"}, FormatCase{12345678.9L, "1.234568E7"},
                      FormatCase{-250000000.0L, "-2.5E8"}, FormatCase{9999999.6L, "1E7"},
                      FormatCase{-201, "-201.000"}));

// Both limits belong to the permitted range, so only a value beyond them is red.
TEST(ToleranceColour, LimitsAreInside) {
    session::StandState state;
    state.ErrorMax = 1;
    state.ErrorMin = -1;
    EXPECT_EQ(ToleranceColour(1.0L, state), session::kWhite);
    EXPECT_EQ(ToleranceColour(-1.0L, state), session::kWhite);
    EXPECT_EQ(ToleranceColour(1.001L, state), session::kLightRed);
    EXPECT_EQ(ToleranceColour(-1.001L, state), session::kLightRed);
}

TEST(UpdateStatistics, FirstValueThenTwo) {
    session::PointRecord r;
    // The channel is counted from 1 while the arrays start at 0, so channel 2 is stored at index
    // 1.
    UpdateStatistics(r, 2, 1);
    EXPECT_EQ(r.ValueResult[1], 1);
    EXPECT_EQ(r.MeanResult[1], 1);
    EXPECT_EQ(r.SkoResult[1], 0);
    UpdateStatistics(r, 2, 3);
    EXPECT_EQ(r.CountResult[1], 2);
    // The stored value is simply the last one. For 1 and 3 the mean is 2 and the deviation is the
    // root of 10 / 2 - 4 = 1.
    EXPECT_EQ(r.ValueResult[1], 3);
    EXPECT_EQ(r.MeanResult[1], 2);
    EXPECT_EQ(r.SkoResult[1], 1);
    // Other channels stay not measured.
    EXPECT_EQ(r.ValueResult[0], session::PointRecord::kNotMeasured);
    EXPECT_EQ(r.CountResult[2], 0);
}

TEST(UpdateStatistics, EqualValuesNeverGiveANegativeRootOrVisibleDeviation) {
    for (long double v : {0.1L, 0.7L, -0.3L, 123.456L}) {
        session::PointRecord r;
        for (int k = 0; k < 7; ++k)
            UpdateStatistics(r, 1, v);
        // With equal values, rounding may leave a tiny negative number under the root, which would
        // give NaN. This comparison fails for NaN as well as for a negative result.
        EXPECT_GE(r.SkoResult[0], 0) << double(v);
        EXPECT_EQ(ResultFormat(r.SkoResult[0]), "0.000") << double(v);
    }
    session::PointRecord r;
    for (int k = 0; k < 3; ++k)
        UpdateStatistics(r, 1, 0.1L);
    // Three equal values must give exactly zero here, not just a deviation that is displayed as
    // zero.
    EXPECT_EQ(r.SkoResult[0], 0);
}

// The channel number decides, not the position in the text: C2C1 gives 2. The result is 0 if no
// marker is found.
TEST(ChannelByMarkers, HighestChannelNamedWins) {
    EXPECT_EQ(ChannelByMarkers("C1 C3", "C1", "C2", "C3"), 3);
    EXPECT_EQ(ChannelByMarkers("C2C1", "C1", "C2", "C3"), 2);
    EXPECT_EQ(ChannelByMarkers("CC1 ERR", "CC1", "CC2", "CC3"), 1);
    EXPECT_EQ(ChannelByMarkers("C4", "C1", "C2", "C3"), 0);
}

// An empty optional means a foreign character was met, while an empty byte array means that
// nothing was left to extract. The caller can tell the two apart.
struct ExtractCase {
    const char* payload;
    int from;
    std::optional<QByteArray> text;
};

// Names the case in test listings.
void PrintTo(const ExtractCase& c, std::ostream* os) {
    *os << c.payload;
}

class ExtractNumberTest : public ::testing::TestWithParam<ExtractCase> {};

TEST_P(ExtractNumberTest, KeepsSignsPointsAndDigits) {
    EXPECT_EQ(ExtractNumber(GetParam().payload, GetParam().from), GetParam().text);
}

// The start offset skips the channel marker, whose letter would otherwise count as foreign. Spaces
// are dropped even between digits, so "1 2" becomes 12, and an exponent letter is refused.
INSTANTIATE_TEST_SUITE_P(Table, ExtractNumberTest,
                         ::testing::Values(ExtractCase{" -0.25 ", 0, QByteArray("-0.25")},
                                           ExtractCase{"1.2E3", 0, std::nullopt},
                                           ExtractCase{"", 0, QByteArray()},
                                           ExtractCase{"C2  0.4", 2, QByteArray("0.4")},
                                           ExtractCase{"C1 1 2", 2, QByteArray("12")},
                                           ExtractCase{"C3 0.4x", 2, std::nullopt},
                                           ExtractCase{"E1000", 1, QByteArray("1000")}));

} // namespace
} // namespace provixm::results
