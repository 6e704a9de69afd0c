/*
 * Checks that one rule for each database field decides how its value is read, whichever part of
 * the program looks at it. The first test covers the catalog and its lookup by table and column.
 * The next reads typed texts through FieldInput::Parse and compares the number or the refusal. The
 * third takes the ends of each manual range from the rule and gives them to the stand check and
 * the store, which must draw the same line. The last one writes through FieldInput::Set into an
 * open dataset and reads the row back.
 */
#include "core/catalog/headerstore.h"
#include "core/catalog/tipvalidator.h"
#include "core/data/fieldcatalog.h"
#include "core/data/fieldinput.h"
#include "core/data/handrow.h"
#include "core/execution/sourcelimits.h"
#include "rulesfixture.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace provixm;
using data::Field;
using data::FieldCatalog;
using data::FieldInput;

namespace {

// One text and its expected outcome. A non-null `refused` means Parse must fail, and `stored` is
// then not looked at. With `refused` null the text must be accepted, and an empty `stored` then
// means accepted without a value, as for a point's energy left blank.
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
        // Strictly less, so a rule whose range is a single value fails too.
        EXPECT_LT(r.minimum, r.maximum) << r.column;
        EXPECT_FALSE(r.Caption().isEmpty()) << r.column;
        EXPECT_GE(r.decimals, 0) << r.column;
        // Rules with an empty table name or the table TTestBuf are left out of the round trip. The
        // others are compared by address, so Find has to return the catalog's own rule, not an
        // equal copy.
        if (*r.table && QLatin1String(r.table) != QLatin1String("TTestBuf"))
            EXPECT_EQ(FieldCatalog::Find(QLatin1String(r.table), QLatin1String(r.column)), &r)
                << r.column;
    }
    // The working copy of a program holds the program's columns under the same rules.
    EXPECT_EQ(FieldCatalog::Find("TTestBuf", "PEnergy"), &FieldCatalog::Rule(Field::PointEnergy));
    EXPECT_EQ(FieldCatalog::Find("THand", "PNoSuchColumn"), nullptr);
}

// The order of rounding and range shows in the results: "50.06" becomes 50.1 by the one decimal of
// the frequency, while "45" is moved to the lower end 46. A program point with a number out of
// range is refused instead of moved.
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
        // The table holds UTF-8 literals, so both the typed text and the expected part of the
        // message are converted with fromUtf8.
        const FieldInput in = FieldInput::Parse(rule, QString::fromUtf8(c.text));
        const std::string what = std::string(rule.column) + " \"" + c.text + "\"";
        if (c.refused) {
            EXPECT_FALSE(in.Ok()) << what;
            EXPECT_TRUE(in.error.contains(QString::fromUtf8(c.refused)))
                << what << ": " << in.error.toStdString();
            // The message must also carry the field's caption, so that the operator can tell which
            // field was refused.
            EXPECT_TRUE(in.error.contains(rule.Caption())) << what;
            continue;
        }
        ASSERT_TRUE(in.Ok()) << what << ": " << in.error.toStdString();
        // An ASSERT, because the next step dereferences both optionals: a value missing on one
        // side must end the test before that.
        ASSERT_EQ(in.value.has_value(), c.stored.has_value()) << what;
        if (c.stored)
            EXPECT_NEAR(*in.value, *c.stored, 1e-12) << what;
    }
}

// Every check of the same value reads the same range: the value at an end of a manual field's
// range is taken by the stand check and the store, a step beyond it by neither.
TEST(FieldCatalog, TheStandCheckAndTheStoreAgreeWithTheEditors) {
    // Pointers to members let one loop set the same quantity in two unrelated structs, the values
    // for the stand and the row for the store. A new manual field needs a row here to be covered.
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
        // The smallest step the field can express: with one decimal it is 0.1, so the frequency is
        // tried at 46 and then at 45.9.
        const double step = std::pow(10.0, -rule.decimals);
        for (const double end : {rule.minimum, rule.maximum}) {
            // The exact comparison holds because `end` is a copy of one of the two limits. It
            // picks the direction that leads out of the range.
            const double beyond = end == rule.minimum ? end - step : end + step;
            execution::HandValues hand;
            // Frequency and energy get values within their ranges first, so that a refusal can
            // come from the tested field alone. The field under test is set afterwards, since it
            // may be one of these two.
            hand.PFreq = 50;
            hand.PkEnergy = 1;
            hand.*(f.hand) = end;
            EXPECT_TRUE(execution::SourceLimits::CheckManual(hand, energy).isEmpty())
                << rule.column;
            hand.*(f.hand) = beyond;
            // The stand check names the field by its column, while the store's message further
            // down uses the caption.
            EXPECT_TRUE(execution::SourceLimits::CheckManual(hand, energy).contains(rule.column))
                << rule.column << " " << beyond;

            data::HandRow row = data::HandRow::Defaults();
            row.*(f.row) = end;
            EXPECT_TRUE(catalog::HeaderStore::checkHand(row).isEmpty()) << rule.column;
            row.*(f.row) = beyond;
            // A step below a minimum can land on exactly 0, which the store accepts as an empty
            // field, so no refusal is expected there.
            if (beyond != 0)
                EXPECT_TRUE(catalog::HeaderStore::checkHand(row).contains(rule.Caption()))
                    << rule.column << " " << beyond;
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
    // A refused text must leave the row as it was: the 61.3 from the step before is still there.
    // An empty text is different, being accepted and stored as 0.
    EXPECT_TRUE(FieldInput::Set(h, freq, QStringLiteral("49,5")).contains(QStringLiteral("точка")));
    EXPECT_DOUBLE_EQ(h.value(QStringLiteral("PFreq")).toDouble(), 61.3);
    EXPECT_TRUE(FieldInput::Set(h, freq, QString()).isEmpty());
    EXPECT_EQ(h.value(QStringLiteral("PFreq")).toDouble(), 0);
}
