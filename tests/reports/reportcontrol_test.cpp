/*
 * Drives ReportControl from end to end against template files in a temporary directory, with a
 * scripted operator collecting messages and a recording output standing where a printer or preview
 * would be. FormShow loads the stored choice and the template list, the tests then change checks
 * and numbers, and Print, Preview or DateInBase act on that state. Data building, archive writing
 * and number advancing arrive through hooks, which the fixture replaces with lambdas over its own
 * counters and switches. The tests therefore read the outcome from three places: the return value,
 * the operator's log, and what the hooks and the output recorded.
 */
#include "core/reports/reportcontrol.h"
#include "core/session/session.h"
#include "recordingoutput.h"
#include "sampledata.h"
#include "scriptedoperator.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using provixm::session::WorkingMode;

using namespace provixm;
using namespace provixm::reports;

namespace {

// The messages are compared as whole strings with the operator's log, so a change of wording in
// the control has to be repeated here.
const QString kNoMeters = "Нет выбранных счетчиков.";
const QString kNoNumber = "Необходимо ввести номера всех выбранных счетчиков.";
const QString kNoTemplate = "Необходимо выбрать шаблон для отчета.";
const QString kNoFile = "Ошибка! Файл шаблона для отчета не найлен.";
// Stands alone when building or output fails; a template fault appends a line break and the reason
// to it.
const QString kFailed = "Ошибка! Формирования протокола.";

// Members are rebuilt for each test, so files, settings and switches changed by one test don't
// reach the next.
class ReportControlTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings, templates and the folder object take their paths from this directory, so
        // nothing below makes sense without it.
        ASSERT_TRUE(work.isValid());
        QDir(work.path()).mkpath("Report");
        // Working on copies lets tests delete and add templates without touching the source
        // directory. The copy results are not checked here; a file that failed to copy shows up as
        // a difference in the expected template lists.
        for (const char* name : {"protocol.html", "group_protocol.html", "manual_protocol.html"})
            QFile::copy(QStringLiteral(PROVIXM_REPORT_DIR "/") + name,
                        work.path() + "/Report/" + name);
        // The outer section is closed while the inner one is still open. The text still names
        // datasets, so the template is offered in the list and fails only when it is rendered.
        writeTemplate("broken.html", "{{#Тип}}{{#Параметры}}{{/Тип}}");
        session.setWorkingMode(WorkingMode::AutoVerification);
        session.Stend.ChannelInUse = {true, true, true};
        // The counter lets a test prove that an action stopped before any data was built. The data
        // is filled in even when buildWorks is false, so the return value alone signals the
        // failure.
        control.hooks().BuildReportData = [this](ReportData& d) {
            ++builds;
            d = sample::AutomaticData(3);
            return buildWorks;
        };
        // Records the row count of the data passed in, which ties the archive call to what
        // BuildReportData produced: three channels give an entry of 3. The result of find is
        // dereferenced directly, so data given to this hook must contain that dataset.
        control.hooks().WriteArchive = [this](const ReportData& d) {
            archived.append(d.find("Параметры")->rowCount());
            return archiveWorks;
        };
        // Reads the member at call time, so a test can switch it between two previews.
        control.hooks().AutoInc = [this] { return autoInc; };
        control.hooks().AdvanceProtocolNumber = [this] { ++protocolNumber; };
    }

    // Truncate replaces an existing file of that name. A failed ASSERT leaves just this helper,
    // and the calling test carries on.
    void writeTemplate(const QString& name, const QByteArray& text) {
        QFile f(work.path() + "/Report/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    }

    // Shows the window with every channel checked and numbered, and `name` selected.
    void ShowReadyWith(const QString& name) {
        // The name has to be stored before FormShow, which reads it to choose the selected
        // template. An empty name is allowed and leaves nothing selected.
        settings.setValue("report/reportname", name);
        control.FormShow();
        // Fills in numbers for channels 1 to 3, so that the selection check passes and a test
        // meets only the condition it sets up itself.
        for (int n = 1; n <= 3; ++n)
            control.setMeterNumber(n, QStringLiteral("M%1").arg(n));
        ASSERT_EQ(control.selectedTemplate(), name);
    }

    // Declaration order matters: the directory comes first because the settings and the folder
    // take their paths from it, and the control comes last because it is built from the members
    // above. Destruction runs the other way round, so the control goes before the objects it was
    // given.
    QTemporaryDir work;
    QSettings settings{work.path() + "/settings.ini", QSettings::IniFormat};
    data::SettingsAccessor accessor{settings};
    testsupport::ScriptedOperator ui;
    session::Session session{ui};
    TemplateFolder folder{work.path()};
    testsupport::RecordingOutput output;
    ReportControl control{session, folder, accessor, output};
    int builds = 0;
    bool buildWorks = true;
    // One entry per archive write, so the list shows both how often the hook ran and with how many
    // rows.
    QList<int> archived;
    bool archiveWorks = true;
    bool autoInc = true;
    // Starts at the number the sample protocols carry, but isn't fed into them: the hooks fill the
    // report from fixed sample data, and this counter records nothing but calls to
    // AdvanceProtocolNumber.
    int protocolNumber = 125;
};

} // namespace

// Covers the combinations of use and stored value: in use with "0" is unchecked, not in use stays
// unchecked although "1" is stored, and in use with no stored value is checked.
TEST_F(ReportControlTest, ShowLoadsChannelChoiceAndTemplateList) {
    session.Stend.ChannelInUse = {true, false, true};
    settings.setValue("report/CBname1", "0");
    settings.setValue("report/CBname2", "1");
    settings.setValue("report/reportname", "protocol.html");
    control.FormShow();
    EXPECT_TRUE(control.boxesVisible());
    EXPECT_TRUE(control.channelEnabled(1));
    EXPECT_FALSE(control.channelChecked(1)); // stored "0"
    EXPECT_FALSE(control.channelEnabled(2)); // not in use: disabled and unchecked
    EXPECT_FALSE(control.channelChecked(2));
    EXPECT_TRUE(control.channelChecked(3)); // missing: checked
    // Sorted by name; manual_protocol.html is in the folder too but isn't offered in automatic
    // verification.
    EXPECT_EQ(control.templates(),
              QStringList({"broken.html", "group_protocol.html", "protocol.html"}));
    EXPECT_EQ(control.selectedTemplate(), "protocol.html");
}

// An empty name selects nothing, while a name that isn't in the list falls back to the first
// entry. The comparison is case-sensitive, so "Protocol.html" counts as missing and gives
// broken.html.
TEST_F(ReportControlTest, StoredTemplateNameSelection) {
    const struct {
        const char* stored;
        const char* selected;
    } cases[] = {{"", ""},
                 {"group_protocol.html", "group_protocol.html"},
                 {"gone.html", "broken.html"},
                 {"Protocol.html", "broken.html"}};
    for (const auto& c : cases) {
        settings.setValue("report/reportname", QString::fromUtf8(c.stored));
        // The same control is shown again for each row, so FormShow must replace the selection
        // left by the row before.
        control.FormShow();
        EXPECT_EQ(control.selectedTemplate(), QString::fromUtf8(c.selected)) << c.stored;
    }
}

TEST_F(ReportControlTest, ManualModeHidesBoxesAndOffersManualTemplates) {
    session.setWorkingMode(WorkingMode::Manual);
    control.FormShow();
    EXPECT_FALSE(control.boxesVisible());
    EXPECT_EQ(control.templates(), QStringList({"manual_protocol.html"}));
}

TEST_F(ReportControlTest, ConverterTestDropsGroupTemplates) {
    // Set before FormShow, because the kind decides which templates the list receives.
    control.setMeasureKind(MeasureKind::ConverterError);
    control.FormShow();
    EXPECT_EQ(control.templates(), QStringList({"broken.html", "protocol.html"}));
}

TEST_F(ReportControlTest, CloseStoresChoiceAsStrings) {
    session.Stend.ChannelInUse = {true, false, true};
    // Gives the unused channel a stored "1", so that the "0" found after closing must have been
    // written by FormClose.
    settings.setValue("report/CBname2", "1");
    control.FormShow();
    // Looks the index up by name, since the position depends on which files are in the folder.
    control.setSelectedIndex(int(control.templates().indexOf("group_protocol.html")));
    control.setChannelChecked(3, false);
    control.FormClose();
    // Writes pending changes to the ini file before the second settings object reads it.
    settings.sync();
    const QSettings stored(work.path() + "/settings.ini", QSettings::IniFormat);
    EXPECT_EQ(stored.value("report/reportname").toString(), "group_protocol.html");
    EXPECT_EQ(stored.value("report/CBname1").toString(), "1");
    EXPECT_EQ(stored.value("report/CBname2").toString(), "0"); // not in use: overwritten
    EXPECT_EQ(stored.value("report/CBname3").toString(), "0");
}

// Channel 1 is not in use, so SelectAll must skip it. DeSelectAll runs first because FormShow
// already checks the used channels that have no stored value.
TEST_F(ReportControlTest, SelectAllLeavesChannelsNotInUseUnchecked) {
    session.Stend.ChannelInUse = {false, true, true};
    control.FormShow();
    control.DeSelectAll();
    EXPECT_FALSE(control.channelChecked(2));
    control.SelectAll();
    EXPECT_FALSE(control.channelChecked(1));
    EXPECT_TRUE(control.channelChecked(2));
    EXPECT_TRUE(control.channelChecked(3));
}

TEST_F(ReportControlTest, RefreshKeepsTheCurrentChoice) {
    ShowReadyWith("protocol.html");
    // Both changes happen on disk after the window was shown, so the new first entry can come only
    // from Refresh reading the folder again. The list goes from broken, group_protocol, protocol
    // to another, group_protocol, protocol.
    QFile::remove(work.path() + "/Report/broken.html");
    writeTemplate("another.html", "{{#Тип}}{{/Тип}}");
    control.Refresh();
    EXPECT_EQ(control.templates().first(), "another.html");
    EXPECT_EQ(control.selectedTemplate(), "protocol.html");
}

// The second row fails because channel 3 is checked without a number. In the third, channel 2 has
// no number either but is unchecked, so it doesn't matter. Mode 3 goes on with nothing checked or
// numbered.
TEST_F(ReportControlTest, CheckSelectionMessages) {
    const struct {
        int mode;
        std::array<bool, 3> checked;
        std::array<const char*, 3> numbers;
        bool goesOn;
        QString message;
    } cases[] = {
        {2, {false, false, false}, {"1", "2", "3"}, false, kNoMeters},
        {1, {true, false, true}, {"1", "", ""}, false, kNoNumber},
        {2, {true, false, true}, {"1", "", "3"}, true, ""},
        {3, {false, false, false}, {"", "", ""}, true, ""},
    };
    for (const auto& c : cases) {
        session.setWorkingMode(provixm::session::WorkingModeFromNumber(c.mode));
        control.FormShow();
        // Checks are set after FormShow, which would otherwise overwrite them with the stored
        // choice.
        for (int n = 1; n <= 3; ++n) {
            control.setChannelChecked(n, c.checked[n - 1]);
            control.setMeterNumber(n, QString::fromUtf8(c.numbers[n - 1]));
        }
        // One operator serves the whole table, so messages of the previous row must go first.
        ui.log.clear();
        EXPECT_EQ(control.CheckSelection(), c.goesOn);
        // An empty message in the table means an empty log, not a log holding one empty string.
        EXPECT_EQ(ui.log, c.message.isEmpty() ? QStringList() : QStringList{c.message});
    }
}

TEST_F(ReportControlTest, PrintNeedsASelectedTemplate) {
    ShowReadyWith("");
    EXPECT_FALSE(control.Print());
    EXPECT_EQ(ui.log, QStringList{kNoTemplate});
    EXPECT_EQ(builds, 0);
}

TEST_F(ReportControlTest, PrintOfAVanishedTemplateFile) {
    ShowReadyWith("protocol.html");
    // Removed after the window was shown, so the name is still selected and Print itself has to
    // notice the missing file, before it builds any data.
    QFile::remove(work.path() + "/Report/protocol.html");
    EXPECT_FALSE(control.Print());
    EXPECT_EQ(ui.log, QStringList{kNoFile});
    EXPECT_EQ(builds, 0);
    EXPECT_TRUE(output.printed.isEmpty());
}

// Auto-increment is on in the fixture, so the unchanged 125 shows that printing does not advance
// the number.
TEST_F(ReportControlTest, PrintRendersTheProtocolWithoutAdvancingTheNumber) {
    ShowReadyWith("protocol.html");
    EXPECT_TRUE(control.Print());
    EXPECT_TRUE(ui.log.isEmpty());
    ASSERT_EQ(output.printed.size(), 1);
    EXPECT_TRUE(output.printed[0].contains("ПРОТОКОЛ ПОВЕРКИ № 125"));
    EXPECT_EQ(protocolNumber, 125);
}

// The opening tag {{#Тип}} takes 8 characters, so the unclosed section starts at position 9, as
// the message says. Print and Preview both report it, and rendering fails before any output is
// made or the number moves on.
TEST_F(ReportControlTest, BrokenTemplateGivesTheErrorAndChangesNothing) {
    ShowReadyWith("broken.html");
    EXPECT_FALSE(control.Print());
    EXPECT_FALSE(control.Preview());
    // The message names the template's fault: the section left open where it was opened.
    const QString why = kFailed + "\nШаблон broken.html. Строка 1, позиция 9: раздел "
                                  "«Параметры» не закрыт";
    EXPECT_EQ(ui.log, QStringList({why, why}));
    EXPECT_TRUE(output.printed.isEmpty());
    EXPECT_TRUE(output.previewed.isEmpty());
    EXPECT_EQ(protocolNumber, 125);
    EXPECT_TRUE(control.dateInBaseEnabled());
    EXPECT_FALSE(control.archiveSaved());
}

// Takes the step through its ways of failing: the build hook returns false, the build hook throws,
// and the output refuses a print and a preview. The operator sees the same plain message for each,
// without the exception's text.
TEST_F(ReportControlTest, FailuresInsideTheGuardedStep) {
    ShowReadyWith("protocol.html");
    buildWorks = false;
    EXPECT_FALSE(control.Preview());
    buildWorks = true;
    control.hooks().BuildReportData = [](ReportData&) -> bool { throw std::runtime_error("x"); };
    EXPECT_FALSE(control.Print());
    // The throwing hook stays installed until replaced, so a working one is needed before the
    // output can be the part that fails.
    control.hooks().BuildReportData = [](ReportData& d) {
        d = sample::AutomaticData(1);
        return true;
    };
    output.works = false;
    EXPECT_FALSE(control.Print());
    EXPECT_FALSE(control.Preview());
    EXPECT_EQ(ui.log, QStringList({kFailed, kFailed, kFailed, kFailed}));
    // Two previews failed with auto-increment on, and neither used up a number.
    EXPECT_EQ(protocolNumber, 125);
}

// A cancelled action returns false like a failed one; the empty log is what tells them apart.
TEST_F(ReportControlTest, CancelledPrintOrPreviewIsNoFailure) {
    ShowReadyWith("protocol.html");
    output.cancelled = true;
    EXPECT_FALSE(control.Print());
    EXPECT_EQ(protocolNumber, 125);
    EXPECT_FALSE(control.Preview());
    EXPECT_TRUE(ui.log.isEmpty()) << ui.log.join('|').toStdString();
    // The recording output keeps the document even when cancelled, which shows that rendering had
    // finished by then.
    EXPECT_EQ(output.printed.size(), 1);
    EXPECT_EQ(output.previewed.size(), 1);
    // The preview was prepared: the next protocol gets the next number.
    EXPECT_EQ(protocolNumber, 126);
    EXPECT_TRUE(control.dateInBaseEnabled());
}

// Two previews take the number from 125 to 127. The third, with auto-increment off, still succeeds
// and is shown but leaves 127 in place.
TEST_F(ReportControlTest, PreviewAdvancesTheProtocolNumberWhenAutoInc) {
    ShowReadyWith("group_protocol.html");
    EXPECT_TRUE(control.Preview());
    EXPECT_TRUE(control.Preview());
    EXPECT_EQ(protocolNumber, 127);
    autoInc = false;
    EXPECT_TRUE(control.Preview());
    EXPECT_EQ(protocolNumber, 127);
    EXPECT_EQ(output.previewed.size(), 3);
    EXPECT_TRUE(ui.log.isEmpty());
}

TEST_F(ReportControlTest, ManualModeSkipsTheChannelChecks) {
    session.setWorkingMode(WorkingMode::Manual);
    settings.setValue("report/reportname", "manual_protocol.html");
    control.FormShow();
    // With nothing checked, automatic verification would stop with the "no meters" message; manual
    // mode must get past this point.
    control.DeSelectAll();
    // The manual template needs manual data, so the fixture's automatic sample is replaced.
    control.hooks().BuildReportData = [](ReportData& d) {
        d = sample::ManualData();
        return true;
    };
    EXPECT_TRUE(control.Print());
    ASSERT_EQ(output.printed.size(), 1);
    EXPECT_TRUE(output.printed[0].contains("ПРОТОКОЛ ИСПЫТАНИЙ № 125"));
}

// The second call returns false silently: nothing is written and nothing is logged. The saved
// state lives in the session, and clearing it there is enough to enable the action again.
TEST_F(ReportControlTest, SaveToArchiveOncePerTest) {
    ShowReadyWith(""); // no template is needed for saving
    EXPECT_TRUE(control.DateInBase());
    EXPECT_EQ(archived, QList<int>{3});
    EXPECT_FALSE(control.dateInBaseEnabled());
    EXPECT_TRUE(control.archiveSaved());
    EXPECT_FALSE(control.DateInBase()); // once per test
    EXPECT_EQ(archived, QList<int>{3});
    session.ResetAllResults(); // a new test re-arms the action
    EXPECT_TRUE(control.reportData().datasets().isEmpty());
    session.setArchiveSaved(false);
    EXPECT_TRUE(control.dateInBaseEnabled());
    EXPECT_TRUE(ui.log.isEmpty());
}

// Goes through a refused selection, an archive hook that returns false and one that throws. After
// these the action must still be enabled, so the operator can try again.
TEST_F(ReportControlTest, FailedSaveLeavesTheActionArmed) {
    ShowReadyWith("");
    control.DeSelectAll();
    EXPECT_FALSE(control.DateInBase());
    EXPECT_EQ(ui.log, QStringList{kNoMeters});
    // The selection check comes before the build, so a refused save costs no data collection.
    EXPECT_EQ(builds, 0);
    control.SelectAll();
    archiveWorks = false;
    EXPECT_FALSE(control.DateInBase());
    control.hooks().WriteArchive = [](const ReportData&) -> bool {
        throw std::runtime_error("database is locked");
    };
    EXPECT_FALSE(control.DateInBase());
    // Unlike the report step, saving passes the exception's text on to the operator.
    EXPECT_EQ(ui.log.last(), "Ошибка: database is locked");
    EXPECT_TRUE(control.dateInBaseEnabled());
    EXPECT_FALSE(control.archiveSaved());
}
