/*
 * Checks the clock texts of a run: how seconds are written, and that the total time outlives a
 * reset but not a new start.
 */
#include "core/execution/runclocks.h"
#include "core/session/session.h"
#include "scriptedoperator.h"

#include <gtest/gtest.h>

namespace provixm::execution {
namespace {

// Minutes are not carried into hours: 65 gives 1 and a padded 05, 3600 gives 60:00.
TEST(RunClocks, TimeIsMinutesAndTwoDigitSeconds) {
    const std::pair<int, const char*> cases[] = {
        {0, "0:00"}, {5, "0:05"}, {59, "0:59"}, {60, "1:00"}, {65, "1:05"}, {3600, "60:00"},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(RunClocks::FormatTime(seconds), QString::fromLatin1(text)) << seconds;
}

TEST(RunClocks, AFinishedTestsTimeStaysUntilTheNextStart) {
    testsupport::ScriptedOperator ui;
    session::Session s(ui);
    RunClocks clocks(s);
    // Stands in for a finished run, so no real time has to pass.
    s.LTime.SetText(QStringLiteral("3:25"));
    // Stopping keeps the total time in sight.
    clocks.Reset();
    EXPECT_EQ(s.LTime.Text(), "3:25");
    // The next start counts from nothing.
    clocks.StartGlobalTime();
    EXPECT_TRUE(clocks.GlobalTimeActive());
    EXPECT_EQ(s.LTime.Text(), "0:00");
    clocks.Reset();
}

} // namespace
} // namespace provixm::execution
