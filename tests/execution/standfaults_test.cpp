// A silent stand and the stand's error codes on every place in the middle of an automatic
// verification, over the whole program and the simulator's stand in the test's own process.
#include "standrunfixture.h"

#include "core/link/conversions.h"
#include "core/link/standlink.h"

namespace provixm::execution::testing {
namespace {

class StandFaults : public testsupport::StandRunFixture {};

TEST_F(StandFaults, SilentStandWarnsOnceAndStopEmptiesTheQueue) {
    ASSERT_TRUE(ConnectInProcess(StandErring({0, 0, 0})));
    ASSERT_TRUE(StartMode(2, QStringLiteral("Короткая"), {true, true, true}));
    // The stand falls silent just as the power factor, a re-requested command, goes out.
    QObject::connect(&c->Link(), &link::StandLink::commandTransmitted,
                     [this](const QByteArray& bytes, const QByteArray& key) {
                         if (key == "T" && bytes == link::EncodeCommand("="))
                             stand->SetSilent(true);
                     });
    Run().AGoExecute();
    const QString warning = QStringLiteral("Источник не отвечает !");
    ASSERT_TRUE(WaitUntil([&] { return op.count(warning) > 0; }, 20000));
    // Several more silent re-request periods: still one warning.
    const int resends = 4;
    int sent = 0;
    QObject::connect(&c->Link(), &link::StandLink::commandTransmitted, [&] { ++sent; });
    ASSERT_TRUE(WaitUntil([&] { return sent >= resends; }, 20000));
    EXPECT_EQ(op.count(warning), 1);
    EXPECT_TRUE(S().AStop.Enabled());

    Run().AStopExecute();
    EXPECT_TRUE(c->Link().queue().isEmpty());
    EXPECT_TRUE(c->Link().queue().CurrentCommand().isEmpty());
    EXPECT_FALSE(c->Link().isBusy());
    ASSERT_TRUE(WaitUntil([this] { return stopDone; }));
    EXPECT_FALSE(finished);
}

TEST_F(StandFaults, Err7AndErr8OnEveryPlaceLeaveThePoint) {
    AddProgram(QStringLiteral("Отказ"), {{100, 2}, {50, 2}});
    testsupport::SimulatedStandPort::Options failing = StandErring({0, 0, 0});
    failing.Results.PlaceErrorCode = {0, 7, 8, 0};
    ASSERT_TRUE(ConnectInProcess(failing));
    ASSERT_TRUE(StartMode(2, QStringLiteral("Отказ"), {true, true, false}));
    QList<int> visited;
    QObject::connect(&S().Points, &session::TestPoints::currentChanged,
                     [&](int index) { visited << index; });
    Run().AGoExecute();
    ASSERT_TRUE(WaitUntil([this] { return finished && stopDone; }));
    EXPECT_TRUE(visited.contains(1));
    for (int point : {1, 2})
        for (int c = 0; c < 2; ++c)
            EXPECT_EQ(Record(point).CountResult[c], 0);
    EXPECT_EQ(op.count(QStringLiteral("Тест завершен")), 1);
}

} // namespace
} // namespace provixm::execution::testing
