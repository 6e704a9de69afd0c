/*
 * Starts the data module on missing, damaged and sound files and looks at what is open afterwards
 * and what the operator was told. A failed start must end with one error box, carrying the
 * database engine's own message, and with the datasets and connection closed. After a good start
 * the tests follow the signal that picks a page when the current type row changes.
 */
#include "datafixture.h"

#include <QFile>
#include <QSignalSpy>

namespace provixm::data::test {
namespace {

TEST(Startup, MissingFileIsLostDataAndIsNotCreated) {
    QTemporaryDir dir;
    const QString file = dir.filePath("ProvixMDB.sqlite");
    // The module is given a reference to the operator, so the operator is declared first and
    // outlives it.
    testsupport::ScriptedOperator ui;
    TDM dm(ui);
    EXPECT_FALSE(dm.DataModuleCreate(file));
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_EQ(ui.boxes[0].text, "You have lost data due to unable to open database file");
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_FALSE(dm.ADOTipStend1().isOpen());
}

TEST_F(DataTest, MissingStartupTableIsLostDataWithTheEnginesMessage) {
    {
        SideConnection side(file_);
        side.exec("drop table THand");
    }
    TDM dm(ui_);
    EXPECT_FALSE(dm.DataModuleCreate(file_));
    ASSERT_EQ(ui_.errors.size(), 1);
    EXPECT_EQ(ui_.boxes[0].text, "You have lost data due to no such table: THand");
    // Nothing stays half open.
    EXPECT_FALSE(dm.ADOTipStend1().isOpen());
    EXPECT_FALSE(dm.ADOTest1().isOpen());
    EXPECT_FALSE(dm.database().isOpen());
}

TEST_F(DataTest, StartupOpensTheFourDatasetsTypesSortedByName) {
    {
        SideConnection side(file_);
        // Inserted last but expected first in the list below, which separates sorting by name from
        // the order of the keys.
        side.exec("insert into TTip (PTip, PInstrument) values ('Аа-0', 1)");
    }
    openModule();
    EXPECT_TRUE(dm_->ADOTipStend1().isOpen());
    EXPECT_TRUE(dm_->ADOTest1().isOpen());
    EXPECT_TRUE(dm_->ADOHand().isOpen());
    EXPECT_TRUE(dm_->ADOProtocolSetup().isOpen());
    // The point buffer and the archive are not part of the start; they stay closed until
    // LoadTestPoints and openArchive are called.
    EXPECT_FALSE(dm_->ADOTestBuf().isOpen());
    EXPECT_FALSE(dm_->ADOMeasure().isOpen());
    const Dataset& tip = dm_->ADOTipStend1();
    QStringList names;
    for (int r = 0; r < tip.count(); ++r)
        names << tip.value(r, "PTip").toString();
    EXPECT_EQ(names, QStringList({"Аа-0", "Альфа-1", "Бета-3", "Гамма-3Р", "Дельта-П"}));
    EXPECT_EQ(tip.currentRow(), 0);
    ASSERT_TRUE(dm_->protocol());
    EXPECT_EQ(dm_->protocol()->NumProtocol, 1);
}

TEST_F(DataTest, TypeRowChangeSwitchesThePageForMetersAndConvertersOnly) {
    {
        SideConnection side(file_);
        // The codes 0 and 3 are neither a meter (1) nor a converter (2), so selecting these rows
        // must leave the shown page alone.
        side.exec("insert into TTip (PTip, PInstrument) values ('Я-0', 0)");
        side.exec("insert into TTip (PTip, PInstrument) values ('Я-3', 3)");
    }
    openModule();
    QSignalSpy spy(dm_.get(), &TDM::TipPageChanged);
    const struct {
        // The order matters, since a change of row is what triggers the signal. The module starts
        // on the first row, Альфа-1, so the first case has to pick another one. A converter gives
        // page 1 and a meter page 0.
        const char* tip;
        int page; // -1: no switch
    } cases[] = {{"Дельта-П", 1}, {"Альфа-1", 0}, {"Я-0", -1}, {"Дельта-П", 1}, {"Я-3", -1}};
    for (const auto& c : cases) {
        // Cleared before each selection, so the count covers that one change of row.
        spy.clear();
        ASSERT_TRUE(selectTip(QString::fromUtf8(c.tip)));
        if (c.page < 0) {
            EXPECT_EQ(spy.count(), 0) << c.tip;
        } else {
            ASSERT_EQ(spy.count(), 1) << c.tip;
            EXPECT_EQ(spy[0][0].toInt(), c.page) << c.tip;
        }
    }
}

} // namespace
} // namespace provixm::data::test
