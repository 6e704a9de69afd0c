/*
 * Checks which report templates are offered for a test and which one is selected. A template is
 * judged by the dataset names it contains, together with the working mode and the measure kind;
 * FillTemplateList applies that judgement to the files in the folder, and selectStored then finds
 * the remembered name in the resulting list. The rules are tested first on bare name lists, then
 * on the shipped templates and on files written for the purpose.
 */
#include "core/reports/templatefolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace provixm::reports;

// In mode 3 the manual dataset names decide and the measure kind plays no part, as the row with
// None shows. In modes 1 and 2 those names don't count, a kind of None rejects the template, and
// the group dataset is refused for the converter test. An empty list is not accepted.
TEST(TemplateFolder, AcceptanceRules) {
    const QStringList automatic{"Тип", "Параметры", "Результаты"};
    const struct {
        QStringList datasets;
        int mode;
        MeasureKind kind;
        bool accepted;
    } cases[] = {
        {{"Тип(Ручной)"}, 3, MeasureKind::MeterError, true},
        {{"Данные для протокола", "Канал2"}, 3, MeasureKind::None, true},
        {{"Номер3"}, 3, MeasureKind::ConverterError, true},
        {automatic, 3, MeasureKind::MeterError, false},
        {{"Параметры"}, 2, MeasureKind::MeterError, true},
        {{"Результаты", "Групповой"}, 1, MeasureKind::MeterError, true},
        {{"Номера", "Групповой"}, 2, MeasureKind::MeterError, false},
        {{"Тип", "Групповой"}, 2, MeasureKind::ConverterError, false},
        {{"Тип", "Номера"}, 2, MeasureKind::ConverterError, true},
        {automatic, 2, MeasureKind::None, false},
        {{"Тип(Ручной)", "Канал1"}, 2, MeasureKind::MeterError, false},
        {{"Данные для протокола"}, 2, MeasureKind::MeterError, false},
        {{}, 3, MeasureKind::MeterError, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TemplateFolder::accepts(c.datasets,
                                          provixm::session::WorkingModeFromNumber(c.mode), c.kind),
                  c.accepted)
            << c.datasets.join(',').toStdString() << " mode " << c.mode << " kind " << int(c.kind);
}

// Reads the real template directory, so adding, renaming or removing a shipped template means
// updating these lists.
TEST(TemplateFolder, OffersTheShippedTemplatesByTest) {
    // The shipped templates live in "Report" below the source root.
    const TemplateFolder folder(QStringLiteral(PROVIXM_REPORT_DIR "/.."));
    EXPECT_EQ(folder.FillTemplateList(provixm::session::WorkingMode::AutoVerification,
                                      MeasureKind::MeterError),
              QStringList({"group_protocol.html", "protocol.html", "protocol_curve.html"}));
    EXPECT_EQ(folder.FillTemplateList(provixm::session::WorkingMode::Adjustment,
                                      MeasureKind::ConverterError),
              QStringList({"protocol.html", "protocol_curve.html"}));
    EXPECT_EQ(
        folder.FillTemplateList(provixm::session::WorkingMode::Manual, MeasureKind::MeterError),
        QStringList({"manual_protocol.html"}));
    // With no measure kind chosen, automatic verification offers nothing.
    EXPECT_TRUE(
        folder.FillTemplateList(provixm::session::WorkingMode::AutoVerification, MeasureKind::None)
            .isEmpty());
}

TEST(TemplateFolder, ListsOnlyHtmlFilesDirectlyInTheFolder) {
    QTemporaryDir work;
    ASSERT_TRUE(work.isValid());
    QDir(work.path()).mkpath("Report/sub");
    // A failed ASSERT ends just the lambda, not the test.
    const auto write = [&](const QString& name, const QByteArray& text) {
        QFile f(work.path() + "/Report/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write("b.html", "{{#Тип}}{{/Тип}}");
    write("a.html", "{{#Параметры}}"); // broken, but it names a dataset: offered, fails later
    // Has a usable dataset but the wrong extension, whereas the next file has the right extension
    // and no dataset.
    write("c.txt", "{{#Тип}}{{/Тип}}");
    write("d.html", "no datasets");
    write("sub/e.html", "{{#Тип}}{{/Тип}}");
    const TemplateFolder folder(work.path());
    // The path is absolute and ends with a slash, so a file name can be appended directly.
    EXPECT_EQ(folder.ReportDir(), QDir(work.path()).absolutePath() + "/Report/");
    EXPECT_EQ(folder.FillTemplateList(provixm::session::WorkingMode::AutoVerification,
                                      MeasureKind::MeterError),
              QStringList({"a.html", "b.html"}));
    // A folder that doesn't exist gives an empty list rather than an error.
    EXPECT_TRUE(TemplateFolder(work.path() + "/missing")
                    .FillTemplateList(provixm::session::WorkingMode::AutoVerification,
                                      MeasureKind::MeterError)
                    .isEmpty());
}

// Of two equal names the later one wins, so "b.html" gives 2 and not 1. An unknown name, or one in
// different case, falls back to 0. An empty name gives -1, and so does an empty list, where there
// is no first entry to fall back on.
TEST(TemplateFolder, SelectStoredName) {
    const QStringList list{"a.html", "b.html", "b.html", "c.html"};
    const struct {
        QStringList list;
        QString name;
        int index;
    } cases[] = {
        {list, "", -1},    {list, "c.html", 3}, {list, "b.html", 2},
        {list, "gone", 0}, {list, "C.html", 0}, {{}, "a.html", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TemplateFolder::selectStored(c.list, c.name), c.index) << c.name.toStdString();
}
