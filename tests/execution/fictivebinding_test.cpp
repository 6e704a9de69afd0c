/*
 * Checks that the PFictive field of THand and the boxes DBFictive and DBFictiveA stay one shared
 * value. The tests change it from the database, a box, a stand mode or a working mode, then look
 * at both boxes and at the stored field. Some also look at the loaded hand record, which must not
 * lag behind the database.
 */
#include "standtest.h"

namespace provixm::execution::test {
namespace {

using FictiveLoad = StandTest;

TEST_F(FictiveLoad, BothBoxesShowTheStoredField) {
    {
        // The value is written before the stand opens, so the boxes can have it only from loading;
        // the inner block ends this second connection first.
        data::test::SideConnection side(file_);
        side.exec("update THand set PFictive = 1");
    }
    openStand();
    EXPECT_TRUE(session().DBFictive.Checked());
    EXPECT_TRUE(session().DBFictiveA.Checked());
    // The operator unticks the manual panel's box: the field and the other box follow.
    session().DBFictive.SetChecked(false);
    EXPECT_FALSE(session().DBFictiveA.Checked());
    // The click posts the row at once and leaves no edit pending.
    EXPECT_FALSE(hand().isEditing());
    EXPECT_EQ(stored("PFictive").toInt(), 0);
    session().DBFictiveA.SetChecked(true);
    EXPECT_TRUE(session().DBFictive.Checked());
    EXPECT_EQ(stored("PFictive").toInt(), 1);
    EXPECT_TRUE(stand_->Data().hand()->PFictive);
}

TEST_F(FictiveLoad, AStandModeWithoutFictiveLoadClearsTheField) {
    struct Case {
        char modeByte;
        bool kept;
    };
    const Case cases[] = {
        {'6', true},  // active three-wire
        {'3', true},  // new reactive three-wire
        {'7', false}, // active four-wire
        {'5', false}, // reactive four-wire
        {'4', false}, // reactive three-wire
    };
    openStand();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modeByte);
        // Each round returns to '6', which keeps the tick, because an earlier row may have cleared
        // it.
        session().ShowStandMode('6');
        session().DBFictive.SetChecked(true);
        // Without a proven 1 here, the rows that expect the field to be cleared would pass even if
        // the mode change did nothing.
        ASSERT_EQ(stored("PFictive").toInt(), 1);
        session().ShowStandMode(c.modeByte);
        EXPECT_EQ(session().DBFictive.Checked(), c.kept);
        EXPECT_EQ(session().DBFictiveA.Checked(), c.kept);
        EXPECT_EQ(stored("PFictive").toInt(), int(c.kept));
        EXPECT_EQ(stand_->Data().hand()->PFictive, c.kept);
    }
}

TEST_F(FictiveLoad, AutomaticVerificationUnticksTheSharedField) {
    openStand();
    session().ShowStandMode('6');
    session().DBFictive.SetChecked(true);
    // Mode 1 is started first to show that the tick survives it, so the clearing below belongs to
    // mode 2 and not to mode starts in general.
    ASSERT_TRUE(startMode(1, QStringLiteral("Альфа-1")));
    EXPECT_TRUE(session().DBFictiveA.Checked());
    EXPECT_EQ(stored("PFictive").toInt(), 1);
    ASSERT_TRUE(startMode(2, QStringLiteral("Альфа-1")));
    EXPECT_FALSE(session().DBFictiveA.Checked());
    EXPECT_FALSE(session().DBFictive.Checked());
    EXPECT_EQ(stored("PFictive").toInt(), 0);
}

} // namespace
} // namespace provixm::execution::test
