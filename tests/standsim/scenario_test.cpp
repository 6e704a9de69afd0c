// The scenario script of the stand simulator.

#include <scenario.h>

#include <gtest/gtest.h>

#include "core/link/cp1251.h"

namespace provixm::standsim::test {
namespace {

using K = ScenarioAction::Kind;

TEST(Scenario, ReadsEveryAction) {
    // Twelve lines give ten actions, because the comment line and the empty line yield none.
    const QByteArray script = "# a comment line\n"
                              "0 garble 0.25\n"
                              "10 drop 1   # trailing comment\n"
                              "\n"
                              "200 silent\n"
                              "300 talk\n"
                              "400 send 8 C2  -0.5\n"
                              "450 send 1 ЧC1\n"
                              "500 raw 3c 37 00\n"
                              "600 error 8 2\n"
                              "700 error 6\n"
                              "800 reset\n";
    QString error;
    const auto actions = Scenario::parse(script, &error);
    ASSERT_TRUE(actions.has_value()) << error.toStdString();
    ASSERT_EQ(actions->size(), 10);
    EXPECT_EQ((*actions)[0].What, K::Garble);
    EXPECT_EQ((*actions)[0].Probability, 0.25);
    EXPECT_EQ((*actions)[1].AtMs, 10);
    EXPECT_EQ((*actions)[2].What, K::Silent);
    EXPECT_EQ((*actions)[3].What, K::Talk);
    EXPECT_EQ((*actions)[4].Type, 8);
    // Only the type is split off the text, so the two spaces inside it survive.
    EXPECT_EQ((*actions)[4].Bytes, QByteArray("C2  -0.5"));
    EXPECT_EQ((*actions)[5].Bytes, link::cp1251("ЧC1"));
    // The zero byte is appended separately because it has to count as data, not as the end of the
    // string.
    EXPECT_EQ((*actions)[6].Bytes, QByteArray("<7", 2) + '\0');
    EXPECT_EQ((*actions)[7].Code, 8);
    EXPECT_EQ((*actions)[7].Channel, 2);
    // An error without a channel is reported as channel 0.
    EXPECT_EQ((*actions)[8].Channel, 0);
    EXPECT_EQ((*actions)[9].What, K::Reset);
}

TEST(Scenario, NamesTheBadLine) {
    // Each entry breaks one rule, among them a probability above 1, an error code of 19, a channel
    // of 4, bytes that are not hex and a negative time.
    const char* const bad[] = {"x silent",       "10",          "10 shout",     "10 garble 2",
                               "10 drop",        "10 error 19", "10 error 8 4", "10 raw zz",
                               "10 send x text", "-5 silent"};
    for (const char* line : bad) {
        QString error;
        EXPECT_FALSE(Scenario::parse(QByteArray("0 talk\n") + line, &error).has_value()) << line;
        EXPECT_TRUE(error.contains("line 2")) << error.toStdString();
    }
}

} // namespace
} // namespace provixm::standsim::test
