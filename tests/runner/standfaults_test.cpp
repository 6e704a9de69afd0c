// A silent stand and the stand's error codes in the middle of an automatic verification.
#include "e2efixture.h"

#include "core/link/conversions.h"
#include "core/link/cp1251.h"

#include <QFile>

namespace provixm::runner::test {
namespace {

class StandFaults : public E2eTest {};

TEST_F(StandFaults, SilentStandWarnsOnceAndStopEmptiesTheQueue) {
    ASSERT_TRUE(Connect({}));
    ASSERT_TRUE(StartMode(2, QStringLiteral("Короткая"), {true, true, true}));
    // The stand falls silent just as the power factor, a re-requested command, goes out.
    QObject::connect(&c->Link(), &link::StandLink::commandTransmitted,
                     [this](const QByteArray& bytes, const QByteArray& key) {
                         if (key == "T" && bytes == link::EncodeCommand("="))
                             sim->Freeze();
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
    EXPECT_TRUE(c->Link().Queue().isEmpty());
    EXPECT_TRUE(c->Link().Queue().CurrentCommand().isEmpty());
    EXPECT_FALSE(c->Link().isBusy());
    ASSERT_TRUE(WaitUntil([this] { return stopDone; }));
    EXPECT_FALSE(finished);
}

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
    EXPECT_TRUE(c->Link().Queue().isEmpty());
}

TEST_F(StandFaults, ResetByErr6SetsThePointUpAgain) {
    AddProgram(QStringLiteral("Сброс"), {{100, 6, 20}});
    // Each measurement takes 1 s of real time; the error comes within the point's six.
    const QString script = dir.filePath(QStringLiteral("err6.txt"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("3000 error 6\n");
    }
    ASSERT_TRUE(Connect({"--errors", "1:0.3,2:0.3,3:0.3", "--script", script}));
    ASSERT_TRUE(StartMode(2, QStringLiteral("Сброс"), {true, true, true}));
    int setUps = 0;
    int resultsAtReset = -1;
    QObject::connect(&c->Link(), &link::StandLink::commandTransmitted,
                     [&](const QByteArray&, const QByteArray& key) {
                         if (key == link::cp1251("П0"))
                             ++setUps;
                     });
    bool errorShown = false;
    QObject::connect(&S().PError, &session::TextState::textChanged, [&](const QString& t) {
        if (t.contains(QStringLiteral("Err6")))
            errorShown = true;
    });
    QObject::connect(&c->Link(), &link::StandLink::standResetDone,
                     [&] { resultsAtReset = Record(1).CountResult[0]; });
    Run().AGoExecute();
    ASSERT_TRUE(WaitUntil([this] { return finished && stopDone; }, 40000));
    EXPECT_TRUE(errorShown);
    EXPECT_EQ(setUps, 2);
    // The reset came in the middle of the point, whose values were kept.
    EXPECT_GE(resultsAtReset, 0);
    EXPECT_LT(resultsAtReset, 6);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Record(1).CountResult[c], 6);
        EXPECT_NEAR(double(Record(1).MeanResult[c]), 0.3, 1e-9);
    }
}

TEST_F(StandFaults, Err7AndErr8OnEveryPlaceLeaveThePoint) {
    AddProgram(QStringLiteral("Отказ"), {{100, 2}, {50, 2}});
    ASSERT_TRUE(Connect({"--place-error", "1:7,2:8"}));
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
} // namespace provixm::runner::test
