/*
 * Checks that seconds turn into minutes and two-digit seconds without an hour part: 65 gives 1:05
 * and 3600 gives 60:00.
 */
#include "execution/runclocks.h"

#include <gtest/gtest.h>

namespace provixm::execution {
namespace {

TEST(RunClocks, TimeIsMinutesAndTwoDigitSeconds) {
    const std::pair<int, const char*> cases[] = {
        {0, "0:00"}, {5, "0:05"}, {59, "0:59"}, {60, "1:00"}, {65, "1:05"}, {3600, "60:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(RunClocks::FormatTime(seconds), QString::fromLatin1(text)) << seconds;
}

} // namespace
} // namespace provixm::execution
