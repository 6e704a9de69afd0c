/*
 * Checks how rows are edited, appended and cancelled through the module's datasets, and how typed
 * records are read from them. A second connection reads the file beside the dataset, which shows
 * when a change has really been written. Edits stay in memory until they are posted, either
 * directly or by a reader such as hand(), and archive rows depend on their parent being posted
 * first.
 */
#include "core/session/tstend.h"
#include "datafixture.h"

namespace provixm::data::test {
namespace {

TEST_F(DataTest, HandRowIsEditedInPlaceAndPostedBeforeUse) {
    openModule();
    Dataset& hand = dm_->ADOHand();
    ASSERT_TRUE(hand.setValue("PTimeS", 30));
    EXPECT_TRUE(hand.isEditing());
    SideConnection side(file_);
    // This has to be read before hand() is called, since that call posts the pending edit and the
    // old value 5 would be gone.
    EXPECT_EQ(side.scalar("select PTimeS from THand").toInt(), 5); // not yet in the file
    const std::optional<HandRow> h = dm_->hand();
    ASSERT_TRUE(h);
    EXPECT_FALSE(hand.isEditing());
    EXPECT_EQ(h->PTimeS, 30);
    EXPECT_EQ(side.scalar("select PTimeS from THand").toInt(), 30);
    // The sample row: the test window's defaults and the warm-up values.
    EXPECT_DOUBLE_EQ(h->PVoltage, 55.0);
    EXPECT_DOUBLE_EQ(h->PDopMin, -1.0);
    EXPECT_DOUBLE_EQ(h->PkEnergy, 0.1);
    EXPECT_EQ(h->PTimeSProgon, 60);
    EXPECT_DOUBLE_EQ(h->PPerUProgon, 100);
}

TEST_F(DataTest, EmptyHandTableGetsTheDefaultRow) {
    {
        SideConnection side(file_);
        side.exec("delete from THand");
    }
    openModule();
    // Reading an empty table yields no value and creates nothing; the row comes from ensureHandRow
    // alone.
    EXPECT_FALSE(dm_->hand());
    ASSERT_TRUE(dm_->ensureHandRow());
    ASSERT_TRUE(dm_->ensureHandRow()); // a second showing adds nothing
    SideConnection side(file_);
    EXPECT_EQ(side.scalar("select count(*) from THand").toInt(), 1);
    const std::optional<HandRow> h = dm_->hand();
    ASSERT_TRUE(h);
    EXPECT_GT(h->PIndex, 0); // the engine's key is known at once
    const HandRow d = HandRow::Defaults();
    EXPECT_DOUBLE_EQ(h->PVoltage, d.PVoltage);
    EXPECT_DOUBLE_EQ(h->PTok, d.PTok);
    EXPECT_EQ(h->PTimeS, d.PTimeS);
    EXPECT_DOUBLE_EQ(h->PFreq, d.PFreq);
    EXPECT_EQ(dm_->HandPhaseMask(), 128);
    // The warm-up fields are not among the defaults and stay empty.
    EXPECT_TRUE(side.scalar("select PTimeSProgon is null from THand").toBool());
}

TEST_F(DataTest, ArchiveChildrenTakeTheirParentsNewKey) {
    openModule();
    ASSERT_TRUE(dm_->openArchive());
    Dataset& m = dm_->ADOMeasure();
    Dataset& p = dm_->ADOPositionCH();
    Dataset& r = dm_->ADOResult();
    // The measurement is posted before a position is appended, because children take their
    // parent's key and that key is read after the post.
    ASSERT_TRUE(m.append());
    m.setValue("PDate", "2025-03-01T10:20:30");
    m.setValue("PPointerTip", 1);
    ASSERT_TRUE(m.post());
    const std::optional<qint64> measureKey = m.key();
    ASSERT_TRUE(measureKey);
    for (int channel : {1, 3}) {
        ASSERT_TRUE(p.append());
        // The link to the measurement is already filled in by append, before any other column is
        // set.
        EXPECT_EQ(p.value("PSecIndex").toLongLong(), *measureKey);
        p.setValue("PPositionCh", channel);
        ASSERT_TRUE(p.post());
        ASSERT_TRUE(p.key());
        for (int point : {1, 2}) {
            ASSERT_TRUE(r.append());
            r.setValue("PPointNumber", point);
            ASSERT_TRUE(r.post());
            EXPECT_EQ(r.value("PSecIndex").toLongLong(), *p.key());
        }
    }
    EXPECT_EQ(p.count(), 2);
    // Two channels with two points make four results in all, but the dataset follows the current
    // position, channel 3, and shows its two.
    EXPECT_EQ(r.count(), 2); // the results of the current meter only
    SideConnection side(file_);
    // The join goes up through the parents, so a result attached to the wrong position key would
    // be missing from the count of 4.
    EXPECT_EQ(side.scalar("select count(*) from TResult r join TPositionCH p on r.PSecIndex = "
                          "p.PIndex where p.PSecIndex = ?",
                          {*measureKey})
                  .toInt(),
              4);
    EXPECT_EQ(side.scalar("select PDate from TMeasure").toString(), "2025-03-01T10:20:30");
}

TEST_F(DataTest, CancelledAppendLeavesNothing) {
    openModule();
    Dataset& test = dm_->ADOTest1();
    const int before = test.count();
    ASSERT_TRUE(test.append());
    test.setValue("PNameTable", "Черновик");
    // Cancelling drops the new row from the dataset as well as its unposted values, so the count
    // returns to what it was and the file is never touched.
    test.cancel();
    EXPECT_EQ(test.count(), before);
    EXPECT_FALSE(test.isEditing());
    SideConnection side(file_);
    EXPECT_EQ(side.scalar("select count(*) from TTest").toInt(), before);
}

TEST_F(DataTest, TypeRecordFillsTheStandRecord) {
    openModule();
    ASSERT_TRUE(selectTip("Дельта-П"));
    const std::optional<TipRecord> tip = dm_->currentTip();
    ASSERT_TRUE(tip);
    // Positions are counted from 1 in inUse, while the flags are listed from the start: true,
    // false, true puts position 1 in use and leaves position 2 out.
    const session::TStend s = session::TStend::fromTip(*tip, {true, false, true});
    EXPECT_EQ(s.TypeName, "Дельта-П");
    EXPECT_EQ(s.Instrument, 2);
    EXPECT_EQ(s.Diapason, 3);
    EXPECT_DOUBLE_EQ(s.Unom, 57.7);
    EXPECT_DOUBLE_EQ(s.Imax, 7.5);
    EXPECT_TRUE(s.inUse(1));
    EXPECT_FALSE(s.inUse(2));
    EXPECT_EQ(s.TypeIndex, tip->PIndex);
}

} // namespace
} // namespace provixm::data::test
