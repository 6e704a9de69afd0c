/*
 * Checks ProgramExchange in both directions. Sample programs go from the database to a JSON file,
 * back into a TestProgram and into the database again, with the points compared after each leg.
 * The other tests need no database: they look at the JSON text itself, or feed FromJson a damaged
 * document and expect a refusal whose message says what is wrong. Most single-value cases start
 * from the valid document that CounterFileWith builds, so that one changed key is the only
 * possible cause.
 */
#include "catalogfixture.h"
#include "core/catalog/programexchange.h"
#include "core/catalog/programstore.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace provixm;
using namespace provixm::catalog;
using data::PointKind;
using provixm::catalog::test::CatalogTest;

namespace {

// Every field that a program file carries, compared point by point.
void ExpectSamePoints(const TestProgram& a, const TestProgram& b) {
    // Stops the helper before the loop could index past the shorter list. An ASSERT here returns
    // from this function only, so the calling test still goes on.
    ASSERT_EQ(a.Points.size(), b.Points.size());
    for (int i = 0; i < a.Points.size(); ++i) {
        // Failures are labelled with the point's number counted from 1, as the messages of the
        // import do.
        SCOPED_TRACE(i + 1);
        const data::TestPoint& x = a.Points[i];
        const data::TestPoint& y = b.Points[i];
        EXPECT_EQ(x.PNumPoint1, y.PNumPoint1);
        EXPECT_EQ(x.PMode, y.PMode);
        EXPECT_EQ(x.PPersentU, y.PPersentU);
        // The six phase switches are compared as one array, so a mismatch prints the whole set for
        // both programs.
        EXPECT_EQ(
            (std::array{x.PPhaseUA, x.PPhaseUB, x.PPhaseUC, x.PPhaseIA, x.PPhaseIB, x.PPhaseIC}),
            (std::array{y.PPhaseUA, y.PPhaseUB, y.PPhaseUC, y.PPhaseIA, y.PPhaseIB, y.PPhaseIC}));
        EXPECT_DOUBLE_EQ(x.PPersentI, y.PPersentI);
        EXPECT_DOUBLE_EQ(x.PKM, y.PKM);
        EXPECT_EQ(x.PLC, y.PLC);
        EXPECT_DOUBLE_EQ(x.PFrequency, y.PFrequency);
        EXPECT_EQ(x.PTimeS, y.PTimeS);
        EXPECT_DOUBLE_EQ(x.PMeasureMax, y.PMeasureMax);
        EXPECT_DOUBLE_EQ(x.PMeasureMin, y.PMeasureMin);
        EXPECT_EQ(x.PCountMeasure, y.PCountMeasure);
        EXPECT_DOUBLE_EQ(x.PEnergy, y.PEnergy);
        EXPECT_EQ(x.PTarif, y.PTarif);
    }
}

} // namespace

TEST_F(CatalogTest, EverySampleProgramSurvivesExportAndImportIntoAnotherFile) {
    ProgramStore store(db());
    QString error;
    const auto list = store.list(&error);
    // An empty list would let the loop below pass without checking anything.
    ASSERT_TRUE(list && !list->isEmpty());
    for (const TestProgram& entry : *list) {
        SCOPED_TRACE(entry.PNameTable.toStdString());
        // The program is loaded by its key, since the test relies on load, not on the list entry,
        // to supply the points.
        const TestProgram original = *store.load(entry.PIndex, &error);
        // The key in the file name keeps the exports of different programs apart in the shared
        // folder.
        const QString path = dir.filePath(QStringLiteral("program-%1.json").arg(entry.PIndex));
        ASSERT_TRUE(ProgramExchange::Export(original, path, &error)) << error.toStdString();
        std::optional<TestProgram> imported = ProgramExchange::Import(path, &error);
        ASSERT_TRUE(imported) << error.toStdString();
        // An imported program has no key yet, so the save further down adds a new program instead
        // of overwriting the one it was exported from.
        EXPECT_EQ(imported->PIndex, 0);
        EXPECT_EQ(imported->PNameTable, original.PNameTable);
        EXPECT_EQ(imported->PDescription, original.PDescription);
        // The sample programs number their points 10, 20, 30: a file keeps the order, 1..n.
        TestProgram renumbered = original;
        // Without this step PNumPoint1 would differ: points stored as 10, 20, 30 come back from
        // the file as 1, 2, 3.
        renumbered.Renumber();
        ExpectSamePoints(*imported, renumbered);

        // The original is still in the table and program names may not repeat, so the import needs
        // another name before it can be saved.
        imported->PNameTable += QStringLiteral("*");
        const int key = store.save(*imported, &error);
        ASSERT_GT(key, 0) << error.toStdString();
        // Second leg: the points must also be unchanged after they were written to the database
        // and read back.
        ExpectSamePoints(*store.load(key, &error), renumbered);
    }
}

TEST(ProgramExchange, TheFileSpellsKindsAndLoadAsTheOperatorKnowsThem) {
    TestProgram t;
    t.PNameTable = QStringLiteral("П");
    data::TestPoint p = TestProgram::DefaultPoint();
    // A counting-device point is used because it carries an energy and a tariff.
    p.PMode = PointKind::CountingDevice;
    // PLC holds the load as a number, and 2 is written as the letter "C".
    p.PLC = 2;
    p.PKM = 0.8;
    p.PEnergy = 0.5;
    p.PTarif = QStringLiteral("Т1");
    t.Points = {p};
    const QByteArray json = ProgramExchange::ToJson(t);
    // The texts are matched with the space after the colon, which QJsonDocument writes in its
    // indented form; compact output would not match.
    EXPECT_TRUE(json.contains("\"format\": \"provixm-program\""));
    EXPECT_TRUE(json.contains("\"mode\": \"counter\""));
    EXPECT_TRUE(json.contains("\"load\": \"C\""));
    EXPECT_TRUE(json.contains("\"tariff\": \"Т1\""));
}

TEST(ProgramExchange, AFileThatIsNoProgramIsRefusedWithTheReason) {
    // The cases go from the outside in: JSON syntax, format name, version, the list of points, and
    // then the fields of one point. The reason is a fragment of the expected message, so its other
    // wording may change. The point with an unknown mode has no other fields, yet the mode must be
    // reported. In the "two phases" case voltagePhases holds two values instead of three, while
    // the rest of the point is filled in.
    const struct {
        const char* what;
        const char* json;
        const char* reason;
    } cases[] = {
        {"not json", "{", "JSON"},
        {"other format", R"({"format":"x","version":1})", "не является файлом программы"},
        {"newer version", R"({"format":"provixm-program","version":2,"name":"a","points":[]})",
         "Версия"},
        {"no points", R"({"format":"provixm-program","version":1,"name":"a"})", "списка точек"},
        {"unknown mode",
         R"({"format":"provixm-program","version":1,"name":"a","points":[{"mode":"warmup"}]})",
         "Точка 1: неизвестный режим"},
        {"text for a number",
         R"({"format":"provixm-program","version":1,"name":"a","points":[{"mode":"error","voltagePercent":"100"}]})",
         "voltagePercent"},
        {"two phases",
         R"({"format":"provixm-program","version":1,"name":"a","points":[{"mode":"error","voltagePercent":100,"currentPercent":5,"powerFactor":1,"frequency":50,"time":5,"errorMax":1,"errorMin":-1,"measurements":3,"voltagePhases":[true,true],"currentPhases":[true,true,true]}]})",
         "фазы"},
        {"unknown load",
         R"({"format":"provixm-program","version":1,"name":"a","points":[{"mode":"error","voltagePercent":100,"currentPercent":5,"powerFactor":1,"frequency":50,"time":5,"errorMax":1,"errorMin":-1,"measurements":3,"voltagePhases":[true,true,true],"currentPhases":[true,true,true],"load":"R"}]})",
         "характер нагрузки"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QString error;
        EXPECT_FALSE(ProgramExchange::FromJson(QByteArray(c.json), &error));
        // The fragments contain Cyrillic text in narrow strings, so they are decoded as UTF-8
        // before the search.
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
}

namespace {

// A program file of one counting-device point that imports, with `key` of the point set to
// `value` (left out when `value` is undefined).
QByteArray CounterFileWith(const char* key, const QJsonValue& value) {
    // The numbers lie within the ranges that the tests below probe, for example time 1, where 0
    // and 1801 are refused. A new required field has to be added here, or each case would fail for
    // the missing field instead of its own.
    QJsonObject point{{"mode", "counter"},
                      {"voltagePercent", 100},
                      {"voltagePhases", QJsonArray{true, true, true}},
                      {"currentPercent", 100},
                      {"currentPhases", QJsonArray{true, true, true}},
                      {"powerFactor", 1},
                      {"load", "*"},
                      {"frequency", 50},
                      {"time", 1},
                      {"errorMax", 1},
                      {"errorMin", -1},
                      {"measurements", 1},
                      {"energy", 0.01},
                      {"tariff", "Т1"}};
    // Removing the key tests an absent field, which is a different case from a field with a wrong
    // value.
    if (value.isUndefined())
        point.remove(QLatin1String(key));
    else
        point.insert(QLatin1String(key), value);
    const QJsonObject root{{"format", "provixm-program"},
                           {"version", 1},
                           {"name", "Счетчик"},
                           {"points", QJsonArray{point}}};
    return QJsonDocument(root).toJson();
}

} // namespace

// A value of the wrong kind or outside its field's range refuses the whole file, naming the
// field and the point, instead of being taken as 0, "*" or an empty text.
TEST(ProgramExchange, AValueOfTheWrongKindOrOutOfRangeRefusesTheFile) {
    // Proves that the unchanged file imports, without which the refusals below would mean nothing.
    // It also shows that the error pointer may be null.
    ASSERT_TRUE(ProgramExchange::FromJson(CounterFileWith("time", 1), nullptr));
    // Two kinds of refusal are mixed here. A wrong kind is reported by the JSON key, such as 100.5
    // for the whole number voltagePercent, while a value out of range is reported by the field
    // name, such as 121 for PPersentU. The huge 1e300 has no int equivalent, so voltagePercent
    // must be checked before it is converted; currentPercent may have a fraction, so there the
    // same number fails on the range 0 to 1000. For energy, 0, 1000 and a missing key are all
    // refused.
    const struct {
        const char* key;
        QJsonValue value;
        const char* reason;
    } cases[] = {
        {"voltagePercent", 100.5, "поле \"voltagePercent\" должно быть целым числом, а не 100.5"},
        {"voltagePercent", 1e300, "поле \"voltagePercent\" должно быть целым числом"},
        {"voltagePercent", 121, "PPersentU (Напряжение, %) = 121 вне допустимых пределов"},
        {"voltagePercent", -1, "PPersentU"},
        {"currentPercent", 1e300, "PPersentI (Ток, %) = 1e+300 вне допустимых пределов 0 … 1000"},
        {"powerFactor", 1.5, "PKM"},
        {"frequency", 70, "PFrequency"},
        {"time", 10.7, "поле \"time\" должно быть целым числом, а не 10.7"},
        {"time", 0, "PTimeS"},
        {"time", 1801, "PTimeS"},
        {"errorMax", 101, "PMeasureMax"},
        {"errorMin", -1e300, "PMeasureMin"},
        {"measurements", 2.5, "поле \"measurements\" должно быть целым числом"},
        {"load", 1, "поле \"load\" должно быть текстом"},
        {"tariff", 5, "поле \"tariff\" должно быть текстом"},
        {"energy", "abc", "поле \"energy\" должно быть числом"},
        {"energy", 0, "PEnergy (Энергия, кВт*ч) = 0 вне допустимых пределов"},
        {"energy", 1000, "PEnergy"},
        {"energy", QJsonValue(QJsonValue::Undefined), "PEnergy"},
        {"voltagePhases", QJsonArray{false, false, false}, "не включена ни одна фаза напряжения"},
        {"tariff", QString(51, QLatin1Char('x')), "тариф длиннее 50 символов"},
    };
    for (const auto& c : cases) {
        // The value is wrapped in an array because QJsonDocument can print only an array or an
        // object at the top level.
        SCOPED_TRACE(
            std::string(c.key) + " = " +
            QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact).toStdString());
        QString error;
        EXPECT_FALSE(ProgramExchange::FromJson(CounterFileWith(c.key, c.value), &error));
        // The prefix is checked for each case, so even a message about a single field has to say
        // which point it belongs to.
        EXPECT_TRUE(error.contains(QStringLiteral("Точка 1: "))) << error.toStdString();
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
}

// The program level too: a name the editor would refuse and a description that is no text.
TEST(ProgramExchange, ANameOrDescriptionTheEditorRefusesRefusesTheFile) {
    // The valid file is parsed back into an object so that keys beside the points can be changed.
    QJsonObject root = QJsonDocument::fromJson(CounterFileWith("time", 1)).object();
    // A name of spaces only counts as no name.
    root.insert("name", "   ");
    QString error;
    EXPECT_FALSE(ProgramExchange::FromJson(QJsonDocument(root).toJson(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Не задано название программы")))
        << error.toStdString();
    // The name is made valid first, so the second refusal can come only from the description.
    root.insert("name", "П");
    root.insert("description", 5);
    EXPECT_FALSE(ProgramExchange::FromJson(QJsonDocument(root).toJson(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("Описание"))) << error.toStdString();
}
