/*
 * Checks the values a test point gets by calculation rather than from its stored row: the angle
 * from power factor and load character, voltage and current from the current meter type, and the
 * phase masks. Points are loaded from a program into the buffer, and the buffer works out its
 * columns against whichever type row is current, so a change of type changes the same points.
 * Editing the count and stepping through the rows are covered as well.
 */
#include "core/data/phasemask.h"
#include "datafixture.h"

#include <QSignalSpy>
#include <cmath>

namespace provixm::data::test {
namespace {

TEST(PAngle, FromPowerFactorAndLoadCharacter) {
    // For load character 1 the angle is the arc cosine in degrees, for 2 it is 360 minus that: 0.5
    // gives 60 or 300. A negative factor turns the result by 180, so -0.5 with 1 gives 60 + 180 =
    // 240, and with 2 it gives 300 + 180 - 360 = 120. At 1 and -1 the character does not matter. A
    // factor beyond that range, or 0.5 with a character other than 1 or 2, has no angle.
    const struct {
        double km;
        int lc;
        std::optional<double> angle;
    } cases[] = {
        {1, 0, 0},
        {1, 1, 0},
        {1, 2, 0},
        {-1, 0, 180},
        {-1, 1, 180},
        {-1, 2, 180},
        {0.5, 1, 60},
        {0.5, 2, 300},
        {0.5, 0, std::nullopt},
        {-0.5, 2, 120},
        {-0.5, 1, 240},
        {-0.5, 0, std::nullopt},
        {0, 1, 90},
        {0, 2, 270},
        {0.8, 2, 360 - 36.8698976458},
        {1.5, 1, std::nullopt},
        {-1.2, 2, std::nullopt},
        {0.5, 3, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto a = TestBuf::angleFor(c.km, c.lc);
        // Fatal on purpose: if just one side had an angle, the comparison below would read an
        // empty optional.
        ASSERT_EQ(a.has_value(), c.angle.has_value()) << c.km << " " << c.lc;
        if (a) {
            EXPECT_NEAR(*a, *c.angle, 1e-6) << c.km << " " << c.lc;
        }
    }
}

// The program's rows are changed before LoadTestPoints, because the tests read the points from the
// buffer and it has to be filled with the changed values.
class TestBufTest : public DataTest {
protected:
    void SetUp() override {
        DataTest::SetUp();
        SideConnection side(file_);
        key_ = side.addProgram("П", {10, 20});
        // PKM 1 with L, and PKM 0.5 with no load character: angle 0, and none.
        side.exec("update TTestPoint set PKM = 1 where PSecIndex = ? and PNumPoint1 = 10", {key_});
        side.exec("update TTestPoint set PLC = 0 where PSecIndex = ? and PNumPoint1 = 20", {key_});
        openModule();
        ASSERT_TRUE(selectTest(key_));
        ASSERT_TRUE(dm_->LoadTestPoints(false, false));
    }
    qint64 key_ = 0;
};

TEST_F(TestBufTest, CalculatedColumnsFollowTheMeterType) {
    TestBuf& buf = dm_->ADOTestBuf();
    const int cu = TestBuf::columnNames().indexOf("PU");
    const int ci = TestBuf::columnNames().indexOf("PI");
    const int ca = TestBuf::columnNames().indexOf("PAngle");
    ASSERT_TRUE(selectTip("Альфа-1")); // 100 V, 5 A
    ASSERT_EQ(buf.count(), 2);
    EXPECT_DOUBLE_EQ(buf.data(buf.index(0, cu)).toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(buf.data(buf.index(0, ci)).toDouble(), 0.5); // 10 % of 5 A
    EXPECT_DOUBLE_EQ(buf.data(buf.index(0, ca)).toDouble(), 0.0);
    // A point without an angle shows as null, not as 0, which would be a valid angle like the one
    // in the row above.
    EXPECT_TRUE(buf.data(buf.index(1, ca)).isNull());

    // The calculated cells depend on another dataset, so a view learns that they are out of date
    // through this signal alone; no row of the buffer has changed.
    QSignalSpy changed(&buf, &TestBuf::dataChanged);
    ASSERT_TRUE(selectTip("Гамма-3Р")); // 100 V, 1 A
    EXPECT_GE(changed.count(), 1);
    EXPECT_DOUBLE_EQ(buf.data(buf.index(1, ci)).toDouble(), 0.2); // 20 % of 1 A
    ASSERT_TRUE(selectTip("Бета-3"));                             // 57.7 V
    EXPECT_DOUBLE_EQ(buf.data(buf.index(0, cu)).toDouble(), 57.7);

    // Editing the type's nominal voltage in place changes the shown voltage too.
    changed.clear();
    ASSERT_TRUE(dm_->ADOTipStend1().setValue("PUnom", 60.0));
    // The edit has not been posted yet, so the buffer follows the value being typed and not just
    // the saved one. It is posted below before the current row is taken away.
    EXPECT_GE(changed.count(), 1);
    EXPECT_DOUBLE_EQ(*buf.PU(0), 60.0);

    // No current type: no voltage, no current.
    ASSERT_TRUE(dm_->ADOTipStend1().post());
    ASSERT_TRUE(dm_->ADOTipStend1().setCurrentRow(-1));
    EXPECT_TRUE(buf.data(buf.index(0, cu)).isNull());
    EXPECT_TRUE(buf.data(buf.index(0, ci)).isNull());
}

TEST_F(TestBufTest, CountMeasureIsWrittenToTheFileAndCurrentRowMoves) {
    TestBuf& buf = dm_->ADOTestBuf();
    const int cc = TestBuf::columnNames().indexOf("PCountMeasure");
    EXPECT_FALSE(buf.setData(buf.index(0, 0), 7)); // only the count is editable
    // The edit reaches the file at once, without a separate post: the second connection already
    // reads 7. Row 1 of the buffer is the point numbered 2 in TTestBuf.
    ASSERT_TRUE(buf.setData(buf.index(1, cc), 7));
    EXPECT_EQ(buf.rows()[1].PCountMeasure, 7);
    SideConnection side(file_);
    EXPECT_EQ(side.scalar("select PCountMeasure from TTestBuf where PNumPoint1 = 2").toInt(), 7);

    QSignalSpy moved(&buf, &TestBuf::currentRowChanged);
    EXPECT_EQ(buf.currentRow(), 0);
    // With two rows one step each way succeeds and the next is refused. A refused step sends no
    // signal, hence two signals for four calls.
    EXPECT_TRUE(buf.next());
    EXPECT_FALSE(buf.next());
    EXPECT_EQ(buf.current()->PNumPoint1, 2);
    EXPECT_TRUE(buf.prior());
    EXPECT_FALSE(buf.prior());
    EXPECT_EQ(moved.count(), 2);
}

// A bit is set when its phase is off: UA 1, UB 2, UC 4, IA 8, IB 16, IC 32, on top of a constant
// 128. All on gives 128, all off 128 + 63 = 191, and UA with IA on gives 191 - 1 - 8 = 182. Hand
// settings and test points must agree on this layout.
TEST(PhaseMask, OneBitPerPhase) {
    const struct {
        bool ua, ub, uc, ia, ib, ic;
        int mask;
    } cases[] = {
        {true, true, true, true, true, true, 128},
        {false, false, false, false, false, false, 191},
        {true, true, true, false, false, false, 184},
        {true, false, false, false, false, false, 190},
        {false, true, false, false, false, false, 189},
        {false, false, true, false, false, false, 187},
        {false, false, false, true, false, false, 183},
        {false, false, false, false, true, false, 175},
        {false, false, false, false, false, true, 159},
        {true, false, false, true, false, false, 182},
    };
    for (const auto& c : cases) {
        HandRow h;
        h.PPhaseUA = c.ua, h.PPhaseUB = c.ub, h.PPhaseUC = c.uc;
        h.PPhaseIA = c.ia, h.PPhaseIB = c.ib, h.PPhaseIC = c.ic;
        TestPoint p;
        p.PPhaseUA = c.ua, p.PPhaseUB = c.ub, p.PPhaseUC = c.uc;
        p.PPhaseIA = c.ia, p.PPhaseIB = c.ib, p.PPhaseIC = c.ic;
        EXPECT_EQ(HandPhaseMask(h), c.mask);
        EXPECT_EQ(PointPhaseMask(p), c.mask);
    }
}

TEST_F(TestBufTest, ModulePhaseMasksReadTheCurrentRows) {
    // Points of the test program: UA, UB, IA, IC on.
    EXPECT_EQ(dm_->PointPhaseMask(), 191 - 1 - 2 - 8 - 32);
    EXPECT_EQ(dm_->HandPhaseMask(), 128); // the sample THand row has all phases on
    ASSERT_TRUE(dm_->ADOHand().setValue("PPhaseIB", 0));
    // Asking for the mask has a side effect: it posts the pending edit of the hand row first, so
    // the new value counts. Switching IB off adds its 16.
    EXPECT_EQ(dm_->HandPhaseMask(), 128 + 16);
    EXPECT_FALSE(dm_->ADOHand().isEditing()); // posted before use
}

} // namespace
} // namespace provixm::data::test
