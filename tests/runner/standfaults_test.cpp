// A stand pulled off the line in the middle of an automatic verification: its pty goes away.
#include "standrunfixture.h"

namespace provixm::runner::test {
namespace {

class StandFaults : public testsupport::StandRunFixture {};

TEST_F(StandFaults, LostLineStopsTheTestWithoutAWordToTheStand) {
    ASSERT_TRUE(Connect({}));
    ASSERT_TRUE(StartMode(2, QStringLiteral("Короткая"), {true, true, true}));
    Run().AGoExecute();
    ASSERT_TRUE(WaitUntil([this] { return sim->state()[QStringLiteral("current")].toDouble() > 0; }));
    int sentAfter = 0;
    QObject::connect(&c->Link(), &link::StandLink::commandTransmitted, [&] { ++sentAfter; });
    sim->Kill();
    ASSERT_TRUE(WaitUntil([this] { return !S().AStop.Enabled(); }, 5000));
    EXPECT_FALSE(c->Port().Connected());
    EXPECT_EQ(S().Lmode.Text(), QStringLiteral("  Нет связи с установкой  "));
    EXPECT_EQ(op.count(QStringLiteral("Связь с установкой потеряна. COM порт не доступен. "
                                      "Выберите другой порт")),
              1);
    // The modes wait for the next stand; the stop sent nothing and does not go on.
    EXPECT_FALSE(S().AAutoMistake.Enabled());
    EXPECT_FALSE(Run().Stopping());
    EXPECT_EQ(sentAfter, 0);
    EXPECT_TRUE(c->Link().queue().isEmpty());
}

} // namespace
} // namespace provixm::runner::test
