// The sample verification against stands quicker and slower than the program's own waits: the
// same commands go out at every pace, and every point's values are those of its own settings.
// A slower stand lets the program's count-down end a sensitivity test first, which ends the test
// there: its commands are then those of the matched pace up to that point, and the stop.
#include "standrunfixture.h"

#include "core/link/standlink.h"

#include <cmath>

namespace provixm::execution::testing {
namespace {

using data::PointKind;

// Each value the simulator reports carries its settings: (2 - |KM|) x I% x U% / 10^4 of this.
constexpr double kShift = 0.1;
const std::array<double, 3> kErrors{0.2, -0.4, 1.3};

class StandPace : public testsupport::StandRunFixture {
protected:
    struct Outcome {
        bool finished = false;
        QList<QByteArray> sent;
    };

    // "Поверка" on three places with the stand's periods at `standScale` (the program's waits stay
    // at kInProcessScale); the commands sent from the start to the end of the test.
    Outcome RunAt(double standScale) {
        Outcome o;
        c.reset();
        stand.reset();
        finished = stopDone = false;
        op = testsupport::ScriptedOperator();
        op.before = {1000, 2000, 3000};
        op.after = {1000.01, 2000.01, 3000.01};
        testsupport::SimulatedStandPort::Options pace = StandErring(kErrors);
        pace.TimeScale = standScale;
        pace.Results.SettingsShift = kShift;
        if (!ConnectInProcess(pace))
            return o;
        if (!StartMode(2, QStringLiteral("Поверка"), {true, true, true},
                       QStringLiteral("Бета-3")))
            return o;
        QObject::connect(&c->Link(), &link::StandLink::commandTransmitted,
                         [&o, this](const QByteArray& bytes) {
                             if (!stopDone)
                                 o.sent << bytes;
                         });
        Run().AGoExecute();
        o.finished = WaitUntil([this] { return finished && stopDone; }, 120000);
        return o;
    }

    // Every error point has its count of values, and their mean is that of its own settings.
    void ExpectOwnSettings() {
        int errorPoints = 0;
        for (const data::TestPoint& p : S().Points.Rows()) {
            if (p.PMode != PointKind::Error)
                continue;
            EXPECT_TRUE(Record(p.PNumPoint1).PointDone) << p.PNumPoint1;
            ++errorPoints;
            const double shift =
                kShift * (2 - std::abs(p.PKM)) * p.PPersentI / 100 * p.PPersentU / 100;
            for (int c = 1; c <= 3; ++c) {
                SCOPED_TRACE(QStringLiteral("point %1 place %2").arg(p.PNumPoint1).arg(c)
                                 .toStdString());
                EXPECT_EQ(Record(p.PNumPoint1).CountResult[c - 1], p.PCountMeasure);
                EXPECT_NEAR(double(Record(p.PNumPoint1).MeanResult[c - 1]),
                            kErrors[c - 1] + shift, 0.0011);
            }
        }
        EXPECT_GT(errorPoints, 3);
    }
};

TEST_F(StandPace, SameCommandsAndOwnValuesAtEveryPace) {
    const Outcome matched = RunAt(kInProcessScale);
    ASSERT_TRUE(matched.finished) << op.log.join(QLatin1Char('|')).toStdString();
    ExpectOwnSettings();
    // The stop's four commands end every run.
    constexpr qsizetype kStop = 4;
    ASSERT_GT(matched.sent.size(), kStop);
    for (const double ratio : {0.1, 3.0}) {
        SCOPED_TRACE(ratio);
        const Outcome other = RunAt(kInProcessScale * ratio);
        ASSERT_TRUE(other.finished) << op.log.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(op.count(QStringLiteral("Источник не отвечает !")), 0);
        EXPECT_EQ(op.count(QStringLiteral("Тест завершен")), 1);
        if (ratio < 1) {
            EXPECT_EQ(other.sent, matched.sent);
        } else {
            ASSERT_GT(other.sent.size(), kStop);
            const QList<QByteArray> before = other.sent.first(other.sent.size() - kStop);
            EXPECT_EQ(before, matched.sent.first(before.size()));
            EXPECT_EQ(other.sent.last(kStop), matched.sent.last(kStop));
        }
        ExpectOwnSettings();
    }
}

} // namespace
} // namespace provixm::execution::testing
