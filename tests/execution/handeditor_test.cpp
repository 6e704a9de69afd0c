/*
 * Checks how HandEditor keeps the manually entered row consistent. A test puts values into the
 * hand() dataset, calls the handler that the edited control would call, and reads the row again.
 * Handlers such as DBkmChange work on the row being edited, and postManualFields then writes it,
 * so stored() is read after a post. Limits and default values depend on the working mode and the
 * meter type, which is why several tests start a mode or select a type first.
 */
#include "standtest.h"

#include "core/session/rgb.h"

#include <QSignalSpy>

namespace provixm::execution::test {
namespace {

using HandEditing = StandTest;

TEST_F(HandEditing, PowerFactorAndAngleFollowEachOtherInTheRow) {
    openStand();
    HandEditor& e = stand_->Hand();
    // 0.5 typed with "*": "L" and 60°; then "C" chosen: 300°.
    hand().setValue("PLC", 0);
    // A factor below 1 needs a load character, so 0 becomes 1; the arc cosine of 0.5 is 60
    // degrees. With character 2 the same factor lies on the other side of the circle, at 360 - 60
    // = 300.
    hand().setValue("PKM", 0.5);
    e.DBkmChange();
    EXPECT_EQ(hand().value("PLC").toInt(), 1);
    EXPECT_EQ(hand().value("PAngle").toInt(), 60);
    hand().setValue("PLC", 2);
    e.DBkmChange();
    EXPECT_EQ(hand().value("PAngle").toInt(), 300);
    // An angle typed: factor and character follow; 360 changes nothing.
    hand().setValue("PAngle", 240);
    e.DBAngleChange();
    EXPECT_EQ(hand().value("PLC").toInt(), 1);
    EXPECT_DOUBLE_EQ(hand().value("PKM").toDouble(), -0.5);
    // The cosine of 360 degrees is 1, so a handler that did compute here would show it by
    // replacing -0.5.
    hand().setValue("PAngle", 360);
    e.DBAngleChange();
    EXPECT_EQ(hand().value("PLC").toInt(), 1);
    EXPECT_DOUBLE_EQ(hand().value("PKM").toDouble(), -0.5);
    // An emptied factor changes nothing either.
    hand().setValue("PKM", QVariant());
    e.DBkmChange();
    EXPECT_EQ(hand().value("PAngle").toInt(), 360);
    ASSERT_TRUE(e.postManualFields());
    EXPECT_EQ(stored("PLC").toInt(), 1);
    EXPECT_EQ(stored("PAngle").toInt(), 360);
    EXPECT_EQ(stored("PKM").toDouble(), 0); // the emptied factor is stored as 0
}

TEST_F(HandEditing, LeavingAManualFieldStoresEveryEmptyFieldAsZero) {
    // One field is emptied per round, and the single call postManualFields has to cover whichever
    // it is.
    const char* const fields[] = {"PVoltage", "PTok", "PKM",     "PPerU",  "PPerI",   "PAngle",
                                  "PFreq",    "PDop", "PDopMin", "PTimeS", "PkEnergy"};
    openStand();
    for (const char* field : fields) {
        SCOPED_TRACE(field);
        ASSERT_TRUE(hand().setValue(field, QVariant()));
        ASSERT_TRUE(stand_->Hand().postManualFields());
        EXPECT_FALSE(hand().isEditing());
        const QVariant v = stored(field);
        // The null check must stand beside the comparison: a null QVariant also converts to 0, so
        // the second line alone proves nothing.
        EXPECT_FALSE(v.isNull());
        EXPECT_EQ(v.toDouble(), 0);
    }
    // Fields that were not empty keep their values; the warm-up fields are not touched.
    ASSERT_TRUE(hand().setValue("PPerUProgon", QVariant()));
    ASSERT_TRUE(hand().setValue("PFreq", 51.5));
    ASSERT_TRUE(stand_->Hand().postManualFields());
    EXPECT_EQ(stored("PFreq").toDouble(), 51.5);
    EXPECT_TRUE(stored("PPerUProgon").isNull());
}

TEST_F(HandEditing, StartingATestStoresEmptyManualFieldsAsZero) {
    openStand();
    ASSERT_TRUE(startMode(3, QStringLiteral("Альфа-1")));
    ASSERT_TRUE(hand().setValue("PFreq", QVariant()));
    ASSERT_TRUE(hand().setValue("PDopMin", QVariant()));
    // A plain post stores the nulls as they are, so the zeros found later can come only from
    // AGoExecute.
    ASSERT_TRUE(hand().post());
    stand_->Run().AGoExecute();
    EXPECT_EQ(stored("PFreq").toDouble(), 0);
    EXPECT_FALSE(stored("PFreq").isNull());
    EXPECT_FALSE(stored("PDopMin").isNull());
    EXPECT_EQ(stored("PVoltage").toDouble(), 100); // the type's nominal voltage stays
}

TEST_F(HandEditing, EmptyWarmUpFieldsAreStoredAsZeroOnExitAndAtAModeStart) {
    const char* const fields[] = {"PPerUProgon", "PPerIProgon", "PTimeSProgon"};
    openStand();
    for (const char* field : fields) {
        SCOPED_TRACE(field);
        ASSERT_TRUE(hand().setValue(field, QVariant()));
        // The exit handler of the time field is used for all three fields; it handles the warm-up
        // group as a whole.
        ASSERT_TRUE(stand_->MainWindowLife().DBTimeMProgExit());
        const QVariant v = stored(field);
        EXPECT_FALSE(v.isNull());
        EXPECT_EQ(v.toDouble(), 0);
    }
    // The working-mode actions do the same before they read the warm-up values.
    ASSERT_TRUE(hand().setValue("PPerUProgon", QVariant()));
    // The null is posted before the mode starts, so the zero must be produced by the start and not
    // by leaving a field.
    ASSERT_TRUE(hand().post());
    ASSERT_TRUE(startMode(2, QStringLiteral("Альфа-1")));
    EXPECT_FALSE(stored("PPerUProgon").isNull());
    EXPECT_EQ(stored("PPerUProgon").toDouble(), 0);
}

TEST_F(HandEditing, CurrentColoursUseTheChosenMeterType) {
    {
        // The type with maximum current 0 is added before the stand opens, so that SelectTip can
        // find it.
        data::test::SideConnection side(file_);
        side.exec("insert into TTip (PTip, PInom, PImax, PInstrument) values ('Ноль', 5, 0, 1)");
    }
    openStand();
    HandEditor& e = stand_->Hand();
    // An empty warmup means that the warm-up cell gets no colour of its own, as for the type with
    // maximum 0.
    struct Case {
        const char* tip;
        QVariant tok, perTok, perIProg;
        session::Rgb manual;
        std::optional<session::Rgb> warmup;
    };
    // Гамма-3Р: 1 A nominal, 2 A maximum.
    const Case cases[] = {
        {"Гамма-3Р", 1.0, 300.0, 300.0, session::kLightRed, session::kLightRed},
        {"Гамма-3Р", 5.0, 300.0, 200.0, session::kRed, session::kWhite},
        {"Гамма-3Р", 1.0, QVariant(), QVariant(), session::kWhite, session::kWhite},
        {"Ноль", 1.0, 10.0, 300.0, session::kLightRed, std::nullopt},
        {"Альфа-1", 5.0, 120.0, 1500.0, session::kWhite, session::kLightRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tip);
        ASSERT_TRUE(stand_->SelectTip(QString::fromUtf8(c.tip)));
        hand().setValue("PTok", c.tok);
        hand().setValue("PPerI", c.perTok);
        hand().setValue("PPerIProgon", c.perIProg);
        EXPECT_EQ(e.currentColour(), c.manual);
        EXPECT_EQ(e.warmupCurrentColour(), c.warmup);
    }
}

TEST_F(HandEditing, ExternalSynchronisationLocksTheFrequencyAt50) {
    openStand();
    HandEditor& e = stand_->Hand();
    hand().setValue("PFreq", 55.0);
    e.DBFregOutClick(true);
    EXPECT_EQ(hand().value("PFreq").toDouble(), 50);
    EXPECT_FALSE(e.DBFreg.Enabled());
    // Unticking unlocks the field but does not bring back the 55 typed before; the 50 stays until
    // someone changes it.
    e.DBFregOutClick(false);
    EXPECT_TRUE(e.DBFreg.Enabled());
    EXPECT_EQ(hand().value("PFreq").toDouble(), 50);
    // Unticking never touches the frequency.
    hand().setValue("PFreq", 48.0);
    e.DBFregOutClick(false);
    EXPECT_EQ(hand().value("PFreq").toDouble(), 48);
    ASSERT_TRUE(e.postManualFields());
    EXPECT_EQ(stored("PFregIn").toInt(), 0);
}

TEST_F(HandEditing, ManualCountingLimitsTheMeasuringTime) {
    openStand();
    HandEditor& e = stand_->Hand();
    // The spy is connected before the first click, so it would also count a signal sent outside
    // manual mode.
    QSignalSpy limits(&e, &HandEditor::timeSMaximumChanged);
    // Outside manual mode the choice leaves the limit and the time alone.
    ASSERT_TRUE(startMode(2, QStringLiteral("Альфа-1")));
    hand().setValue("PTimeS", 1500);
    e.RGOutTelemClick(2);
    EXPECT_EQ(e.measuringTimeMaximum(), 1800);
    EXPECT_EQ(hand().value("PTimeS").toInt(), 1500);

    ASSERT_TRUE(startMode(3, QStringLiteral("Альфа-1")));
    hand().setValue("PTimeS", 1500);
    // In mode 3 the choice 2 lowers the limit to 1000 and cuts the entered 1500 to fit.
    e.RGOutTelemClick(2);
    EXPECT_EQ(e.measuringTimeMaximum(), 1000);
    EXPECT_EQ(hand().value("PTimeS").toInt(), 1000);
    // Raising the limit again must not restore the 1500: the cut value is now the row's value.
    e.RGOutTelemClick(1);
    EXPECT_EQ(e.measuringTimeMaximum(), 1800);
    EXPECT_EQ(hand().value("PTimeS").toInt(), 1000);
    // Two signals in all: the click in mode 2 sent none. The count is asserted because the lines
    // below index both entries.
    ASSERT_EQ(limits.count(), 2);
    EXPECT_EQ(limits[0][0].toInt(), 1000);
    EXPECT_EQ(limits[1][0].toInt(), 1800);
}

TEST_F(HandEditing, TheLowestCurrentPercentageRaisesTheStoredValue) {
    openStand();
    ASSERT_TRUE(startMode(3, QStringLiteral("Альфа-1")));
    hand().setValue("PPerI", 0.5);
    // The 0.5 is posted first, so the stored value starts at a known level below the coming
    // minimum.
    ASSERT_TRUE(hand().post());
    struct Case {
        int regime;
        double minimum, stored;
    };
    // Meter error allows 0.5 %; the power regime raises it to 1 %, and it stays raised.
    const Case cases[] = {{1, 0, 0.5}, {0, 1, 1}, {1, 0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.regime);
        ASSERT_TRUE(stand_->Modes().SelectRegime(session::RegimeFromNumber(c.regime)));
        EXPECT_EQ(stand_->Window().DBPerTokMinimum, c.minimum);
        EXPECT_EQ(stored("PPerI").toDouble(), c.stored);
    }
}

} // namespace
} // namespace provixm::execution::test
