/*
 * Pins how a report field turns a value and an optional pattern into text, by comparing tables of
 * inputs with exact strings.
 */
#include "core/reports/reportformat.h"

#include <QDateTime>
#include <gtest/gtest.h>

using provixm::reports::FormatReportValue;

// A "#" digit is dropped when zero and a "0" digit is kept, so 0.1 gives "0.100" under "0.000". A
// value that rounds to zero loses its minus sign: -0.0004 gives "0". Text passes through
// unchanged, and null or NaN gives an empty string.
TEST(FormatReportValue, NumbersFollowTheFieldPattern) {
    const struct {
        QVariant value;
        const char* format;
        const char* text;
    } cases[] = {
        {0.1234, "0.###", "0.123"},
        {0.1236, "0.###", "0.124"},
        {-0.5, "0.###", "-0.5"},
        {2.0, "0.###", "2"},
        {-0.0004, "0.###", "0"},
        {1234.5678, "0.###", "1234.568"},
        {0.1, "0.000", "0.100"},
        {-0.0004, "0.000", "0.000"},
        {1.25, "0.0#", "1.25"},
        {1.2, "0.0#", "1.2"},
        {2.6, "0", "3"},
        {220.0, "", "220"},
        {57.7350269189626, "", "57.7350269189626"},
        {0.5, "", "0.5"},
        {5, "", "5"},
        {5, "0.###", "5"},
        {5, "0.00", "5.00"},
        {QString("0.5 L"), "0.###", "0.5 L"},
        {true, "", "1"},
        {QVariant(), "0.###", ""},
        {std::nan(""), "0.###", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatReportValue(c.value, c.format), QString::fromUtf8(c.text))
            << c.value.toString().toStdString() << " " << c.format;
}

TEST(FormatReportValue, DatesTakeThePatternOrTheDefault) {
    const QDateTime t(QDate(2024, 3, 5), QTime(9, 7, 2));
    EXPECT_EQ(FormatReportValue(t, "dd.MM.yyyy"), "05.03.2024");
    // Without a pattern, a date with time shows both parts and a plain date omits the time.
    EXPECT_EQ(FormatReportValue(t, ""), "05.03.2024 09:07:02");
    EXPECT_EQ(FormatReportValue(QDate(2024, 12, 31), ""), "31.12.2024");
}
