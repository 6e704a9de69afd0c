// The settings accessor's read rules and the load and save of every group, on an INI file in a
// temporary folder, and the program's own store kept out of the user's profile.
#include "core/data/chartsettings.h"
#include "core/data/laboratorysettings.h"
#include "core/data/measuresettings.h"
#include "core/data/settingkeys.h"
#include "core/data/settingsaccessor.h"
#include "core/data/standsettings.h"
#include "core/reports/reportsettings.h"

#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace provixm::data;
namespace keys = provixm::data::settingkeys;

namespace {

// Store and Raw go through plain QSettings rather than the accessor under test, so a mistake
// shared by its reading and writing cannot hide. They meet the accessor in one INI file, in a
// folder made anew for each test.
class SettingsTest : public ::testing::Test {
protected:
    QString File() const { return dir.filePath(QStringLiteral("settings.ini")); }
    // What another program (or a hand edit) left in the store.
    void Store(const QString& key, const QString& text) {
        // The local object writes its changes to the file when it is destroyed at the end of the
        // function, so an accessor built afterwards finds the value.
        QSettings raw(File(), QSettings::IniFormat);
        raw.setValue(key, text);
    }
    QString Raw(const QString& key) const {
        const QSettings raw(File(), QSettings::IniFormat);
        return raw.value(key).toString();
    }

    QTemporaryDir dir;
};

} // namespace

TEST_F(SettingsTest, IntegerAndBooleanReadRules) {
    // Text counts as a number only if all of it is a decimal integer that fits an int. "1.5",
    // "0x10" and the empty text therefore give the default 7, and 99999999999 does too instead of
    // being cut to 32 bits. As a boolean, a readable number is true unless it is 0, so -3 is true.
    const struct {
        const char* stored; // nullptr: no value
        int defaultValue;
        int integer;
        bool boolean; // read with the default 0 / false
    } cases[] = {
        {nullptr, 7, 7, false}, {"12", 7, 12, true},   {"-3", 7, -3, true},
        {"0", 7, 0, false},     {"abc", 7, 7, false},  {"1.5", 7, 7, false},
        {"", 7, 7, false},      {"0x10", 7, 7, false}, {"99999999999", 7, 7, false},
    };
    for (const auto& c : cases) {
        // A separate folder for each case keeps a value stored by one case from being read by the
        // next, above all in cases where nothing is stored.
        QTemporaryDir local;
        const QString file = local.filePath(QStringLiteral("s.ini"));
        if (c.stored) {
            QSettings raw(file, QSettings::IniFormat);
            raw.setValue(QStringLiteral("confStend/CountSec"), QString::fromUtf8(c.stored));
        }
        const SettingsAccessor settings(file);
        EXPECT_EQ(settings.ReadInteger(keys::confStend, keys::CountSec, c.defaultValue), c.integer)
            << (c.stored ? c.stored : "<missing>");
        EXPECT_EQ(settings.ReadBool(keys::confStend, keys::CountSec, false), c.boolean)
            << (c.stored ? c.stored : "<missing>");
    }
    // A boolean without a readable number keeps the caller's default.
    Store(QStringLiteral("confStend/TipCH"), QStringLiteral("yes"));
    const SettingsAccessor settings(File());
    // The default is true here on purpose: with false, text that was ignored and text that was
    // read as false would look the same.
    EXPECT_TRUE(settings.ReadBool(keys::confStend, keys::TipCH, true));
}

TEST_F(SettingsTest, ValuesAreWrittenAsStrings) {
    {
        SettingsAccessor settings(File());
        settings.WriteInteger(keys::confMeasure, keys::Regim, 3);
        settings.WriteBool(keys::confGraf, keys::Dopusk, true);
        settings.WriteBool(keys::confGraf, keys::ch2, false);
        settings.WriteString(keys::confStend, keys::ComNo, QStringLiteral("/dev/ttyUSB0"));
        // Sync forces the values out and reports whether that worked. A failed write thus stops
        // the test here instead of showing up as wrong text below.
        ASSERT_TRUE(settings.Sync());
    }
    // Numbers are stored as plain decimal text and booleans as 1 or 0, never as the words true and
    // false, which ReadBool would treat as unreadable.
    EXPECT_EQ(Raw(QStringLiteral("confMeasure/Regim")), "3");
    EXPECT_EQ(Raw(QStringLiteral("confGraf/Dopusk")), "1");
    EXPECT_EQ(Raw(QStringLiteral("confGraf/ch2")), "0");
    EXPECT_EQ(Raw(QStringLiteral("confStend/ComNo")), "/dev/ttyUSB0");
}

TEST_F(SettingsTest, FreshProfileGivesTheDefaults) {
    const SettingsAccessor settings(File());
    // The second argument is the port to use when none is stored. Here it is returned; in the
    // round trip below the stored COM3 wins over it.
    const StandSettings stand = StandSettings::Load(settings, QStringLiteral("COM1"));
    EXPECT_EQ(stand.tipf, 0);
    EXPECT_EQ(stand.test, 0);
    EXPECT_EQ(stand.ch, (std::array<bool, 3>{false, false, false}));
    EXPECT_FALSE(stand.TipCH);
    EXPECT_EQ(stand.CountSec, 1);
    EXPECT_EQ(stand.ComNo, "COM1"); // the first port listed
    const MeasureSettings measure = MeasureSettings::Load(settings);
    EXPECT_EQ(measure.Regim, 0);
    EXPECT_EQ(measure.OutTelem, 0);
    const ChartSettings chart = ChartSettings::Load(settings);
    EXPECT_EQ(chart.ch, (std::array<bool, 3>{false, false, false}));
    EXPECT_EQ(chart.Data, 0);
    EXPECT_FALSE(chart.Dopusk);
}

TEST_F(SettingsTest, EveryGroupRoundTrips) {
    {
        SettingsAccessor settings(File());
        StandSettings stand;
        stand.ch = {true, false, true};
        stand.TipCH = true;
        stand.CountSec = 12;
        stand.SaveOnClose(settings);
        // Type, test and port are written by functions of their own and not through the stand
        // object, whose copies of these fields stay at their defaults. Reading back 4, 2 and COM3
        // shows that both ways of saving work side by side.
        StandSettings::WriteTipf(settings, 4);
        StandSettings::WriteTest(settings, 2);
        StandSettings::WriteComNo(settings, QStringLiteral("COM3"));
        MeasureSettings measure{4, 1, 2, 1, 1};
        // The regime is handed over separately as an optional, so that a caller with no regime
        // checked can say so; RegimeIsKeptWhenNoneIsChecked covers that case.
        measure.Save(settings, 4);
        ChartSettings chart{{false, true, true}, 2, true};
        chart.Save(settings);
        provixm::reports::ReportSettings(settings).save(QStringLiteral("protocol.html"),
                                                        {true, false, true});
    }
    // A new accessor is built once the writing one is gone, so the values below have made the trip
    // through the store and are not left over in the objects that saved them.
    SettingsAccessor settings(File());
    const StandSettings stand = StandSettings::Load(settings, QStringLiteral("COM1"));
    EXPECT_EQ(stand.tipf, 4);
    EXPECT_EQ(stand.test, 2);
    EXPECT_EQ(stand.ch, (std::array<bool, 3>{true, false, true}));
    EXPECT_TRUE(stand.TipCH);
    EXPECT_EQ(stand.CountSec, 12);
    EXPECT_EQ(stand.ComNo, "COM3");
    const MeasureSettings measure = MeasureSettings::Load(settings);
    EXPECT_EQ(measure.Regim, 4);
    EXPECT_EQ(measure.TimePower, 1);
    EXPECT_EQ(measure.OutTelem, 2);
    EXPECT_EQ(measure.TimePreobr, 1);
    EXPECT_EQ(measure.Kalib, 1);
    const ChartSettings chart = ChartSettings::Load(settings);
    EXPECT_EQ(chart.ch, (std::array<bool, 3>{false, true, true}));
    EXPECT_EQ(chart.Data, 2);
    EXPECT_TRUE(chart.Dopusk);
    const provixm::reports::ReportSettings report(settings);
    EXPECT_EQ(report.reportName(), "protocol.html");
    // Channels are counted from 1 here, while the saved array starts at 0: {true, false, true}
    // makes channel 1 checked and channel 2 not.
    EXPECT_TRUE(report.channelChecked(1));
    EXPECT_FALSE(report.channelChecked(2));
    // The channel boxes of the chart and of the panel are separate values of the same name.
    EXPECT_EQ(Raw(QStringLiteral("confStend/ch2")), "0");
    EXPECT_EQ(Raw(QStringLiteral("confGraf/ch2")), "1");
}

TEST_F(SettingsTest, RegimeIsKeptWhenNoneIsChecked) {
    Store(QStringLiteral("confMeasure/Regim"), QStringLiteral("2"));
    SettingsAccessor settings(File());
    // With nullopt the stored 2 has to survive; the regime in the default-made object must not
    // replace it.
    MeasureSettings{}.Save(settings, std::nullopt);
    EXPECT_EQ(MeasureSettings::Load(settings).Regim, 2);
}

TEST_F(SettingsTest, ReportChannelBoxReadRules) {
    Store(QStringLiteral("report/CBname1"), QStringLiteral("0"));
    Store(QStringLiteral("report/CBname2"), QStringLiteral("x"));
    SettingsAccessor settings(File());
    // Report channels start out checked, unlike those of the panel and the chart, which start
    // unchecked. Missing or unreadable text therefore puts a channel into the report, and a stored
    // 0 takes it out.
    const provixm::reports::ReportSettings report(settings);
    EXPECT_FALSE(report.channelChecked(1)); // stored "0"
    EXPECT_TRUE(report.channelChecked(2));  // not a number: the default, checked
    EXPECT_TRUE(report.channelChecked(3));  // missing: checked
}

TEST_F(SettingsTest, LaboratoryDefaultsRoundTripAndUnreadableValues) {
    {
        const SettingsAccessor fresh(File());
        const LaboratorySettings l = LaboratorySettings::Load(fresh);
        // Exact comparison is intended: with nothing stored, the defaults are returned without any
        // conversion to text and back.
        EXPECT_EQ(l.Uncertainty.ReferenceClass, 0.05);
        EXPECT_EQ(l.Uncertainty.DisplayStep, 0.001);
        EXPECT_EQ(l.Uncertainty.SingleValueRepeatability, 0.01);
        EXPECT_EQ(l.Uncertainty.VoltageDeviation, 0);
        EXPECT_EQ(l.Rule, DecisionRule::Simple);
    }
    {
        SettingsAccessor s(File());
        LaboratorySettings l;
        l.Uncertainty.ReferenceClass = 0.2;
        l.Uncertainty.VoltageDeviation = 0.5;
        l.Rule = DecisionRule::GuardBand;
        l.Save(s);
        ASSERT_TRUE(s.Sync());
    }
    EXPECT_EQ(Raw("laboratory/ReferenceClass"), "0.2");
    // The rule is stored as its Russian wording, not as a number. Changing that wording would make
    // files already saved hold an unknown rule, which reads as Simple.
    EXPECT_EQ(Raw("laboratory/DecisionRule"), "с защитной полосой");
    {
        const LaboratorySettings l = LaboratorySettings::Load(SettingsAccessor(File()));
        EXPECT_EQ(l.Uncertainty.ReferenceClass, 0.2);
        EXPECT_EQ(l.Uncertainty.VoltageDeviation, 0.5);
        EXPECT_EQ(l.Rule, DecisionRule::GuardBand);
    }
    // A decimal comma, a negative number or an unknown rule read as the defaults.
    Store("laboratory/ReferenceClass", "0,2");
    Store("laboratory/DisplayStep", "-0.01");
    Store("laboratory/DecisionRule", "строгое");
    const LaboratorySettings l = LaboratorySettings::Load(SettingsAccessor(File()));
    EXPECT_EQ(l.Uncertainty.ReferenceClass, 0.05);
    EXPECT_EQ(l.Uncertainty.DisplayStep, 0.001);
    EXPECT_EQ(l.Rule, DecisionRule::Simple);
}

TEST(UserSettings, KeptInTheProgramsOwnStore) {
    // The test mode keeps the user's real profile out of reach.
    QStandardPaths::setTestModeEnabled(true);
    // Built after the test mode is switched on, because without a path the accessor chooses its
    // location itself. The mode holds for the whole process and is not switched off again. Nothing
    // is written here; the location is merely read.
    SettingsAccessor settings;
    EXPECT_TRUE(settings.Location().contains(QStringLiteral("ProvixM v2.0")))
        << settings.Location().toStdString();
}
