/*
 * Pins down the conversions between the program's values and the stand's bytes: encoding commands,
 * decoding the indicator, writing and reading numbers, and the Windows-1251 code page. Most tests
 * run a table of inputs and print the failing one. Expected Cyrillic goes through cp1251(),
 * because the results are compared byte by byte.
 */
#include "core/link/conversions.h"
#include "core/link/cp1251.h"

#include <gtest/gtest.h>

using namespace provixm::link;

// Minus becomes ";" and point becomes ":", so "-1.25=" is sent as ";1:25=". Other bytes pass
// unchanged, even 0x98, which has no character in the code page.
TEST(EncodeCommand, ReplacesMinusAndPointAndDropsStar) {
    const struct {
        QByteArray in, out;
    } cases[] = {{"", ""},
                 {"*", ""},
                 {"-1.25=", ";1:25="},
                 {"0.5=H=", "0:5=H="},
                 {"220=", "220="},
                 {"a*b", "ab"},
                 {QByteArray(1, char(0x98)), QByteArray(1, char(0x98))}};
    for (const auto& c : cases)
        EXPECT_EQ(EncodeCommand(c.in), c.out) << c.in.toHex().constData();
}

// The display code differs from ASCII above the digits: 0x53 is "S" in ASCII but shows as "R",
// while "S" is 0x55.
TEST(DecodeIndicator, MapsDisplayCodeAndStopsAtZero) {
    EXPECT_EQ(DecodeIndicator(QByteArray("\x3E\x53\x53")), "ERR");
    EXPECT_EQ(DecodeIndicator(QByteArray("\x3C\x3E")), "CE");
    EXPECT_EQ(DecodeIndicator(QByteArray("\x55\x3C\x3E\x52", 4)), "SCEI");
    EXPECT_EQ(DecodeIndicator(QByteArray("\x57\x43\x31", 3)), cp1251("ЧC1"));
    EXPECT_EQ(DecodeIndicator(QByteArray("\x4B\x58\x57", 3)), cp1251("ПHЧ"));
    EXPECT_EQ(DecodeIndicator(QByteArray("\x4B\x30", 2)), cp1251("П0"));
    EXPECT_EQ(DecodeIndicator(QByteArray("0.125")), "0.125");
    // The explicit length keeps the zero byte and the "34" after it in the input. The literal is
    // split because "\034" would be read as a single octal escape.
    EXPECT_EQ(DecodeIndicator(QByteArray("12\0"
                                         "34",
                                         5)),
              "12");
    EXPECT_EQ(DecodeIndicator(QByteArray("\x40\x42\x2B\x59\x5A", 5)), " -+YZ");
}

TEST(DecodeIndicator, DisplayCodeTable) {
    // Every byte of the stand's display code, 0x30 to 0x58, in order.
    const QByteArray code = cp1251("0123456789ABCDEF ,-CLUPYLTRП~_=*@=IRNS-ЧH");
    // Guards the indexing below: each code must have exactly one byte, at position c - 0x30. For
    // example 0x4B is position 27, "П".
    ASSERT_EQ(code.size(), 0x59 - 0x30);
    for (int c = 0x30; c <= 0x58; ++c)
        EXPECT_EQ(DecodeIndicator(QByteArray(1, char(c))), QByteArray(1, code[c - 0x30])) << c;
    // "." is the decimal point; bytes outside the table pass unchanged.
    for (int c : {0x01, 0x20, 0x2D, 0x2E, 0x2F, 0x59, 0x5A, 0x61, 0x98, 0xCF, 0xFF})
        EXPECT_EQ(DecodeIndicator(QByteArray(1, char(c))), QByteArray(1, char(c))) << c;
}

// Values are rounded to seven significant digits, so 1234.56789 gives "1234.568", and never use an
// exponent. Only zeros after the point are dropped: 1000000 keeps its own. A value too small to
// show becomes "0", and -1e-9 loses its minus too.
TEST(FloatToStand, FixedTextWithoutTrailingZeros) {
    const struct {
        double in;
        const char* out;
    } cases[] = {{220, "220"},
                 {0.5, "0.5"},
                 {100, "100"},
                 {-1.25, "-1.25"},
                 {0, "0"},
                 {220.123456, "220.1235"},
                 {57.7, "57.7"},
                 {1e-8, "0"},
                 {1000000, "1000000"},
                 {0.0000001, "0.0000001"},
                 {10, "10"},
                 {501.25, "501.25"},
                 {1234.56789, "1234.568"},
                 {0.12345678, "0.1234568"},
                 {-1e-9, "0"},
                 {-0.5, "-0.5"}};
    for (const auto& c : cases)
        EXPECT_EQ(FloatToStand(c.in), QByteArray(c.out)) << c.in;
}

TEST(GeneralText, ShortestText) {
    EXPECT_EQ(GeneralText(100), "100");
    EXPECT_EQ(GeneralText(57.7), "57.7");
    EXPECT_EQ(GeneralText(501.25), "501.25");
    EXPECT_EQ(GeneralText(0.1), "0.1");
}

// Spaces are skipped and a comma counts as the point. Note that "012" reads as 0.012, not 12, and
// that the empty text and "1a" give a value of zero rather than no value.
TEST(StandToFloat, ReadsResultTexts) {
    const struct {
        QByteArray in;
        double out;
    } cases[] = {{"0.125", 0.125},   {"-1.50", -1.5}, {" 12", 12},    {"-7", -7},
                 {"0.000", 0},       {"1a", 0},       {"", 0},        {"1,5", 1.5},
                 {"101.01", 101.01}, {"-0.5", -0.5},  {"012", 0.012}, {"1 234.5", 1234.5}};
    for (const auto& c : cases) {
        const auto v = StandToFloat(c.in);
        // Must be an ASSERT: reading *v from an empty optional is undefined.
        ASSERT_TRUE(v.has_value()) << c.in.constData();
        EXPECT_DOUBLE_EQ(*v, c.out) << c.in.constData();
    }
}

// The 400 ones before the point exceed the range of a double, about 1.8e308, so the result must be
// no value rather than infinity.
TEST(StandToFloat, UnreadableTextsGiveNoValue) {
    for (const QByteArray& in : {QByteArray("1-2"), QByteArray("-1-2"), QByteArray("99999999999"),
                                 QByteArray("0.1234567891"), QByteArray(400, '1') + ".5"})
        EXPECT_FALSE(StandToFloat(in).has_value()) << in.constData();
}

TEST(StandToFloat, GarbledTextsAreNotReadAsZero) {
    // No digit, more than one point, or a minus that does not lead: the line garbled them.
    for (const QByteArray& in :
         {QByteArray("."), QByteArray("-"), QByteArray(" . "), QByteArray("--"), QByteArray(".-"),
          QByteArray("1.2.3"), QByteArray("0..5"), QByteArray("-1.2.3"), QByteArray("1-"),
          QByteArray("0.5-"), QByteArray("--1"), QByteArray("0-0"), QByteArray(",,")})
        EXPECT_FALSE(StandToFloat(in).has_value()) << in.constData();
    // Zero written out, and a lone leading minus or point with digits, are readings.
    const struct {
        QByteArray in;
        double out;
    } readings[] = {{"0.000", 0}, {"-0.000", 0}, {"0", 0}, {"-.5", -0.5}, {".25", 0.25}};
    // EXPECT_DOUBLE_EQ treats 0 and -0 as equal, so the sign of the zero read from "-0.000" is not
    // checked.
    for (const auto& c : readings) {
        const auto v = StandToFloat(c.in);
        ASSERT_TRUE(v.has_value()) << c.in.constData();
        EXPECT_DOUBLE_EQ(*v, c.out) << c.in.constData();
    }
}

// Only the first minus moves, wherever others stand: "-1-" loses its leading one and gains one at
// the end, giving "1--".
TEST(MoveMinusToEnd, MovesFirstMinus) {
    EXPECT_EQ(MoveMinusToEnd("-0.5"), "0.5-");
    EXPECT_EQ(MoveMinusToEnd("0.5"), "0.5");
    EXPECT_EQ(MoveMinusToEnd("-1-"), "1--");
}

// Byte 0x98 decodes to the replacement character U+FFFD, so unlike the Cyrillic text it cannot be
// recovered from the decoded string.
TEST(Cp1251, RoundTripsCyrillicAndKeepsUndefinedByte) {
    const QString text = QString::fromUtf8("Источник не отвечает ! №Ёё");
    EXPECT_EQ(decodeCp1251(encodeCp1251(text)), text);
    EXPECT_EQ(cp1251("Ч").at(0), char(0xD7));
    EXPECT_EQ(cp1251("П").at(0), char(0xCF));
    EXPECT_EQ(decodeCp1251(QByteArray(1, char(0x98))), QString(QChar(0xFFFD)));
}
