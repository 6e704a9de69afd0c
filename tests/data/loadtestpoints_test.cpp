/*
 * Checks how the points of the selected test program are copied into the working buffer, and what
 * that copy holds after a repeated or failed load. A LoadTest case starts with a three-point
 * program already selected, calls LoadTestPoints and reads the copy back from the dataset, in
 * places also from the file through a second connection. The first argument of LoadTestPoints asks
 * for the automatic verification form, which can begin with a warm-up row, and the second for
 * four-wire connection. Programs written after the module is open are brought in with
 * Refresh(false) before they are selected.
 */
#include "core/data/testpointloader.h"
#include "datafixture.h"

namespace provixm::data::test {
namespace {

// Ties tell this rounding from the usual half-up kind: 12.5 gives 12 where half-up would give 13,
// while 13.5 gives 14 under both. The values 12.4 and 12.6 check that anything off the tie still
// goes to the nearest integer, and the negative ties follow the same rule.
TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    const struct {
        double in;
        int out;
    } cases[] = {{12.5, 12}, {13.5, 14}, {12.4, 12}, {12.6, 13}, {0.5, 0},   {1.5, 2},
                 {0, 0},     {360, 360}, {-0.5, 0},  {-1.5, -2}, {99.5, 100}};
    for (const auto& c : cases)
        EXPECT_EQ(TestPointLoader::RoundHalfEven(c.in), c.out) << c.in;
}

// Gives the tests one program of three points, one with no points, and warm-up switched on in
// THand. The three-point program is selected when a test body starts.
class LoadTest : public DataTest {
protected:
    void SetUp() override {
        // The base set-up runs first because the side connection below opens file_.
        DataTest::SetUp();
        SideConnection side(file_);
        // Stored out of order on purpose: the program's numbers, not the storage, give the order.
        key_ = side.addProgram("Десятки", {30, 10, 20});
        emptyKey_ = side.addProgram("Пустая", {});
        // Both numbers are chosen to land on a tie: 125 / 10 = 12.5 and 102.5 itself, so a warm-up
        // row built with half-up rounding would show 13 and 103 instead of 12 and 102.
        side.exec("update THand set PProgon = 1, PTimeSProgon = 125, PPerUProgon = 102.5, "
                  "PPerIProgon = 7.5");
        // The module is opened after the writes above, so its datasets already contain both
        // programs and the warm-up values without a refresh.
        openModule();
        ASSERT_TRUE(selectTest(key_));
    }

    // Returns the copy's own numbering in row order; 0 marks the warm-up row and the program's
    // points run from 1.
    std::vector<int> numbers() const {
        std::vector<int> v;
        for (const TestPoint& p : dm_->ADOTestBuf().rows())
            v.push_back(p.PNumPoint1);
        return v;
    }
    // Returns the numbers the points had in the source program, which the copy keeps beside its
    // own consecutive ones.
    std::vector<int> programNumbers() const {
        std::vector<int> v;
        for (const TestPoint& p : dm_->ADOTestBuf().rows())
            v.push_back(p.PNumPointBuf);
        return v;
    }

    qint64 key_ = 0;
    qint64 emptyKey_ = 0;
};

TEST_F(LoadTest, ProgramNumbersTenTwentyThirtyBecomeOneTwoThree) {
    ASSERT_TRUE(dm_->LoadTestPoints(false, false));
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(programNumbers(), (std::vector<int>{10, 20, 30}));
    const TestBuf& buf = dm_->ADOTestBuf();
    // Row 2 is the point numbered 30, which was stored first. Renumbering without moving the other
    // columns along would put another point's current here.
    EXPECT_DOUBLE_EQ(buf.rows()[2].PPersentI, 30.0); // the copied values travel with the number
    EXPECT_EQ(buf.currentRow(), 0);
    // Adjustment never gets a warm-up row, even with warm-up on.
    EXPECT_EQ(buf.count(), 3);
    EXPECT_TRUE(ui_.errors.isEmpty());
    // The file holds the same as the dataset.
    SideConnection side(file_);
    // The ordered subquery feeds group_concat, so a single string checks both the rows in the file
    // and their order.
    EXPECT_EQ(side.scalar("select group_concat(PNumPointBuf) from (select PNumPointBuf from "
                          "TTestBuf order by PNumPoint1)")
                  .toString(),
              "10,20,30");
}

TEST_F(LoadTest, WarmUpRowComesFirstInAutomaticVerification) {
    ASSERT_TRUE(dm_->LoadTestPoints(true, false));
    EXPECT_EQ(numbers(), (std::vector<int>{0, 1, 2, 3}));
    const TestPoint& w = dm_->ADOTestBuf().rows()[0];
    EXPECT_EQ(w.PMode, provixm::data::PointKind::WarmUp);
    EXPECT_EQ(w.PCountMeasure, 12); // 125 s / 10, half to even
    EXPECT_EQ(w.PTimeS, 10);
    EXPECT_EQ(w.PPersentU, 102); // 102.5 rounded
    EXPECT_DOUBLE_EQ(w.PPersentI, 7.5);
    EXPECT_TRUE(w.PPhaseUA && w.PPhaseUB && w.PPhaseUC);
    EXPECT_TRUE(w.PPhaseIA && w.PPhaseIC);
    EXPECT_FALSE(w.PPhaseIB); // three-wire
    EXPECT_DOUBLE_EQ(w.PKM, 1.0);
    EXPECT_DOUBLE_EQ(w.PFrequency, 50.0);
    EXPECT_EQ(dm_->ADOTestBuf().currentRow(), 0);

    // Loading again with the same program selected must give 1 warm-up row + 3 points = 4;
    // appending to the old copy would give 8.
    ASSERT_TRUE(dm_->LoadTestPoints(true, true));
    EXPECT_TRUE(dm_->ADOTestBuf().rows()[0].PPhaseIB); // four-wire
    EXPECT_EQ(dm_->ADOTestBuf().count(), 4);           // rebuilt, not added to
}

TEST_F(LoadTest, WarmUpOffGivesNoWarmUpRow) {
    // The edit is still pending when the load starts, so the load has to post it before it decides
    // on the warm-up row. The 0 read back from the file below confirms the post.
    ASSERT_TRUE(dm_->ADOHand().setValue("PProgon", 0)); // edited in place, posted on use
    ASSERT_TRUE(dm_->LoadTestPoints(true, false));
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3}));
    SideConnection side(file_);
    EXPECT_EQ(side.scalar("select PProgon from THand").toInt(), 0);
}

TEST_F(LoadTest, EmptyProgramLeavesTheCopyEmptyOrWarmUpAlone) {
    // Fills the copy with three rows first, so that the zero count after the next load proves the
    // old rows were removed.
    ASSERT_TRUE(dm_->LoadTestPoints(false, false));
    ASSERT_TRUE(selectTest(emptyKey_));
    ASSERT_TRUE(dm_->LoadTestPoints(false, false));
    EXPECT_EQ(dm_->ADOTestBuf().count(), 0);
    EXPECT_EQ(dm_->ADOTestBuf().currentRow(), -1);
    EXPECT_EQ(dm_->ADOTestBuf().current(), nullptr);
    // The warm-up row comes from THand and not from the program, so it appears even when there are
    // no points to follow it.
    ASSERT_TRUE(dm_->LoadTestPoints(true, false));
    EXPECT_EQ(numbers(), (std::vector<int>{0}));
    EXPECT_TRUE(ui_.errors.isEmpty());
}

TEST_F(LoadTest, FailedRebuildKeepsThePreviousCopyAndSaysSo) {
    ASSERT_TRUE(dm_->LoadTestPoints(false, false));
    {
        SideConnection side(file_);
        // A program whose last point the file refuses: the copy must not end half-made.
        const qint64 bad = side.addProgram("Сломанная", {10, 20});
        side.exec("update TTestPoint set PMode = 9 where PSecIndex = ? and PNumPoint1 = 20", {bad});
        // Point 10 is accepted and point 20, with mode 9, is refused. In SQLite, abort undoes just
        // the failing statement, so rows inserted by earlier statements would remain unless the
        // load rolls them back too.
        side.exec("create trigger refuse before insert on TTestBuf when new.PMode = 9 "
                  "begin select raise(abort, 'refused'); end");
        dm_->Refresh(false);
        ASSERT_TRUE(selectTest(bad));
    }
    EXPECT_FALSE(dm_->LoadTestPoints(false, false));
    // An ASSERT, because the lines below index boxes[0] and must not run on an empty list.
    ASSERT_EQ(ui_.boxes.size(), 1u);
    EXPECT_EQ(ui_.boxes[0].text, "Ошибка запроса к базе данных !!!");
    EXPECT_EQ(ui_.boxes[0].caption, "Ошибка");
    EXPECT_EQ(ui_.boxes[0].icon, session::MessageIcon::Error);
    // The dataset is open on the previous working copy, numbers untouched.
    EXPECT_TRUE(dm_->ADOTestBuf().isOpen());
    // These are the numbers of the program loaded first. A half-made copy of the broken program
    // would show point 10 alone.
    EXPECT_EQ(numbers(), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(programNumbers(), (std::vector<int>{10, 20, 30}));
}

TEST_F(LoadTest, AdditionalTestsAreFoundInTheCopy) {
    ASSERT_TRUE(dm_->LoadTestPoints(true,
                                    false)); // error points and the warm-up row only
    EXPECT_FALSE(dm_->hasAdditionalTests());
    // One point of any of these three modes is enough to count as an additional test; a separate
    // program per mode keeps one mode from hiding a failure of another.
    for (int mode : {1, 2, 3}) {
        SideConnection side(file_);
        const qint64 k = side.addProgram(QStringLiteral("Доп %1").arg(mode), {10}, mode);
        dm_->Refresh(false);
        ASSERT_TRUE(selectTest(k));
        ASSERT_TRUE(dm_->LoadTestPoints(false, false));
        EXPECT_TRUE(dm_->hasAdditionalTests()) << mode;
    }
}

TEST_F(LoadTest, SampleVerificationProgramLoadsWithEveryKind) {
    dm_->ADOTest1().locate("PNameTable", "Поверка");
    ASSERT_TRUE(dm_->LoadTestPoints(true, true));
    const auto& rows = dm_->ADOTestBuf().rows();
    // Eleven rows are the warm-up row and ten program points, so the warm-up row is at the front
    // and the counting-device point at the back.
    ASSERT_EQ(rows.size(), 11);
    EXPECT_EQ(rows[0].PMode, provixm::data::PointKind::WarmUp);
    EXPECT_EQ(rows[0].PCountMeasure, 12);
    EXPECT_EQ(rows.back().PMode, provixm::data::PointKind::CountingDevice);
    EXPECT_EQ(rows.back().PTarif, "Т1");
    EXPECT_DOUBLE_EQ(rows.back().PEnergy, 0.01);
    EXPECT_TRUE(dm_->hasAdditionalTests());
}

} // namespace
} // namespace provixm::data::test
