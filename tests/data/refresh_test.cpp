/*
 * Changes the database file through a second connection and checks what TDM::Refresh makes of it.
 * A refresh reopens the datasets that were open and tries to return to the chosen program and
 * meter type, reporting separately whether it ran and whether each was found. Passing true, for an
 * active working mode, makes it do nothing.
 */
#include "datafixture.h"

#include <QSignalSpy>

namespace provixm::data::test {
namespace {

// Lists type names in dataset order, so a comparison also checks sorting. Rows are read by index,
// without moving the current row.
QStringList tipNames(const Dataset& tip) {
    QStringList names;
    for (int r = 0; r < tip.count(); ++r)
        names << tip.value(r, "PTip").toString();
    return names;
}

TEST_F(DataTest, RefreshSeesAProgramDeletedAndATypeAddedElsewhere) {
    openModule();
    ASSERT_TRUE(dm_->ADOTest1().locate("PNameTable", "Регулировка"));
    // The key is taken now because currentTestKey() has no value once the program is gone.
    const qint64 gone = *dm_->currentTestKey();
    ASSERT_TRUE(selectTip("Гамма-3Р"));
    SideConnection side(file_);
    // Points are deleted before their program, so none is left referring to a missing parent.
    side.exec("delete from TTestPoint where PSecIndex = ?", {gone});
    side.exec("delete from TTest where PIndex = ?", {gone});
    side.exec("insert into TTip (PTip, PInstrument, PUnom) values ('Бета-4', 1, 57.7)");

    // Until the refresh the datasets show the file as it was when they were opened.
    EXPECT_EQ(dm_->currentTestName(), "Регулировка");
    EXPECT_FALSE(tipNames(dm_->ADOTipStend1()).contains("Бета-4"));

    // The spy must exist before the refresh to catch its signal; the signal's argument is false
    // here, as testFound is.
    QSignalSpy refreshed(dm_.get(), &TDM::Refreshed);
    const TDM::RefreshResult r = dm_->Refresh(false);
    EXPECT_TRUE(r.done);
    EXPECT_FALSE(r.testFound);
    EXPECT_TRUE(r.tipFound);
    ASSERT_EQ(refreshed.count(), 1);
    EXPECT_FALSE(refreshed[0][0].toBool());
    // The program is gone and nothing is chosen; the new type is in its sorted place and the
    // chosen type is current again.
    EXPECT_EQ(dm_->ADOTest1().currentRow(), -1);
    EXPECT_FALSE(dm_->currentTestKey());
    EXPECT_EQ(dm_->currentTestName(), "");
    EXPECT_FALSE(dm_->ADOTest1().locate("PIndex", gone));
    EXPECT_EQ(tipNames(dm_->ADOTipStend1()),
              QStringList({"Альфа-1", "Бета-3", "Бета-4", "Гамма-3Р", "Дельта-П"}));
    ASSERT_TRUE(dm_->currentTip());
    EXPECT_EQ(dm_->currentTip()->PTip, "Гамма-3Р");
    EXPECT_TRUE(ui_.errors.isEmpty());
}

TEST_F(DataTest, RefreshReportsAGoneTypeAndReopensExactlyTheOpenDatasets) {
    openModule();
    ASSERT_TRUE(dm_->ADOTest1().locate("PNameTable", "Короткая"));
    // This load opens the working copy, so the refresh must reopen it with its three rows. The
    // archive datasets were never opened and must stay closed.
    ASSERT_TRUE(dm_->LoadTestPoints(false, false));
    ASSERT_TRUE(selectTip("Альфа-1"));
    {
        SideConnection side(file_);
        side.exec("delete from TTip where PTip = 'Альфа-1'");
    }
    const TDM::RefreshResult r = dm_->Refresh(false);
    EXPECT_TRUE(r.done);
    EXPECT_TRUE(r.testFound);
    EXPECT_FALSE(r.tipFound);
    EXPECT_FALSE(dm_->currentTip());
    EXPECT_EQ(dm_->currentTestName(), "Короткая");
    EXPECT_TRUE(dm_->ADOTestBuf().isOpen());
    EXPECT_EQ(dm_->ADOTestBuf().count(), 3);
    EXPECT_FALSE(dm_->ADOMeasure().isOpen());
    EXPECT_FALSE(dm_->ADOResult().isOpen());
    EXPECT_TRUE(dm_->ADOHand().isOpen());
    EXPECT_TRUE(dm_->ADOProtocolSetup().isOpen());
}

TEST_F(DataTest, RefreshDuringAWorkingModeDoesNothing) {
    openModule();
    {
        SideConnection side(file_);
        side.exec("delete from TTest");
    }
    // The count is taken from memory after the deletion, so it still includes the deleted
    // programs. The first call must leave it alone and the second must bring it to 0.
    const int before = dm_->ADOTest1().count();
    // A working mode is active.
    EXPECT_FALSE(dm_->Refresh(true).done);
    EXPECT_EQ(dm_->ADOTest1().count(), before);
    EXPECT_TRUE(dm_->Refresh(false).done);
    EXPECT_EQ(dm_->ADOTest1().count(), 0);
}

TEST_F(DataTest, RefreshKeepsAPendingManualEdit) {
    openModule();
    // The value is unposted when the refresh reopens the datasets; it would be lost if the row
    // were simply read again from the file.
    ASSERT_TRUE(dm_->ADOHand().setValue("PVoltage", 57.7));
    EXPECT_TRUE(dm_->Refresh(false).done);
    ASSERT_TRUE(dm_->hand());
    EXPECT_DOUBLE_EQ(dm_->hand()->PVoltage, 57.7);
}

} // namespace
} // namespace provixm::data::test
