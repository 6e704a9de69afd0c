// Adjustment mode: the operator walks the points; a point above 10 A is refused.
#include "standrunfixture.h"

namespace provixm::execution::testing {
namespace {

// Drives a run by calling its actions directly and waiting for grid values, with a simulated stand
// in the same process. Shown looks at column 2, which holds the first place's mean error, so a
// filled cell means the point in that row has been measured. Grid rows count from 1 while
// Points.CurrentIndex counts from 0, so index 1 belongs to row 2.
class Adjustment : public testsupport::StandRunFixture {
protected:
    bool Shown(int row) { return !S().GridView.Text(2, row).isEmpty(); }
};

// Of the three points only the one at 300 is over the current limit; 100 and 50 are measured
// normally.
TEST_F(Adjustment, NavigationForwardBackAndARefusedPoint) {
    AddProgram(QStringLiteral("Настройка"), {{100, 3}, {50, 3}, {300, 3}});
    ASSERT_TRUE(ConnectInProcess(StandErring({0.5, 0.5, 0.5})));
    ASSERT_TRUE(StartMode(1, QStringLiteral("Настройка"), {true, true, true}));
    EXPECT_TRUE(S().RBMeasureCH.Checked());

    Run().AGoExecute();
    ASSERT_TRUE(WaitUntil([this] { return S().ANext.Enabled() && Shown(1); }));
    EXPECT_FALSE(S().APrior.Enabled());

    Run().ANextExecute();
    EXPECT_EQ(S().Points.CurrentIndex(), 1);
    ASSERT_TRUE(WaitUntil([this] { return Shown(2); }));
    EXPECT_TRUE(S().APrior.Enabled());

    Run().APriorExecute();
    // Checked with no wait in between: going back must move the index and clear the row within the
    // call itself, or the wait below would pass on the old value.
    EXPECT_EQ(S().Points.CurrentIndex(), 0);
    // The point's earlier values are cleared and measured again.
    EXPECT_FALSE(Shown(1));
    ASSERT_TRUE(WaitUntil([this] { return Shown(1); }));

    Run().ANextExecute();
    ASSERT_TRUE(WaitUntil([this] { return Shown(2); }));
    Run().ANextExecute();
    EXPECT_EQ(op.count(QStringLiteral("Превышение допустимого тока 10А")), 1);
    // The refusal leaves the second point current and the run active, so the operator can still go
    // on or stop.
    EXPECT_EQ(S().Points.CurrentIndex(), 1);
    EXPECT_TRUE(S().AStop.Enabled());
    EXPECT_TRUE(S().ANext.Enabled());

    // Adjustment never ends by itself.
    Run().FinishTest();
    EXPECT_TRUE(S().AStop.Enabled());
    Run().AStopExecute();
    ASSERT_TRUE(WaitUntil([this] { return stopDone; }));
    // A stop by the operator completes through stopDone alone and is not reported as a finished
    // test.
    EXPECT_FALSE(finished);
}

TEST_F(Adjustment, CountingDevicePointReachedFromAnErrorPointRunsItsTest) {
    AddProgram(QStringLiteral("Счетчик"),
               {{100, 3}, {.perI = 100, .count = 1, .timeS = 1, .mode = 3, .energy = 0.01}});
    // Every place gains 0.01 between the two readings, equal to the point's energy of 0.01, so the
    // expected error is 0 %.
    op.before = {10, 20, 30};
    op.after = {10.01, 20.01, 30.01};
    ASSERT_TRUE(ConnectInProcess(StandErring({0, 0, 0})));
    ASSERT_TRUE(StartMode(1, QStringLiteral("Счетчик"), {true, true, true}));
    Run().AGoExecute();
    ASSERT_TRUE(WaitUntil([this] { return S().ANext.Enabled() && Shown(1); }));
    EXPECT_EQ(S().ResultKind(), session::ResultKind::MeterError);

    // The readings are asked only after the error point's result kind chose the program.
    Run().ANextExecute();
    EXPECT_EQ(op.count(QStringLiteral("перед началом теста")), 1);
    const QString done = QStringLiteral("Тест счетного устройства закончен!");
    ASSERT_TRUE(WaitUntil([&] { return op.count(done) == 1; }));
    EXPECT_EQ(op.count(QStringLiteral("после окончания теста")), 1);
    EXPECT_EQ(S().ResultKind(), session::ResultKind::CounterFinished);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(double(Record(2).MeanResult[c]), 0, 1e-3);
    // The counting test being over does not end the mode, so the run still has to be stopped by
    // hand.
    Run().AStopExecute();
    ASSERT_TRUE(WaitUntil([this] { return stopDone; }));
}

} // namespace
} // namespace provixm::execution::testing
