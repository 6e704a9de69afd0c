// The run control over the whole program and the simulator's stand in the test's own process, at
// a stand as quick as the program's waits and at one three times slower than them: a short
// program runs to its end, a stop ends a test and switches the source off, and a stand error in
// the middle of a point resets the stand and sets the point up again, keeping its values.
#include "standrunfixture.h"

#include "core/link/cp1251.h"
#include "core/link/standlink.h"
#include "core/session/rgb.h"

namespace provixm::execution::testing {
namespace {

using testsupport::SimulatedStandPort;

class RunControlTest : public testsupport::StandRunFixture,
                       public ::testing::WithParamInterface<double> {
protected:
    // The stand at this case's pace, its meters erring so on places 1 to 3.
    SimulatedStandPort::Options Stand(std::array<double, 3> errors) const {
        SimulatedStandPort::Options o = StandErring(errors);
        o.TimeScale *= GetParam();
        return o;
    }
    bool SourceOff() const {
        const standsim::StandView v = stand->Menu().view();
        return v.voltage() == 0 && v.current() == 0;
    }
};

TEST_P(RunControlTest, ShortProgramRunsToItsEnd) {
    AddProgram(QStringLiteral("Две точки"), {{100, 2}, {50, 3, 5, 0, 0.5, -0.5}});
    ASSERT_TRUE(ConnectInProcess(Stand({0.2, -0.4, 0.7})));
    ASSERT_TRUE(StartMode(2, QStringLiteral("Две точки"), {true, true, true}));
    Run().AGoExecute();
    EXPECT_TRUE(S().AStop.Enabled());
    ASSERT_TRUE(WaitUntil([this] { return finished && stopDone; }))
        << op.log.join(QLatin1Char('|')).toStdString();

    EXPECT_EQ(op.count(QStringLiteral("Тест завершен")), 1);
    EXPECT_EQ(op.count(QStringLiteral("Источник не отвечает !")), 0);
    const std::array<double, 3> errors{0.2, -0.4, 0.7};
    for (int c = 0; c < 3; ++c) {
        SCOPED_TRACE(c + 1);
        EXPECT_EQ(Record(1).CountResult[c], 2);
        EXPECT_EQ(Record(2).CountResult[c], 3);
        EXPECT_NEAR(double(Record(1).MeanResult[c]), errors[c], 1e-9);
        EXPECT_NEAR(double(Record(2).MeanResult[c]), errors[c], 1e-9);
    }
    // Place 3 is outside the second point's ±0.5 %.
    EXPECT_EQ(S().GridView.Colour(8, 2), session::kLightRed);
    EXPECT_EQ(S().GridView.Colour(8, 1), session::kWhite);
    EXPECT_TRUE(SourceOff());
    EXPECT_TRUE(S().AGo.Enabled());
    EXPECT_FALSE(S().AStop.Enabled());
}

TEST_P(RunControlTest, StopEndsTheTestAndSwitchesTheSourceOff) {
    AddProgram(QStringLiteral("Долгая"), {{100, 50, 5}});
    ASSERT_TRUE(ConnectInProcess(Stand({0.1, 0.1, 0.1})));
    ASSERT_TRUE(StartMode(2, QStringLiteral("Долгая"), {true, true, true}));
    Run().AGoExecute();
    ASSERT_TRUE(WaitUntil([this] { return Record(1).CountResult[0] >= 1; }));
    EXPECT_FALSE(SourceOff());
    Run().AStopExecute();
    EXPECT_TRUE(Run().Stopping());
    EXPECT_TRUE(c->Link().queue().isEmpty());
    ASSERT_TRUE(WaitUntil([this] { return stopDone; }));
    EXPECT_FALSE(finished);
    EXPECT_EQ(op.count(QStringLiteral("Тест завершен")), 0);
    EXPECT_LT(Record(1).CountResult[0], 50);
    EXPECT_TRUE(SourceOff());
    EXPECT_TRUE(S().AGo.Enabled());
    EXPECT_FALSE(S().AStop.Enabled());
}

TEST_P(RunControlTest, StandErrorSetsThePointUpAgainKeepingItsValues) {
    AddProgram(QStringLiteral("Сброс"), {{100, 6, 5}});
    ASSERT_TRUE(ConnectInProcess(Stand({0.3, 0.3, 0.3})));
    ASSERT_TRUE(StartMode(2, QStringLiteral("Сброс"), {true, true, true}));
    int setUps = 0;
    int valuesAtReset = -1;
    QObject::connect(&c->Link(), &link::StandLink::commandTransmitted,
                     [&](const QByteArray&, const QByteArray& key) {
                         if (key == link::cp1251("П0"))
                             ++setUps;
                     });
    QObject::connect(&c->Link(), &link::StandLink::standResetDone,
                     [&] { valuesAtReset = Record(1).CountResult[0]; });
    bool errorShown = false;
    QObject::connect(&S().PError, &session::TextState::textChanged, [&](const QString& t) {
        if (t.contains(QStringLiteral("Err6")))
            errorShown = true;
    });
    Run().AGoExecute();
    // The stand reports its fault once two of the point's six values are in.
    ASSERT_TRUE(WaitUntil([this] { return Record(1).CountResult[0] >= 2; }));
    stand->RaiseError(6, 0);
    ASSERT_TRUE(WaitUntil([this] { return finished && stopDone; }))
        << op.log.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(errorShown);
    EXPECT_EQ(setUps, 2);
    EXPECT_GE(valuesAtReset, 2);
    EXPECT_LT(valuesAtReset, 6);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Record(1).CountResult[c], 6);
        EXPECT_NEAR(double(Record(1).MeanResult[c]), 0.3, 1e-9);
    }
    EXPECT_EQ(op.count(QStringLiteral("Тест завершен")), 1);
}

// The stand's pace against the program's waits: as quick, and three times slower.
INSTANTIATE_TEST_SUITE_P(StandPaces, RunControlTest, ::testing::Values(1.0, 3.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return info.param == 1.0 ? std::string("Matched")
                                                      : std::string("Slower");
                         });

} // namespace
} // namespace provixm::execution::testing
