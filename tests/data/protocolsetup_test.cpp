// The protocol data dialog's row: edits posted on OK only when made, over-long text refused, and
// a row created when the table has none.

#include "core/data/protocolsetup.h"
#include "datafixture.h"

namespace provixm::data::test {
namespace {

TEST_F(DataTest, ProtocolEditsReachTheFileOnlyWhenPosted) {
    openModule();
    ProtocolSetup setup(dm_->ADOProtocolSetup());
    EXPECT_TRUE(setup.AutoInc());
    EXPECT_EQ(setup.numProtocolText(), "1");
    EXPECT_EQ(setup.text("PrPoveritel"), "Лаборатория поверки");

    ASSERT_TRUE(setup.setText("PovProizvel", "Иванов И. И."));
    ASSERT_TRUE(setup.setNumProtocol("125"));
    ASSERT_TRUE(setup.setAutoInc(false));
    EXPECT_TRUE(setup.edited());
    SideConnection side(file_);
    EXPECT_EQ(side.scalar("select PovProizvel from TProtocol").toString(), "Поверитель");

    ASSERT_TRUE(setup.Post());
    EXPECT_FALSE(setup.edited());
    EXPECT_EQ(side.scalar("select PovProizvel from TProtocol").toString(), "Иванов И. И.");
    EXPECT_EQ(side.scalar("select NumProtocol from TProtocol").toInt(), 125);
    EXPECT_EQ(side.scalar("select AutoInc from TProtocol").toInt(), 0);
    EXPECT_EQ(side.scalar("select count(*) from TProtocol").toInt(), 1);
    const std::optional<ProtocolRow> row = dm_->protocol();
    ASSERT_TRUE(row);
    EXPECT_EQ(row->NumProtocol, 125);
    EXPECT_FALSE(row->AutoInc);
}

TEST_F(DataTest, ProtocolOkWithoutEditsWritesNothing) {
    openModule();
    SideConnection side(file_);
    side.exec("update TProtocol set SvidTo = 'changed elsewhere'");
    ProtocolSetup setup(dm_->ADOProtocolSetup());
    ASSERT_TRUE(setup.Post());
    // The row in memory was not posted over the other connection's change.
    EXPECT_EQ(side.scalar("select SvidTo from TProtocol").toString(), "changed elsewhere");
}

TEST_F(DataTest, ProtocolEditorRefusesWhatTheColumnsCannotHold) {
    openModule();
    ProtocolSetup setup(dm_->ADOProtocolSetup());
    const QString fifty(ProtocolSetup::MaxTextLength, QChar(u'Щ'));
    EXPECT_TRUE(setup.setText("SvidOPoverke", fifty));
    EXPECT_FALSE(setup.setText("SvidOPoverke", fifty + "Щ"));
    EXPECT_EQ(setup.text("SvidOPoverke"), fifty);
    EXPECT_FALSE(setup.setText("PIndex", "7")); // not a text column of the dialog
    EXPECT_FALSE(setup.setNumProtocol("12a"));
    EXPECT_EQ(setup.NumProtocol(), 1);
    EXPECT_TRUE(setup.setNumProtocol("")); // an emptied number editor stands for 0
    EXPECT_EQ(setup.NumProtocol(), 0);
}

TEST_F(DataTest, ProtocolRowIsCreatedWhenTheTableHasNone) {
    {
        SideConnection side(file_);
        side.exec("delete from TProtocol");
    }
    openModule();
    EXPECT_FALSE(dm_->protocol());
    {
        // OK on the empty table gives the reports a row even without an edit.
        ProtocolSetup setup(dm_->ADOProtocolSetup());
        EXPECT_EQ(setup.text("PrPoveritel"), "");
        ASSERT_TRUE(setup.Post());
        ASSERT_TRUE(setup.Post()); // a second OK adds nothing
    }
    SideConnection side(file_);
    EXPECT_EQ(side.scalar("select count(*) from TProtocol").toInt(), 1);
    const std::optional<ProtocolRow> row = dm_->protocol();
    ASSERT_TRUE(row);
    EXPECT_GT(row->PIndex, 0);
    EXPECT_FALSE(row->AutoInc);
    EXPECT_EQ(row->NumProtocol, 1);

    side.exec("delete from TProtocol");
    openModule();
    ProtocolSetup edited(dm_->ADOProtocolSetup());
    ASSERT_TRUE(edited.setText("NumUstanovki", "УП-3"));
    ASSERT_TRUE(edited.Post());
    EXPECT_EQ(side.scalar("select count(*) from TProtocol").toInt(), 1);
    EXPECT_EQ(side.scalar("select NumUstanovki from TProtocol").toString(), "УП-3");
    EXPECT_EQ(side.scalar("select NumProtocol from TProtocol").toInt(), 1);
}

} // namespace
} // namespace provixm::data::test
