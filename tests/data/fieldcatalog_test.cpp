#include "core/catalog/headerstore.h"
#include "core/catalog/tipvalidator.h"
#include "core/data/fieldcatalog.h"
#include "core/data/fieldinput.h"
#include "core/data/handrow.h"
#include "core/execution/sourcelimits.h"
#include "runoptions.h"
#include "standtest.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace provixm;
using data::Field;
using data::FieldCatalog;
using data::FieldInput;
using data::FieldRule;
using data::HandRow;

namespace {

struct Typed {
    Field field;
    const char* text;
    std::optional<double> stored; // what the field takes
    const char* refused;          // part of the message when refused
};

} // namespace

TEST(FieldCatalog, EveryFieldHasOneRuleFoundByItsColumn) {
    for (const Field f : FieldCatalog::All()) {
        const data::FieldRule& r = FieldCatalog::Rule(f);
        EXPECT_LT(r.minimum, r.maximum) << r.column;
        EXPECT_FALSE(r.Caption().isEmpty()) << r.column;
        EXPECT_GE(r.decimals, 0) << r.column;
        if (*r.table && QLatin1String(r.table) != QLatin1String("TTestBuf")) {
            EXPECT_EQ(FieldCatalog::Find(QLatin1String(r.table), QLatin1String(r.column)), &r)
                << r.column;
        }
    }
    // The working copy of a program holds the program's columns under the same rules.
    EXPECT_EQ(FieldCatalog::Find("TTestBuf", "PEnergy"), &FieldCatalog::Rule(Field::PointEnergy));
    EXPECT_EQ(FieldCatalog::Find("THand", "PNoSuchColumn"), nullptr);
}

TEST(FieldCatalog, TextsAreReadByTheFieldsRule) {
    const Typed cases[] = {
        // The manual fields: empty stores 0, a number beyond the range goes to its nearer end.
        {Field::HandFreq, "", 0, nullptr},
        {Field::HandFreq, "45", 46, nullptr},
        {Field::HandFreq, "50.06", 50.1, nullptr},
        {Field::HandVoltage, " 230.04 ", 230, nullptr},
        {Field::HandVoltage, "300", 240, nullptr},
        {Field::HandKM, "-1.5", -1, nullptr},
        {Field::HandKM, "0.555", 0.56, nullptr},
        {Field::HandTimeS, "2000", 1800, nullptr},
        {Field::HandEnergy, "0.000001", 0.00001, nullptr},
        {Field::HandEnergy, "0.12345678", 0.1234568, nullptr},
        // "." is the only decimal point, in every program.
        {Field::HandVoltage, "57,7", std::nullopt, "точка"},
        {Field::TipClass, "0,5", std::nullopt, "точка"},
        {Field::HandVoltage, "abc", std::nullopt, "введите число"},
        {Field::HandVoltage, "nan", std::nullopt, "введите число"},
        {Field::HandVoltage, "1,000.5", std::nullopt, "точка"},
        // Program points and types refuse what does not fit.
        {Field::PointEnergy, "0", std::nullopt, "вне пределов"},
        {Field::PointEnergy, "1000", std::nullopt, "вне пределов"},
        {Field::PointEnergy, "999.999", 999.999, nullptr},
        {Field::PointEnergy, "", std::nullopt, nullptr},
        {Field::PointTimeS, "0", std::nullopt, "вне пределов"},
        {Field::PointTimeS, "", std::nullopt, "не заполнено"},
        {Field::PointFrequency, "63.01", std::nullopt, "вне пределов"},
        {Field::TipClass, "0", std::nullopt, "вне пределов"},
        {Field::TipClass, "0.2", 0.2, nullptr},
        {Field::TipReductRate, "0", std::nullopt, "Постоянная счетчика"},
        {Field::Reading, "123456.789", 123456.79, nullptr},
        {Field::Reading, "-1", std::nullopt, "вне пределов"},
    };
    for (const Typed& c : cases) {
        const data::FieldRule& rule = FieldCatalog::Rule(c.field);
        const FieldInput in = FieldInput::Parse(rule, QString::fromUtf8(c.text));
        const std::string what = std::string(rule.column) + " \"" + c.text + "\"";
        if (c.refused) {
            EXPECT_FALSE(in.Ok()) << what;
            EXPECT_TRUE(in.error.contains(QString::fromUtf8(c.refused)))
                << what << ": " << in.error.toStdString();
            EXPECT_TRUE(in.error.contains(rule.Caption())) << what;
            continue;
        }
        ASSERT_TRUE(in.Ok()) << what << ": " << in.error.toStdString();
        ASSERT_EQ(in.value.has_value(), c.stored.has_value()) << what;
        if (c.stored) {
            EXPECT_NEAR(*in.value, *c.stored, 1e-12) << what;
        }
    }
}

// Every check of the same value reads the same range: the value at an end of a manual field's
// range is taken by the stand check and the store, a step beyond it by neither.
TEST(FieldCatalog, TheStandCheckAndTheStoreAgreeWithTheEditors) {
    const struct {
        Field field;
        double execution::HandValues::*hand;
        double data::HandRow::*row;
    } fields[] = {
        {Field::HandVoltage, &execution::HandValues::PVoltage, &data::HandRow::PVoltage},
        {Field::HandPerU, &execution::HandValues::PPerU, &data::HandRow::PPerU},
        {Field::HandTok, &execution::HandValues::PTok, &data::HandRow::PTok},
        {Field::HandPerI, &execution::HandValues::PPerI, &data::HandRow::PPerI},
        {Field::HandKM, &execution::HandValues::PKM, &data::HandRow::PKM},
        {Field::HandFreq, &execution::HandValues::PFreq, &data::HandRow::PFreq},
        {Field::HandDop, &execution::HandValues::PDop, &data::HandRow::PDop},
        {Field::HandDopMin, &execution::HandValues::PDopMin, &data::HandRow::PDopMin},
        {Field::HandEnergy, &execution::HandValues::PkEnergy, &data::HandRow::PkEnergy},
    };
    execution::RegimeChoices energy;
    energy.Regim = execution::Regime::Energy;
    for (const auto& f : fields) {
        const data::FieldRule& rule = FieldCatalog::Rule(f.field);
        const double step = std::pow(10.0, -rule.decimals);
        for (const double end : {rule.minimum, rule.maximum}) {
            const double beyond = end == rule.minimum ? end - step : end + step;
            execution::HandValues hand;
            hand.PFreq = 50;
            hand.PkEnergy = 1;
            hand.*(f.hand) = end;
            EXPECT_TRUE(execution::SourceLimits::CheckManual(hand, energy).isEmpty())
                << rule.column;
            hand.*(f.hand) = beyond;
            EXPECT_TRUE(execution::SourceLimits::CheckManual(hand, energy).contains(rule.column))
                << rule.column << " " << beyond;

            data::HandRow row = data::HandRow::Defaults();
            row.*(f.row) = end;
            EXPECT_TRUE(catalog::HeaderStore::checkHand(row).isEmpty()) << rule.column;
            row.*(f.row) = beyond;
            if (beyond != 0) {
                EXPECT_TRUE(catalog::HeaderStore::checkHand(row).contains(rule.Caption()))
                    << rule.column << " " << beyond;
            }
        }
    }
    // A field left empty is stored as 0, which the store takes back even where typing starts
    // above 0 (the frequency from 46).
    data::HandRow row = data::HandRow::Defaults();
    row.PFreq = 0;
    row.PTimeS = 0;
    EXPECT_TRUE(catalog::HeaderStore::checkHand(row).isEmpty());
}

// The editor writes what the rule made of the text into the current row of the dataset.
class FieldInputTest : public execution::test::StandTest {};

TEST_F(FieldInputTest, SetWritesTheSettledNumberOrNothing) {
    openStand();
    data::Dataset& h = hand();
    const data::FieldRule& freq = FieldCatalog::Rule(Field::HandFreq);
    EXPECT_TRUE(FieldInput::Set(h, freq, QStringLiteral("61.25")).isEmpty());
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("PFreq")).toDouble(), 61.3);
    EXPECT_TRUE(FieldInput::Set(h, freq, QStringLiteral("49,5")).contains(QStringLiteral("точка")));
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("PFreq")).toDouble(), 61.3);
    EXPECT_TRUE(FieldInput::Set(h, freq, QString()).isEmpty());
    EXPECT_EQ(h.value(QStringLiteral("PFreq")).toDouble(), 0);
}

// One set of typed texts through the three programs: the runner's options, the desktop
// program's and the editor's edits (both read by FieldInput), and the editor's check of a
// stored manual row. A text is a number for all of them or for none ("." is the only decimal
// point everywhere), an in-range number is taken by all with the same value, and a number
// beyond the range is refused by the runner and the store while the edits bring it to the
// range's end.
TEST(FieldPaths, TheRunnerTheWindowsAndTheStoreReadTextsAlike) {
    using runner::RunOptions;
    struct Case {
        const char* option;
        Field field;
        const char* text;
        std::function<double(const RunOptions&)> taken;
    };
    const auto voltage = [](const RunOptions& o) { return o.Hand.Voltage.value_or(-1); };
    const auto frequency = [](const RunOptions& o) { return o.Hand.Frequency; };
    const auto time = [](const RunOptions& o) { return double(o.TimeS); };
    const auto energy = [](const RunOptions& o) { return o.EnergyKWh; };
    const auto km = [](const RunOptions& o) { return o.Hand.Km; };
    const auto percentI = [](const RunOptions& o) { return o.Hand.PercentI; };
    const Case cases[] = {
        {"voltage", Field::HandVoltage, "220", voltage},
        {"voltage", Field::HandVoltage, "57.75", voltage},
        {"voltage", Field::HandVoltage, "250", voltage},
        {"voltage", Field::HandVoltage, "57,7", voltage},
        {"voltage", Field::HandVoltage, "abc", voltage},
        {"frequency", Field::HandFreq, "50", frequency},
        {"frequency", Field::HandFreq, "45", frequency},
        {"frequency", Field::HandFreq, "63.04", frequency},
        {"time", Field::HandTimeS, "10.5", time},
        {"time", Field::HandTimeS, "1,000", time},
        {"time", Field::HandTimeS, "-3", time},
        {"time", Field::HandTimeS, "1801", time},
        {"energy", Field::HandEnergy, "0.5", energy},
        {"energy", Field::HandEnergy, "1000", energy},
        {"energy", Field::HandEnergy, "nan", energy},
        {"km", Field::HandKM, "-0.5", km},
        {"km", Field::HandKM, "1.5", km},
        {"percent-i", Field::HandPerI, "1000.04", percentI},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.option) + " " + c.text);
        QString error;
        const std::optional<RunOptions> run = RunOptions::Parse(
            {"provixm-run", "--port", "/dev/null", "--type", "Альфа-1", "--places", "1",
             "--manual", "--regime", c.field == Field::HandEnergy ? "energy" : "meter-error",
             QStringLiteral("--") + c.option, QString::fromUtf8(c.text)},
            &error);
        const FieldRule& rule = FieldCatalog::Rule(c.field);
        const FieldInput typed = FieldInput::Parse(rule, QString::fromUtf8(c.text));
        const std::optional<double> number = FieldInput::Number(QString::fromUtf8(c.text));
        if (!number) {
            EXPECT_FALSE(run);
            EXPECT_FALSE(typed.Ok());
            continue;
        }
        ASSERT_TRUE(typed.Ok()) << typed.error.toStdString();
        const double rounded = std::round(*number * std::pow(10.0, rule.decimals)) /
                               std::pow(10.0, rule.decimals);
        HandRow row;
        row.PVoltage = 220;
        row.PFreq = 50;
        row.PTimeS = 5;
        row.PkEnergy = 0.1;
        row.PKM = 1;
        row.PPerI = 100;
        double* stored = c.field == Field::HandVoltage  ? &row.PVoltage
                         : c.field == Field::HandFreq   ? &row.PFreq
                         : c.field == Field::HandEnergy ? &row.PkEnergy
                         : c.field == Field::HandKM     ? &row.PKM
                         : c.field == Field::HandPerI   ? &row.PPerI
                                                        : nullptr;
        if (stored)
            *stored = rounded;
        else
            row.PTimeS = int(rounded);
        const bool storeTakes = catalog::HeaderStore::checkHand(row).isEmpty();
        if (rule.Contains(rounded)) {
            ASSERT_TRUE(run) << error.toStdString();
            EXPECT_DOUBLE_EQ(c.taken(*run), rounded);
            EXPECT_DOUBLE_EQ(*typed.value, rounded);
            EXPECT_TRUE(storeTakes);
        } else {
            EXPECT_FALSE(run);
            EXPECT_FALSE(storeTakes);
            EXPECT_TRUE(rule.Contains(*typed.value));
        }
    }
}
