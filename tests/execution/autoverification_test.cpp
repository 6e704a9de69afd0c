// Automatic verification over the whole program and the simulator's stand in the test's own
// process.
#include "standrunfixture.h"

#include "core/link/conversions.h"
#include "core/link/cp1251.h"
#include "core/results/resultsteps.h"

namespace provixm::execution::testing {

using data::PointKind;
using session::ResultKind;
namespace {

using session::kLightRed;
using session::kWhite;

// Runs whole programs against a simulated stand whose meter errors are set beforehand, then
// compares the records, grid texts and colours with those errors. A run is over when both finished
// and stopDone are set, because the stop sequence has its own end. The shorter programs cover
// points that are skipped and a start attempted during a stop.
class AutoVerification : public testsupport::StandRunFixture {};

TEST_F(AutoVerification, SampleProgramWithWarmUpRunsToItsEnd) {
    const std::array<double, 3> errors{0.2, -0.4, 1.3};
    op.before = {1000, 2000, 3000};
    // Place 2 gains 0.5 % more than the energy output, place 3 2 %.
    op.after = {1000.01, 2000.01005, 3000.0102};
    // These errors must stay equal to the errors array above, which the checks after the run use
    // as the expected means.
    ASSERT_TRUE(ConnectInProcess(StandErring({0.2, -0.4, 1.3})));
    data::Dataset& hand = c->Data().ADOHand();
    hand.setValue(QStringLiteral("PProgon"), 1);
    hand.setValue(QStringLiteral("PTimeSProgon"), 60);
    hand.setValue(QStringLiteral("PPerUProgon"), 100);
    hand.setValue(QStringLiteral("PPerIProgon"), 100);
    // The warm-up settings have to be posted before StartMode, which builds the point list; the
    // check below expects the warm-up as its first row.
    ASSERT_TRUE(c->Data().postHand());
    ASSERT_TRUE(StartMode(2, QStringLiteral("Поверка"), {true, true, true}));
    ASSERT_EQ(S().Points.Rows().first().PMode, provixm::data::PointKind::WarmUp);

    // The warm-up is long past when the wait below returns, so its countdown is caught from the
    // label's signal and remembered in this flag.
    bool countdownOnWarmUp = false;
    QObject::connect(&S().LTimeDec, &session::TextState::textChanged, [&] {
        const data::TestPoint* p = S().Points.Current();
        if (p && p->PMode == PointKind::WarmUp && S().RemainingSeconds() > 0)
            countdownOnWarmUp = true;
    });
    Run().AGoExecute();
    ASSERT_TRUE(WaitUntil([this] { return finished && stopDone; }, 60000))
        << op.log.join(QLatin1Char('|')).toStdString();

    EXPECT_EQ(op.count(QStringLiteral("Тест завершен")), 1);
    EXPECT_TRUE(countdownOnWarmUp);
    EXPECT_TRUE(op.log.contains(QStringLiteral("перед началом теста")));
    EXPECT_TRUE(op.log.contains(QStringLiteral("после окончания теста")));
    // The end is told in an information box captioned "Информация".
    const auto done = std::find_if(op.boxes.begin(), op.boxes.end(),
                                   [](const auto& b) { return b.text == "Тест завершен"; });
    // ASSERT rather than EXPECT, because the next lines dereference the iterator.
    ASSERT_NE(done, op.boxes.end());
    EXPECT_EQ(done->caption, "Информация");
    EXPECT_EQ(done->icon, session::MessageIcon::Information);
    // Both readings dialogs show the counting device point's tariff; the second one starts from
    // the readings typed before the test.
    ASSERT_EQ(op.readingRequests.size(), 2u);
    EXPECT_EQ(op.readingRequests[0].Tariff, "Тариф:   Т1");
    EXPECT_EQ(op.readingRequests[1].Tariff, "Тариф:   Т1");
    EXPECT_EQ(op.readingRequests[1].Previous, *op.before);

    int errorPoints = 0;
    for (const data::TestPoint& p : S().Points.Rows()) {
        const session::PointRecord& r = Record(p.PNumPoint1);
        // The point's number serves both as the key of its record and as its grid row. Place c has
        // its verdict in column 3c-2 and its mean error in column 3c-1, so place 3 uses columns 7
        // and 8.
        const int row = p.PNumPoint1;
        for (int c = 1; c <= 3; ++c) {
            const int i = c - 1;
            SCOPED_TRACE(QStringLiteral("point %1 place %2").arg(row).arg(c).toStdString());
            switch (p.PMode) {
            case PointKind::Error: {
                EXPECT_EQ(r.CountResult[i], p.PCountMeasure);
                EXPECT_NEAR(double(r.MeanResult[i]), errors[i], 1e-9);
                // The simulated error is constant, so repeated measurements do not scatter and the
                // deviation is zero.
                EXPECT_NEAR(double(r.SkoResult[i]), 0, 1e-9);
                EXPECT_EQ(S().GridView.Text(3 * c - 1, row), results::ResultFormat(errors[i]));
                // A value equal to a limit still passes. An error of 1.3 is outside a limit of 1
                // but inside 1.5, and both cells of the place take the same colour.
                const bool outside = errors[i] > p.PMeasureMax || errors[i] < p.PMeasureMin;
                EXPECT_EQ(S().GridView.Colour(3 * c - 1, row), outside ? kLightRed : kWhite);
                EXPECT_EQ(S().GridView.Colour(3 * c - 2, row), outside ? kLightRed : kWhite);
                break;
            }
            case PointKind::Sensitivity:
                EXPECT_EQ(S().GridView.Text(3 * c - 2, row), QStringLiteral("Есть"));
                EXPECT_EQ(S().GridView.Colour(3 * c - 2, row), kWhite);
                break;
            case PointKind::Creep:
                EXPECT_EQ(S().GridView.Text(3 * c - 2, row), QStringLiteral("Нет"));
                EXPECT_EQ(S().GridView.Colour(3 * c - 2, row), kWhite);
                break;
            case PointKind::CountingDevice: {
                // Gains of 0.01, 0.01005 and 0.0102 against an output of 0.01 give 0, 0.5 and 2 %.
                // Only the last one is expected to be coloured as a failure.
                const double expected[] = {0, 0.5, 2};
                EXPECT_NEAR(double(r.MeanResult[i]), expected[i], 1e-3);
                EXPECT_EQ(S().GridView.Colour(3 * c - 2, row), c == 3 ? kLightRed : kWhite);
                break;
            }
            default:
                break;
            }
        }
        if (p.PMode == PointKind::Error)
            ++errorPoints;
    }
    // Guards against the loop passing without having checked the error points.
    EXPECT_EQ(errorPoints, 7);
    // Place 3 (1.3 %) is outside the ±1 % points and inside the ±1.5 % ones.
    EXPECT_EQ(S().GridView.Colour(8, 2), kLightRed);
    EXPECT_EQ(S().GridView.Colour(8, 1), kWhite);
    EXPECT_TRUE(S().AGo.Enabled());
    EXPECT_FALSE(S().AStop.Enabled());
}

// Unlike adjustment, where a refused point leaves the operator on the current one, a verification
// run reports the current limit once, goes on to the next point and still finishes.
TEST_F(AutoVerification, FirstPointAboveTenAmperesIsSkipped) {
    AddProgram(QStringLiteral("Ток"), {{300, 2}, {100, 2}, {50, 2}});
    ASSERT_TRUE(ConnectInProcess(StandErring({0.1, 0.1, 0.1})));
    ASSERT_TRUE(StartMode(2, QStringLiteral("Ток"), {true, true, true}));
    Run().AGoExecute();
    ASSERT_TRUE(WaitUntil([this] { return finished && stopDone; }));
    EXPECT_EQ(op.count(QStringLiteral("Превышение допустимого тока 10А. Для перехода к "
                                      "следующей точке нажмите ОК")),
              1);
    for (int c = 0; c < 3; ++c) {
        EXPECT_EQ(Record(1).CountResult[c], 0);
        // A skipped point keeps the not-measured mark instead of a mean, so it can't be mistaken
        // for an error of zero.
        EXPECT_EQ(Record(1).MeanResult[c], session::PointRecord::kNotMeasured);
        EXPECT_EQ(Record(2).CountResult[c], 2);
        EXPECT_EQ(Record(3).CountResult[c], 2);
    }
    EXPECT_EQ(op.count(QStringLiteral("Тест завершен")), 1);
}

TEST_F(AutoVerification, PointWithoutMeasurementsIsSkippedBeforeAnythingIsSent) {
    // The second number is how many measurements the point takes; zero makes the first point one
    // to skip.
    AddProgram(QStringLiteral("Пропуск"), {{50, 0}, {100, 2}});
    ASSERT_TRUE(ConnectInProcess(StandErring({0, 0, 0})));
    ASSERT_TRUE(StartMode(2, QStringLiteral("Пропуск"), {true, false, true}));
    bool going = false;
    int sentOnFirst = 0;
    int sent = 0;
    QObject::connect(&c->Link(), &link::StandLink::commandTransmitted, [&] {
        if (!going)
            return;
        ++sent;
        // A command is charged to the point that is current when it is transmitted, so a skip that
        // came too late would show up here.
        if (S().Points.CurrentIndex() == 0)
            ++sentOnFirst;
    });
    going = true;
    Run().AGoExecute();
    EXPECT_TRUE(S().AStop.Enabled());
    // No waiting has happened yet, so the skip must take place inside AGoExecute.
    EXPECT_EQ(S().Points.CurrentIndex(), 1);
    ASSERT_TRUE(WaitUntil([this] { return finished && stopDone; }));
    EXPECT_EQ(sentOnFirst, 0);
    // Without this, the zero above would also hold for a run that sent nothing at all.
    EXPECT_GT(sent, 0);
    EXPECT_EQ(Record(1).CountResult[0], 0);
    EXPECT_EQ(Record(2).CountResult[0], 2);
    EXPECT_EQ(Record(2).CountResult[2], 2);
    // Place 2 is not in use.
    EXPECT_EQ(Record(2).CountResult[1], 0);
}

TEST_F(AutoVerification, NoStartWhileTheStopSequenceRuns) {
    // Fifty measurements keep the point busy long enough for the stop to interrupt it.
    AddProgram(QStringLiteral("Стоп"), {{100, 50, 20}});
    ASSERT_TRUE(ConnectInProcess(StandErring({0, 0, 0})));
    ASSERT_TRUE(StartMode(2, QStringLiteral("Стоп"), {true, true, true}));
    Run().AGoExecute();
    // Waiting for the meter error kind makes sure the stop arrives while a measurement program is
    // under way.
    ASSERT_TRUE(WaitUntil([this] { return S().ResultKind() == ResultKind::MeterError; }));
    Run().AStopExecute();
    EXPECT_FALSE(S().AGo.Enabled());
    EXPECT_TRUE(Run().Stopping());
    int sent = 0;
    // The stop's own transmissions await nothing; a program's commands await their keys.
    QObject::connect(&c->Link(), &link::StandLink::commandTransmitted,
                     [&](const QByteArray&, const QByteArray& key) {
                         if (!key.isEmpty())
                             ++sent;
                     });
    // A start pressed meanwhile does nothing.
    Run().AGoExecute();
    // The call above goes straight to the handler, past the disabled action, so the handler itself
    // has to turn the start down while stopping.
    EXPECT_FALSE(S().AStop.Enabled());
    ASSERT_TRUE(WaitUntil([this] { return stopDone; }));
    // Counted only after the stop has completed, so a start that was merely postponed until some
    // later step of the sequence would be noticed too.
    EXPECT_EQ(sent, 0);
    EXPECT_TRUE(S().AGo.Enabled());
}

} // namespace
} // namespace provixm::execution::testing
