/*
 * Checks how the points and results of a meter test become the datasets that protocols are
 * rendered from. A test fills a ReportInput through Input, writes values or pulse states into its
 * results, and reads the output of BuildReportData through Built. An automatic run gives
 * "Параметры" and "Результаты" for the places, and "Групповой" and "Номера" for the group
 * protocol; the two sides judge some values differently, so several tests compare them on the same
 * input. A manual run fills its own datasets from the channel lists instead. The text and rounding
 * helpers are tested directly.
 */
#include "core/reports/reportbuilder.h"
#include "core/reports/reporttexts.h"
#include "finishedtest.h"

#include <gtest/gtest.h>

using provixm::data::PointKind;

using namespace provixm;
using namespace provixm::reports;
using sample::ErrorPoint;
using sample::ExtraPoint;
using sample::Measure;
using sample::PulseState;

namespace {

data::TipRecord Tip() {
    data::TipRecord t;
    t.PIndex = 4;
    t.PTip = "ЭСТ-3М";
    t.PIdentificator = "ЭСТ-3М.02";
    t.PMaker = "Завод измерительных приборов «Север»"; // longer than 20
    t.PClassT = 1;
    t.PUnom = 220;
    t.PInom = 5;
    t.PReductRate = 1600;
    // This code, the phase and the energy are numbers that the report turns into words: 1, 3 and 1
    // read "имп/кВт*час", "3ф.4п" and "Активная".
    t.PIdentReductRate = 1;
    t.PPhase = 3;
    t.PEnergy = 1;
    t.PImax = 60;
    t.PDiapason = 0;
    return t;
}

// An automatic test on all three places with every box checked and numbered.
ReportInput Input(const QVector<data::TestPoint>& points) {
    ReportInput in;
    in.WorkingMode = provixm::session::WorkingMode::AutoVerification;
    in.Date = QDateTime(QDate(2024, 5, 6), QTime(9, 15, 30));
    in.Tip = Tip();
    in.TestKey = 7;
    in.Points = points;
    // Results are indexed by point number, which starts at 1 for ordinary points, so three points
    // need indexes up to 3. Slot 0 is used by the warm-up point where a test has one.
    in.Results.Resize(int(points.size()) + 1);
    in.ChannelInUse = {true, true, true};
    in.Selection.Checked = {true, true, true};
    in.Selection.Numbers = {"A-1", "B-2", "C-3"};
    return in;
}

// Owns the built data and shortens access to it. The reference from operator[] points into data,
// so it must not be used after the Built is gone.
struct Built {
    ReportData data;
    const ReportDataset& operator[](const char* name) const {
        const ReportDataset* d = data.find(QString::fromUtf8(name));
        EXPECT_NE(d, nullptr) << name;
        return *d;
    }
    // The "Параметры" row of a place, -1 when it has none.
    int ParameterRow(int place) const {
        // Places that are not listed have no row, so the row index can differ from the place
        // number and the row is searched by PPositionCH.
        const ReportDataset& p = (*this)["Параметры"];
        for (int r = 0; r < p.rowCount(); ++r)
            if (p.value(r, "PPositionCH").toInt() == place)
                return r;
        return -1;
    }
    QVariant Parameter(int place, const char* field) const {
        return (*this)["Параметры"].value(ParameterRow(place), field);
    }
    // "Номера" is a single row whose field names end in the place number, whereas "Групповой" has
    // a row for each listed point and place-numbered columns.
    QVariant Numbers(const char* field) const { return (*this)["Номера"].value(0, field); }
    QVariant Group(int row, const char* field) const {
        return (*this)["Групповой"].value(row, field);
    }
};

Built Build(const ReportInput& in) {
    // BuildReportData fills the object it is given, so a new one for each call keeps rows of an
    // earlier build out of the result.
    Built b;
    ReportBuilder::BuildReportData(in, b.data);
    return b;
}

} // namespace

TEST(ReportBuilder, TipRowFromTheMeterType) {
    ReportInput in = Input({ErrorPoint(1)});
    const Built b = Build(in);
    const ReportDataset& tip = b["Тип"];
    ASSERT_EQ(tip.rowCount(), 1);
    // PIndex is the row's own index within the report; the key of the meter type, 4, and that of
    // the test, 7, travel in the two pointer fields.
    EXPECT_EQ(tip.value(0, "PIndex").toInt(), 1);
    EXPECT_EQ(tip.value(0, "PDate").toDateTime(), in.Date);
    EXPECT_EQ(tip.value(0, "PPointerTip").toInt(), 4);
    EXPECT_EQ(tip.value(0, "PPointerTest").toInt(), 7);
    // The cut counts 5 + 1 + 13 + 1 characters and so ends on the blank after the second word,
    // which is kept.
    EXPECT_EQ(tip.value(0, "PMaker").toString(), "Завод измерительных "); // 20 characters
    EXPECT_EQ(tip.value(0, "PIdentReductRateS").toString(), "имп/кВт*час");
    EXPECT_EQ(tip.value(0, "PPhaseS").toString(), "3ф.4п");
    EXPECT_EQ(tip.value(0, "PEnergyS").toString(), "Активная");
    EXPECT_EQ(tip.value(0, "PDiapasonS").toString(), "");
}

TEST(ReportTexts, CodeTables) {
    // The energy code comes first and the unit code second. A code without an entry gives an empty
    // text: energy 3 has none, and unit 7 is known while 8 is not.
    EXPECT_EQ(MeterConstantUnit(2, 0), "об/кВар*час");
    EXPECT_EQ(MeterConstantUnit(1, 7), "Вт*час/имп");
    EXPECT_EQ(MeterConstantUnit(3, 1), "");
    EXPECT_EQ(MeterConstantUnit(1, 8), "");
    EXPECT_EQ(PhaseText(1), "1ф");
    EXPECT_EQ(PhaseText(2), "3ф.3п");
    EXPECT_EQ(PhaseText(4), "");
    EXPECT_EQ(EnergyText(2), "Реактивная");
    EXPECT_EQ(EnergyText(0), "");
    EXPECT_EQ(DiapasonText(4), "(-5 до 0 до 5) мА");
    EXPECT_EQ(DiapasonText(7), "2.0 В");
    EXPECT_EQ(DiapasonText(0), "");
}

TEST(ReportTexts, PowerFactorText) {
    // Load code 1 adds "L" and 2 adds "C"; other codes leave the blank with no letter after it. A
    // factor of 1 or -1 takes neither blank nor letter, whatever the code. 0.1 + 0.2 is slightly
    // more than 0.3 in binary, which 15 digits hide.
    const struct {
        double km;
        int lc;
        const char* text;
    } cases[] = {
        {1, 1, "1"},        {-1, 2, "-1"},           {0.5, 1, "0.5 L"},
        {0.8, 2, "0.8 C"},  {0.5, 0, "0.5 "},        {-0.866, 1, "-0.866 L"},
        {0.25, 3, "0.25 "}, {0.1 + 0.2, 1, "0.3 L"}, // 15 significant digits
    };
    for (const auto& c : cases)
        EXPECT_EQ(PowerFactorText(c.km, c.lc), QString::fromUtf8(c.text)) << c.km << " " << c.lc;
}

TEST(ReportTexts, Fixed3) {
    EXPECT_EQ(Fixed3(0.1234), "0.123");
    EXPECT_EQ(Fixed3(-0.125), "-0.125");
    EXPECT_EQ(Fixed3(1), "1.000");
    // The value rounds to zero and must lose its minus sign, or the protocol would show "-0.000".
    EXPECT_EQ(Fixed3(-0.0004), "0.000");
    // Rounding happens twice: six significant digits give 1234.57, then three decimals pad it to
    // "1234.570", not "1234.568".
    EXPECT_EQ(Fixed3(1234.5678), "1234.570"); // six significant digits
}

TEST(ReportBuilder, OnlyPlacesInUseAndCheckedAreListed) {
    ReportInput in = Input({ErrorPoint(1), ErrorPoint(2)});
    in.ChannelInUse = {true, true, false};
    in.Selection.Checked = {true, false, true}; // 2 in use but not checked, 3 checked not in use
    // All three places get values, also those left out, so an empty column below comes from the
    // selection and not from a missing measurement.
    for (int c = 1; c <= 3; ++c)
        for (int p = 1; p <= 2; ++p)
            Measure(in.Results, p, c, 0.1 * c);
    const Built b = Build(in);
    ASSERT_EQ(b["Параметры"].rowCount(), 1);
    EXPECT_EQ(b.Parameter(1, "PNumber").toString(), "A-1");
    // Two points times the one listed place.
    EXPECT_EQ(b["Результаты"].rowCount(), 2);
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(b["Результаты"].value(r, "PSecIndex").toInt(), 1);
    // "Номера" follows the boxes alone; the columns need the place in use as well.
    EXPECT_EQ(b.Numbers("PNum1").toString(), "A-1");
    EXPECT_EQ(b.Numbers("PNum2").toString(), "-");
    EXPECT_EQ(b.Numbers("PNum3").toString(), "C-3");
    EXPECT_EQ(b.Group(0, "MeasureAverage1").toString(), "0.100");
    EXPECT_FALSE(b.Group(0, "MeasureAverage2").isValid());
    EXPECT_FALSE(b.Group(0, "MeasureAverage3").isValid());
}

TEST(ReportBuilder, MarkerGivesNoResultRowAndNoFailure) {
    ReportInput in = Input({ErrorPoint(1), ErrorPoint(2), ErrorPoint(3)});
    Measure(in.Results, 1, 1, 0.2);
    // Point 2 has no value for place 1 (the marker stays); point 3 is measured.
    Measure(in.Results, 2, 2, 0.3);
    Measure(in.Results, 3, 1, -0.4);
    const Built b = Build(in);
    QList<int> points;
    const ReportDataset& res = b["Результаты"];
    for (int r = 0; r < res.rowCount(); ++r)
        if (res.value(r, "PSecIndex").toInt() == 1)
            points << res.value(r, "PPointNumber").toInt();
    EXPECT_EQ(points, QList<int>({1, 3}));
    // Place 1 has a value at the last point, so it gets a verdict, and the gap at point 2 counts
    // neither as a failure nor as a reason to withhold it.
    EXPECT_EQ(b.Parameter(1, "PTotalS").toString(), "Годен");
    EXPECT_EQ(b.Parameter(1, "PTotal").toInt(), 1);
    // In the group protocol the missing value leaves both columns empty.
    EXPECT_FALSE(b.Group(1, "MeasureAverage1").isValid());
    EXPECT_FALSE(b.Group(1, "MeasureSKO1").isValid());
    EXPECT_EQ(b.Numbers("PResult1").toString(), "Годен");
}

TEST(ReportBuilder, ResultRowFields) {
    ReportInput in = Input({ErrorPoint(1, 10, 0.5, 1, 1.5, -1.5)});
    Measure(in.Results, 1, 2, -0.12345, 0.0456, 5);
    const Built b = Build(in);
    const ReportDataset& res = b["Результаты"];
    // Only place 2 was measured, so there is one row, and its PSecIndex carries the place number.
    ASSERT_EQ(res.rowCount(), 1);
    EXPECT_EQ(res.value(0, "PIndex").toInt(), 1);
    EXPECT_EQ(res.value(0, "PSecIndex").toInt(), 2);
    EXPECT_EQ(res.value(0, "PKM").toString(), "0.5 L");
    // A factor of 0.5 with load code 1 means an angle of 60 degrees, since cos 60° = 0.5. Here it
    // is a whole number; the group protocol keeps a floating-point angle, hence the tolerance
    // further down.
    EXPECT_EQ(res.value(0, "PAngle").toInt(), 60);
    EXPECT_EQ(res.value(0, "PTimeS").toString(), "10");
    EXPECT_EQ(res.value(0, "PPhaseIB").toInt(), 1);
    // text applies the display format of the field, so -0.12345 reads "-0.123".
    EXPECT_EQ(res.text(0, res.fieldIndex("PMeasure")), "-0.123");
    EXPECT_EQ(res.text(0, res.fieldIndex("PSKOMeasure")), "0.046");
    EXPECT_EQ(b.Group(0, "KM").toString(), "0.5 L");
    EXPECT_DOUBLE_EQ(b.Group(0, "U").toDouble(), 220);
    EXPECT_DOUBLE_EQ(b.Group(0, "I").toDouble(), 0.5);
    EXPECT_NEAR(b.Group(0, "Angle").toDouble(), 60, 1e-9);
    EXPECT_EQ(b.Group(0, "Mode").toString(), "п");
}

TEST(ReportBuilder, AnglesRoundToWholeDegrees) {
    EXPECT_EQ(ReportBuilder::RoundedAngle(0.8, 1), 37); // 36.87
    // Load code 2 mirrors the angle: 360 - 60 = 300. A factor of -1 is 180 whatever the load, but
    // 0.5 without a load code could be 60 or 300, so no angle is given.
    EXPECT_EQ(ReportBuilder::RoundedAngle(0.5, 2), 300);
    EXPECT_EQ(ReportBuilder::RoundedAngle(-1, 0), 180);
    EXPECT_EQ(ReportBuilder::RoundedAngle(0.5, 0), std::nullopt);
}

TEST(ReportBuilder, PowerFactorWithoutLoadCharacterKeepsItsBlankAndGroupCutsToSix) {
    ReportInput in = Input({ErrorPoint(1, 100, 0.5, 0), ErrorPoint(2, 100, -0.866, 1)});
    Measure(in.Results, 1, 1, 0);
    Measure(in.Results, 2, 1, 0);
    const Built b = Build(in);
    EXPECT_EQ(b["Результаты"].value(0, "PKM").toString(), "0.5 ");
    EXPECT_EQ(b["Результаты"].value(1, "PKM").toString(), "-0.866 L");
    EXPECT_EQ(b.Group(0, "KM").toString(), "0.5 ");
    // "-0.866 L" has eight characters and the group column keeps six, which drops the blank and
    // the letter. "0.5 " has only four and passes unchanged.
    EXPECT_EQ(b.Group(1, "KM").toString(), "-0.866");
}

// Limits equal to the value: error points pass in both; the counting device fails in
// "Параметры" and passes in "Групповой".
TEST(ReportBuilder, ValuesOnTheLimits) {
    // PTotal is 1 for a pass and 2 for a failure. Error points have limits of ±1.0, so 1.0 passes
    // and 1.001 fails. For the counting device 0.5 is where the protocols part: "Параметры" wants
    // the value strictly inside, the group protocol accepts the limit, and 0.49 and 0.51 are
    // judged alike by both.
    const struct {
        int mode;
        double value;
        int total;           // PTotal of "Параметры"
        const char* counter; // PSchDevS
        const char* group;   // PResult of "Номера"
    } cases[] = {
        {0, 1.0, 1, "Не проводился", "Годен"},      {0, -1.0, 1, "Не проводился", "Годен"},
        {0, 1.001, 2, "Не проводился", "Не годен"}, {3, 0.5, 2, "Не годен", "Годен"},
        {3, -0.5, 2, "Не годен", "Годен"},          {3, 0.49, 1, "Годен", "Годен"},
        {3, 0.51, 2, "Не годен", "Не годен"},
    };
    for (const auto& c : cases) {
        // The counting-device row between two error points; its limits are ±0.5.
        data::TestPoint tested = c.mode == 3 ? ExtraPoint(2, 3) : ErrorPoint(2);
        // The neighbours measure 0 and pass, so the middle point alone decides the verdict. Point
        // 3 also has to hold a value, because without one at the last point a passing place gets
        // no verdict.
        ReportInput in = Input({ErrorPoint(1), tested, ErrorPoint(3)});
        Measure(in.Results, 1, 1, 0);
        Measure(in.Results, 2, 1, c.value);
        Measure(in.Results, 3, 1, 0);
        const Built b = Build(in);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " value " << c.value);
        EXPECT_EQ(b.Parameter(1, "PTotal").toInt(), c.total);
        EXPECT_EQ(b.Parameter(1, "PSchDevS").toString(), QString::fromUtf8(c.counter));
        EXPECT_EQ(b.Numbers("PResult1").toString(), QString::fromUtf8(c.group));
        if (c.mode == 3) {
            EXPECT_EQ(b.Parameter(1, "PSchDevNumPoint").toInt(), 20);
            EXPECT_EQ(b.Parameter(1, "PSchDevTimeM").toInt(), 10);
            EXPECT_EQ(b.Group(1, "Mode").toString(), "су");
            // A counting-device point fills only the average column; its deviation column stays
            // empty rather than showing zero.
            EXPECT_FALSE(b.Group(1, "MeasureSKO1").isValid());
        }
    }
}

// The pulse state of sensitivity and creep points in "Параметры" and "Групповой".
TEST(ReportBuilder, PulseStates) {
    // The code tells whether a pulse was seen, 1 for "Есть" and 2 for "Нет", and not whether the
    // point passed: sensitivity needs a pulse, creep must have none. Only state 3 counts as a
    // pulse in "Параметры". For creep the group protocol counts state 2 as well, so that state
    // passes in one protocol and fails in the other.
    const struct {
        int mode;
        int state;
        const char* text; // PSensitivityS or PSamochodS
        int code;
        bool fails;
        const char* groupText;
        bool groupFails;
    } cases[] = {
        {1, 3, "Есть", 1, false, "есть", false}, {1, 2, "Нет", 2, true, "нет", true},
        {1, 1, "Нет", 2, true, "нет", true},     {1, 0, "Нет", 2, true, "нет", true},
        {2, 3, "Есть", 1, true, "есть", true},   {2, 2, "Нет", 2, false, "есть", true},
        {2, 1, "Нет", 2, false, "нет", false},   {2, 0, "Нет", 2, false, "нет", false},
    };
    for (const auto& c : cases) {
        ReportInput in = Input({ExtraPoint(1, c.mode), ErrorPoint(2)});
        PulseState(in.Results, 1, 1, c.state);
        // A passing error point at the end supplies the value that the verdict waits for, so pass
        // or fail depends on the pulse state alone.
        Measure(in.Results, 2, 1, 0);
        const Built b = Build(in);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " state " << c.state);
        // The three field names of a sub-test share this stem: the stem itself holds the code, "S"
        // the text and "NumPoint" the point count.
        const char* prefix = c.mode == 1 ? "PSensitivity" : "PSamochod";
        EXPECT_EQ(b.Parameter(1, (std::string(prefix) + "S").c_str()).toString(),
                  QString::fromUtf8(c.text));
        EXPECT_EQ(b.Parameter(1, prefix).toInt(), c.code);
        EXPECT_EQ(b.Parameter(1, (std::string(prefix) + "NumPoint").c_str()).toInt(), 10);
        EXPECT_EQ(b.Parameter(1, "PTotalS").toString(), c.fails ? "Не годен" : "Годен");
        // A pulse point has no average or deviation, so both group columns repeat the same word.
        EXPECT_EQ(b.Group(0, "MeasureAverage1").toString(), QString::fromUtf8(c.groupText));
        EXPECT_EQ(b.Group(0, "MeasureSKO1").toString(), QString::fromUtf8(c.groupText));
        EXPECT_EQ(b.Numbers("PResult1").toString(), c.groupFails ? "Не годен" : "Годен");
    }
}

TEST(ReportBuilder, SubTestsNotInTheProgram) {
    ReportInput in = Input({ErrorPoint(1)});
    Measure(in.Results, 1, 1, 0);
    // Code 0 stands beside "Не проводился" and keeps a sub-test that is not in the program apart
    // from codes 1 and 2 of a performed one.
    const Built b = Build(in);
    for (const char* f : {"PSensitivityS", "PSamochodS", "PSchDevS"})
        EXPECT_EQ(b.Parameter(1, f).toString(), "Не проводился") << f;
    for (const char* f : {"PSensitivity", "PSensitivityNumPoint", "PSamochodTimeM", "PSchDev"})
        EXPECT_EQ(b.Parameter(1, f).toInt(), 0) << f;
}

TEST(ReportBuilder, VerdictNeedsAValueAtTheLastPoint) {
    ReportInput in = Input({ErrorPoint(1), ErrorPoint(2), ErrorPoint(3)});
    // Place 1 passed so far, place 2 failed at point 1; neither reached point 3.
    Measure(in.Results, 1, 1, 0.2);
    Measure(in.Results, 2, 1, 0.3);
    // 1.5 is over the limit of 1.0, and no later point can undo that, so "Параметры" may already
    // say "Не годен" for place 2. Place 1 could still fail at point 3 and therefore gets no
    // verdict.
    Measure(in.Results, 1, 2, 1.5);
    Measure(in.Results, 2, 2, 0.3);
    const Built b = Build(in);
    EXPECT_FALSE(b.Parameter(1, "PTotalS").isValid());
    EXPECT_FALSE(b.Parameter(1, "PTotal").isValid());
    EXPECT_EQ(b.Parameter(2, "PTotalS").toString(), "Не годен");
    // The group verdict stays empty for both, even after the failure.
    EXPECT_FALSE(b.Numbers("PResult1").isValid());
    EXPECT_FALSE(b.Numbers("PResult2").isValid());
    // Only finished points are listed.
    EXPECT_EQ(b["Групповой"].rowCount(), 2);
}

// A test stopped after its first point: the sub-tests that never ran read "Не проводился" with
// code 0 in "Параметры", and neither protocol gives a total unless a measured point failed.
TEST(ReportBuilder, StoppedTestShowsSubTestsAsNotPerformed) {
    const struct {
        // 0.2 lies within the limits and leaves the total open; 1.5 fails and settles it although
        // the other points never ran.
        double first;
        const char* total; // PTotalS, empty for none
    } cases[] = {{0.2, ""}, {1.5, "Не годен"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // The program does contain all three sub-tests, but only point 1 gets a result. They must
        // then read like sub-tests that were never planned; taking a missing pulse state as "Нет"
        // would fail the sensitivity test.
        ReportInput in = Input(
            {ErrorPoint(1), ErrorPoint(2), ExtraPoint(3, 1), ExtraPoint(4, 2), ExtraPoint(5, 3)});
        Measure(in.Results, 1, 1, c.first);
        const Built b = Build(in);
        for (const char* f : {"PSensitivity", "PSamochod", "PSchDev"}) {
            EXPECT_EQ(b.Parameter(1, (std::string(f) + "S").c_str()).toString(), "Не проводился")
                << f;
            EXPECT_EQ(b.Parameter(1, f).toInt(), 0) << f;
            EXPECT_EQ(b.Parameter(1, (std::string(f) + "NumPoint").c_str()).toInt(), 0) << f;
        }
        EXPECT_EQ(b.Parameter(1, "PTotalS").toString(), QString::fromUtf8(c.total));
        // An empty expected text means no total at all, so the code field must be unset too and
        // not 0. The first character of the text tells the two cases apart.
        EXPECT_EQ(b.Parameter(1, "PTotal").isValid(), *c.total != 0);
        EXPECT_FALSE(b.Numbers("PResult1").isValid());
        EXPECT_EQ(b["Групповой"].rowCount(), 1);
    }
}

TEST(ReportBuilder, GroupSkipsWarmUpAndUnfinishedPoints) {
    data::TestPoint warmUp = ErrorPoint(0);
    // The warm-up point does get a value in slot 0, so its absence from the group rows comes from
    // its kind and not from a missing result.
    warmUp.PMode = PointKind::WarmUp;
    ReportInput in = Input({warmUp, ErrorPoint(1), ErrorPoint(2), ErrorPoint(3)});
    Measure(in.Results, 0, 1, 0.5);
    Measure(in.Results, 1, 1, 0.1234, 0.0119);
    Measure(in.Results, 3, 1, -0.2);
    const Built b = Build(in);
    const ReportDataset& g = b["Групповой"];
    // Point 2 was measured at no place and is left out, so the second row belongs to point 3: a
    // row index here is not a point number.
    ASSERT_EQ(g.rowCount(), 2);
    EXPECT_EQ(g.value(0, "NumPoint").toInt(), 1);
    EXPECT_EQ(g.value(0, "MeasureAverage1").toString(), "0.123");
    EXPECT_EQ(g.value(0, "MeasureSKO1").toString(), "0.012");
    EXPECT_EQ(g.value(1, "NumPoint").toInt(), 3);
}

TEST(ReportBuilder, RunningTwiceGivesTheSameRows) {
    ReportInput in = Input({ExtraPoint(1, 1), ErrorPoint(2), ErrorPoint(3), ExtraPoint(4, 3)});
    PulseState(in.Results, 1, 2, 3);
    for (int c = 1; c <= 3; ++c) {
        Measure(in.Results, 2, c, 0.1 * c);
        Measure(in.Results, 3, c, -0.1 * c);
        Measure(in.Results, 4, c, 0);
    }
    const Built a = Build(in);
    const Built b = Build(in);
    ASSERT_EQ(a.data.datasets().size(), b.data.datasets().size());
    for (int d = 0; d < a.data.datasets().size(); ++d) {
        const ReportDataset& x = a.data.datasets()[d];
        const ReportDataset& y = b.data.datasets()[d];
        // This stops the test on a mismatch, because the loops below use the row numbers of x to
        // read y.
        ASSERT_EQ(x.rowCount(), y.rowCount()) << x.name().toStdString();
        for (int r = 0; r < x.rowCount(); ++r)
            for (int f = 0; f < x.fields().size(); ++f)
                EXPECT_EQ(x.value(r, f), y.value(r, f));
    }
    EXPECT_EQ(a["Параметры"].rowCount(), 3);
    // Two error points at three places make six rows. The sensitivity and counting-device points
    // have results too, but these go into the fields of "Параметры" and not into this dataset.
    EXPECT_EQ(a["Результаты"].rowCount(), 6);
}

TEST(ReportBuilder, ProtocolDataFromTheProtocolRow) {
    ReportInput in = Input({});
    data::ProtocolRow p;
    p.PIndex = 1;
    p.AutoInc = true;
    p.NumProtocol = 42;
    p.PrPoveritel = "Лаборатория";
    p.SvidTo = "31.12.2025";
    in.Protocol = p;
    const Built b = Build(in);
    const ReportDataset& d = b["Данные для протокола"];
    ASSERT_EQ(d.rowCount(), 1);
    EXPECT_EQ(d.value(0, "NumProtocol").toInt(), 42);
    EXPECT_EQ(d.value(0, "PrPoveritel").toString(), "Лаборатория");
    EXPECT_EQ(d.value(0, "SvidTo").toString(), "31.12.2025");
    // Without a protocol row the dataset is still present, only empty, so a template can name it
    // in both cases.
    in.Protocol.reset();
    EXPECT_EQ(Build(in)["Данные для протокола"].rowCount(), 0);
}

TEST(ReportBuilder, ManualBranch) {
    ReportInput in = Input({});
    in.WorkingMode = provixm::session::WorkingMode::Manual;
    in.Tip->PEnergy = 2;
    in.Tip->PIdentReductRate = 4;
    // Place 2 is neither in use nor checked, yet it gets a verdict below: the manual branch judges
    // the channel lists alone.
    in.ChannelInUse = {true, false, false};
    in.Selection.Checked = {false, false, false}; // the boxes play no part here
    // The third value of a row is Middle and the last two are its upper and lower limits. Channel
    // 1 reaches 1.0, exactly its limit, and passes; channel 2 falls to -1.01, below -1.0, and
    // fails; channel 3 has no rows and so nothing that could fail.
    in.Channels[0] = {{1, 0.5, 0.5, 0.01, 1.0, -1.0}, {2, 1.0, 0.75, 0.02, 1.0, -1.0}};
    in.Channels[1] = {{1, -1.01, -1.01, 0, 1.0, -1.0}};
    in.Channels[2] = {};
    const Built b = Build(in);
    EXPECT_EQ(b.data.find("Тип"), nullptr);
    const ReportDataset& tip = b["Тип(Ручной)"];
    // In this dataset PPhase carries the energy text, not the phase, and PIdentReductRate holds
    // the unit as text instead of its code.
    EXPECT_EQ(tip.value(0, "PPhase").toString(), "Реактивная");
    EXPECT_EQ(tip.value(0, "PIdentReductRate").toString(), "имп/Вар*час");
    // The maker is passed on in full here, whereas the automatic branch cuts it to 20 characters.
    EXPECT_EQ(tip.value(0, "PMaker").toString(), Tip().PMaker);
    EXPECT_EQ(b["Номер1"].value(0, "PTotalS").toString(), "Годен"); // on the limit
    EXPECT_EQ(b["Номер2"].value(0, "PTotalS").toString(), "Не годен");
    EXPECT_EQ(b["Номер3"].value(0, "PTotalS").toString(), "Годен"); // no rows
    EXPECT_EQ(b["Номер2"].value(0, "PNumber").toString(), "B-2");
    EXPECT_EQ(b["Канал1"].rowCount(), 2);
    EXPECT_DOUBLE_EQ(b["Канал1"].value(1, "Middle").toDouble(), 0.75);
    // The dataset exists in manual mode too, even though this input has no protocol row.
    ASSERT_NE(b.data.find("Данные для протокола"), nullptr);
}

TEST(ReportBuilder, ManualValueWithoutLimitsPasses) {
    ReportInput in = Input({});
    in.WorkingMode = provixm::session::WorkingMode::Manual;
    // With both limits unset there is nothing to compare 1234.5 with, so it passes, and the max
    // column stays empty instead of showing a zero that would look like a real limit.
    in.Channels[0] = {{1, 1234.5, 1234.5, 0, std::nullopt, std::nullopt}};
    const Built b = Build(in);
    EXPECT_EQ(b["Номер1"].value(0, "PTotalS").toString(), "Годен");
    EXPECT_FALSE(b["Канал1"].value(0, "max").isValid());
}

// Under the guard band rule a value within its limits but too near one for its uncertainty
// reads "Условно годен" with code 3; the budget and the rule go into the datasets.
TEST(ReportBuilder, UncertaintyFieldsAndGuardBandVerdict) {
    ReportInput in = Input({ErrorPoint(1), ErrorPoint(2, 10, 0.5, 1)});
    for (int c = 1; c <= 3; ++c) {
        Measure(in.Results, 1, c, 0.1);
        // 0.95 is inside the limit of 1.0, but with the expanded uncertainty of 0.12 it reaches
        // 1.07 and crosses it. The other places stay at 0.2 + 0.12 = 0.32, well inside, and keep a
        // plain pass under both rules.
        Measure(in.Results, 2, c, c == 2 ? 0.95 : 0.2);
        for (int p : {1, 2}) {
            session::PointUncertainty u;
            u.Reference = 0.05;
            u.Combined = 0.06;
            // Twice the combined 0.06, which agrees with the coverage factor of 2.0 reported
            // below.
            u.Expanded = 0.12;
            // Places count from 1 but this array from 0, hence c - 1; the results are indexed by
            // the point number itself.
            in.Results[p].Uncertainty[c - 1] = u;
        }
    }
    // The same values under the default rule serve as the comparison: 0.95 is simply a pass, so
    // the change of verdict below comes from the rule alone.
    Built simple = Build(in);
    EXPECT_EQ(simple["Неопределенность"].value(0, "PDecisionRule").toString(), "простое");
    EXPECT_EQ(simple.Parameter(2, "PTotalS").toString(), "Годен");

    in.DecisionRule = data::DecisionRule::GuardBand;
    const Built b = Build(in);
    EXPECT_EQ(b["Неопределенность"].value(0, "PDecisionRule").toString(), "с защитной полосой");
    EXPECT_EQ(b["Неопределенность"].value(0, "PCoverage").toDouble(), 2.0);
    EXPECT_EQ(b.Parameter(2, "PTotal").toInt(), 3);
    EXPECT_EQ(b.Parameter(2, "PTotalS").toString(), "Условно годен");
    EXPECT_EQ(b.Parameter(1, "PTotalS").toString(), "Годен");
    EXPECT_EQ(b.Numbers("PResult2").toString(), "Условно годен");
    const ReportDataset& res = b["Результаты"];
    EXPECT_EQ(res.value(0, "PUExpanded").toDouble(), 0.12);
    EXPECT_EQ(res.text(0, res.fieldIndex("PUExpanded")), "0.120");
    // The reference part is shown with four decimals and the expanded value with three, so each
    // field carries its own display format.
    EXPECT_EQ(res.text(0, res.fieldIndex("PUReference")), "0.0500");
    EXPECT_EQ(b.Group(0, "MeasureU2").toString(), "0.120");
}
