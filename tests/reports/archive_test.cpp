/*
 * Follows a finished test from the session into the archive tables and back out as a printed or
 * reprinted protocol. A test loads a sample session, builds report datasets from it and writes
 * them, either directly through the assembly or by way of ReportControl or FinishedTestReport. The
 * stored rows are then read with plain SQL, and reprints are rebuilt from the file. Session,
 * database and message capture come from the fixture and are shared by these steps. Datasets have
 * to be built again after the session or the selection changes, since the writer takes its values
 * from them.
 */
#include "archivefixture.h"
#include "core/catalog/archivereprint.h"
#include "core/catalog/archivesearch.h"
#include "core/data/uncertaintystore.h"
#include "core/reports/archivewriter.h"
#include "core/reports/finishedtestreport.h"
#include "core/reports/protocoloutput.h"
#include "core/reports/reportcontrol.h"
#include "core/reports/testreferences.h"
#include "recordingoutput.h"

#include <QDir>
#include <QFile>
#include <QSettings>

using namespace provixm;
using namespace provixm::reports;
using provixm::reports::test::ArchiveTest;

TEST_F(ArchiveTest, TwoPlacesOfFivePointsGiveOneTestTwoMetersTenPoints) {
    // Five points with places 1 and 3 in use, hence 2 * 5 = 10 results.
    sample::LoadFinishedTest(session, 5, {true, false, true});
    ReportData data;
    assembly->Build(AllChecked(), data);
    ASSERT_TRUE(assembly->WriteArchive(data));
    EXPECT_TRUE(ui.messages.isEmpty());
    EXPECT_TRUE(ui.errors.isEmpty());

    ASSERT_EQ(Count("TMeasure"), 1);
    ASSERT_EQ(Count("TPositionCH"), 2);
    ASSERT_EQ(Count("TResult"), 10);
    const qint64 measure = Scalar("select PIndex from TMeasure").toLongLong();
    EXPECT_EQ(Scalar("select PPointerTip from TMeasure").toInt(), dm->currentTip()->PIndex);
    EXPECT_EQ(Scalar("select PPointerTest from TMeasure").toLongLong(), *dm->currentTestKey());
    // The date is kept as ISO text, so the expected value is formatted the same way before
    // comparing.
    EXPECT_EQ(Scalar("select PDate from TMeasure").toString(),
              data.find("Тип")->value(0, "PDate").toDateTime().toString(Qt::ISODate));
    for (int place : {1, 3}) {
        SCOPED_TRACE(place);
        // A place number repeats from test to test, so a meter's row is found by place and test
        // key together.
        const QVariant key =
            Scalar("select PIndex from TPositionCH where PPositionCh = ? and PSecIndex = ?",
                   {place, measure});
        ASSERT_TRUE(key.isValid());
        // The sample number is 100 followed by the place: 1001 and 1003.
        EXPECT_EQ(Scalar("select PNumber from TPositionCH where PIndex = ?", {key}).toString(),
                  QStringLiteral("100%1").arg(place));
        EXPECT_EQ(Scalar("select count(*) from TResult where PSecIndex = ?", {key}).toInt(), 5);
        // Ordering by row key shows that the points were inserted in their own order and not
        // merely that all five are present.
        EXPECT_EQ(Scalar("select group_concat(PPointNumber) from (select PPointNumber from "
                         "TResult where PSecIndex = ? order by PIndex)",
                         {key})
                      .toString(),
                  "1,2,3,4,5");
    }
    // The columns of one point as the protocol shows them.
    QSqlQuery q(dm->database());
    ASSERT_TRUE(q.exec("select r.PKM, r.PPhaseUA, r.PAngle, r.PTimeS, r.PMeasure, r.PPersentI, "
                       "p.PTotal, p.PSchDevS, p.PSensitivity from TResult r join TPositionCH p "
                       "on r.PSecIndex = p.PIndex where p.PPositionCh = 3 and r.PPointNumber = 2"));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), "0.5 L");
    EXPECT_EQ(q.value(1).toInt(), 1);
    EXPECT_EQ(q.value(2).toInt(), 60);
    EXPECT_EQ(q.value(3).toString(), "10");
    // Point records count from 1 but the places inside them from 0, so point 2 of place 3 is
    // PointResults[2].MeanResult[2].
    EXPECT_DOUBLE_EQ(q.value(4).toDouble(), session.PointResults[2].MeanResult[2]);
    EXPECT_DOUBLE_EQ(q.value(5).toDouble(), 10);
    EXPECT_EQ(q.value(6).toInt(), 1);
    // A check that was not carried out is stored as words in this column, and as 0 in the next
    // one.
    EXPECT_EQ(q.value(7).toString(), "Не проводился");
    EXPECT_EQ(q.value(8).toInt(), 0);
}

TEST_F(ArchiveTest, MeterWithoutMeasuredPointsAndWithoutVerdict) {
    sample::LoadFinishedTest(session, 3, {true, true, false});
    // Place 2 measured nothing; place 1 did not reach the last point.
    for (int p = 1; p <= 3; ++p)
        session.PointResults[p].MeanResult[1] = session::PointRecord::kNotMeasured;
    session.PointResults[3].MeanResult[0] = session::PointRecord::kNotMeasured;
    ReportData data;
    assembly->Build(AllChecked(), data);
    ASSERT_TRUE(assembly->WriteArchive(data));
    // A place in use keeps its meter row even when it has no measured value.
    EXPECT_EQ(Count("TPositionCH"), 2);
    EXPECT_EQ(Scalar("select count(*) from TResult r join TPositionCH p on r.PSecIndex = "
                     "p.PIndex where p.PPositionCh = 2")
                  .toInt(),
              0);
    // Both rows belong to place 1, for points 1 and 2; unmeasured points get no row instead of a
    // zero.
    EXPECT_EQ(Count("TResult"), 2);
    // With point 3 missing there is no verdict. NULL keeps that apart from a real verdict code.
    const QVariant total = Scalar("select PTotal from TPositionCH where PPositionCh = 1");
    EXPECT_TRUE(total.isNull());
}

TEST_F(ArchiveTest, TextsTooLongForTheArchiveAreRefusedBeforeWriting) {
    sample::LoadFinishedTest(session, 2, {true, true, true});
    ReportSelection s = AllChecked();
    // Numbers count from 0, so this is the meter at place 2. One character less is accepted
    // further down.
    s.Numbers[1] = "1234567890123456"; // 16 characters
    ReportData data;
    assembly->Build(s, data);
    EXPECT_FALSE(assembly->WriteArchive(data));
    ASSERT_EQ(ui.messages.size(), 1);
    EXPECT_TRUE(ui.messages[0].contains("Номер счетчика места 2")) << ui.messages[0].toStdString();
    EXPECT_TRUE(ui.messages[0].contains("1234567890123456"));
    // Counts cannot be negative, so a sum of 0 means that all three tables are empty.
    EXPECT_EQ(Count("TMeasure") + Count("TPositionCH") + Count("TResult"), 0);

    s.Numbers[1] = "123456789012345"; // fits exactly
    QVector<data::TestPoint> rows = session.Points.Rows();
    // Row 1 is point 2. The number is short enough by now, so the refusal can only come from this
    // text of 8 characters; the 6 characters of "-0.5 L" pass later.
    rows[1].PKM = -0.866; // "-0.866 L"
    session.Points.SetRows(rows);
    // The changed points reach the writer only through a fresh build.
    assembly->Build(s, data);
    EXPECT_FALSE(assembly->WriteArchive(data));
    ASSERT_EQ(ui.messages.size(), 2);
    // Both places share the bad point, and the message names the first of them.
    EXPECT_TRUE(ui.messages[1].contains("Коэффициент мощности \"-0.866 L\" точки 2 места 1"))
        << ui.messages[1].toStdString();
    EXPECT_EQ(Count("TMeasure") + Count("TPositionCH") + Count("TResult"), 0);

    rows[1].PKM = -0.5; // "-0.5 L" fits
    session.Points.SetRows(rows);
    assembly->Build(s, data);
    EXPECT_TRUE(assembly->WriteArchive(data));
    EXPECT_EQ(Scalar("select PNumber from TPositionCH where PPositionCh = 2").toString(),
              "123456789012345");
}

TEST_F(ArchiveTest, FailureInTheMiddleLeavesNothingAndCanBeSavedAgain) {
    sample::LoadFinishedTest(session, 5, {true, true, true});
    // The third point of the second meter cannot be stored.
    ASSERT_TRUE(Exec("create trigger refuse before insert on TResult when new.PPointNumber = 3 "
                     "and (select count(*) from TPositionCH) = 2 begin select raise(abort, "
                     "'forced failure'); end"));
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    data::SettingsAccessor accessor(settings);
    TemplateFolder folder(dir.path());
    testsupport::RecordingOutput output;
    // The save goes through the control here, because the state of its archive action after a
    // failure matters as much as the rows.
    ReportControl control(session, folder, accessor, output);
    assembly->Install(control);
    control.FormShow();
    for (int n = 1; n <= 3; ++n)
        control.setMeterNumber(n, QStringLiteral("M%1").arg(n));

    EXPECT_FALSE(control.DateInBase());
    ASSERT_EQ(ui.errors.size(), 1);
    EXPECT_TRUE(ui.errors[0].contains("forced failure")) << ui.errors[0].toStdString();
    // When the trigger fired, the test row, two meters and 5 + 2 = 7 results had already been
    // inserted. Empty tables therefore show that the whole save was rolled back.
    EXPECT_EQ(Count("TMeasure"), 0);
    EXPECT_EQ(Count("TPositionCH"), 0);
    EXPECT_EQ(Count("TResult"), 0);
    // After a failed save the action stays available and the session does not count as archived,
    // which makes the second try possible.
    EXPECT_TRUE(control.dateInBaseEnabled());
    EXPECT_FALSE(session.ArchiveSaved());

    ASSERT_TRUE(Exec("drop trigger refuse"));
    // The same control and session are used again with nothing re-entered: 3 places of 5 points
    // give 15 results.
    EXPECT_TRUE(control.DateInBase());
    EXPECT_EQ(Count("TMeasure"), 1);
    EXPECT_EQ(Count("TPositionCH"), 3);
    EXPECT_EQ(Count("TResult"), 15);
    EXPECT_FALSE(control.dateInBaseEnabled());
    EXPECT_TRUE(session.ArchiveSaved());
    EXPECT_FALSE(session.ADateInBase.Enabled());

    // Once per test; a new test re-arms the action.
    EXPECT_FALSE(control.DateInBase());
    // The refused repeat must not have added a second copy.
    EXPECT_EQ(Count("TMeasure"), 1);
    session.ResetAllResults();
    sample::LoadFinishedTest(session, 5, {true, true, true});
    EXPECT_TRUE(control.DateInBase());
    EXPECT_EQ(Count("TMeasure"), 2);
    // Two saved tests of 15 results each.
    EXPECT_EQ(Count("TResult"), 30);
}

TEST_F(ArchiveTest, OpenArchiveDatasetsShowTheNewRows) {
    // The datasets are opened before the save and not reopened by the test, so the new rows show
    // only if writing brings open datasets up to date.
    ASSERT_TRUE(dm->openArchive());
    sample::LoadFinishedTest(session, 2, {true, false, false});
    ReportData data;
    assembly->Build(AllChecked(), data);
    ASSERT_TRUE(assembly->WriteArchive(data));
    // One place with two points.
    EXPECT_EQ(dm->ADOMeasure().count(), 1);
    EXPECT_EQ(dm->ADOPositionCH().count(), 1);
    EXPECT_EQ(dm->ADOResult().count(), 2);
}

TEST_F(ArchiveTest, PreviewAdvancesTheProtocolNumberInTheFile) {
    const int before = Scalar("select NumProtocol from TProtocol").toInt();
    ASSERT_TRUE(Exec("update TProtocol set AutoInc = 1"));
    // The flag was changed by plain SQL behind the dataset's back, so the dataset is opened again
    // to pick it up.
    ASSERT_TRUE(dm->ADOProtocolSetup().open());
    sample::LoadFinishedTest(session, 3, {true, true, true});
    // The template has to lie in the Report folder below the folder given to TemplateFolder, under
    // the name stored in the settings.
    QDir(dir.path()).mkpath("Report");
    ASSERT_TRUE(
        QFile::copy(PROVIXM_REPORT_DIR "/protocol.html", dir.filePath("Report/protocol.html")));
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    data::SettingsAccessor accessor(settings);
    settings.setValue("report/reportname", "protocol.html");
    TemplateFolder folder(dir.path());
    testsupport::RecordingOutput output;
    ReportControl control(session, folder, accessor, output);
    assembly->Install(control);
    control.FormShow();
    for (int n = 1; n <= 3; ++n)
        control.setMeterNumber(n, QStringLiteral("M%1").arg(n));

    EXPECT_TRUE(control.Preview());
    EXPECT_TRUE(control.Preview());
    EXPECT_TRUE(control.Print());
    // Previews move the number and printing does not. Starting from 10, two previews leave 12; the
    // print then shows 12 and leaves it there.
    EXPECT_EQ(Scalar("select NumProtocol from TProtocol").toInt(), before + 2);
    ASSERT_EQ(output.previewed.size(), 2);
    // The protocol just shown carries the number before the advance.
    EXPECT_TRUE(output.previewed[0].contains(QStringLiteral("ПРОТОКОЛ ПОВЕРКИ № %1").arg(before)));
    EXPECT_TRUE(
        output.printed[0].contains(QStringLiteral("ПРОТОКОЛ ПОВЕРКИ № %1").arg(before + 2)));

    // With the flag off a preview shows the protocol without moving the number.
    ASSERT_TRUE(Exec("update TProtocol set AutoInc = 0"));
    ASSERT_TRUE(dm->ADOProtocolSetup().open());
    EXPECT_TRUE(control.Preview());
    EXPECT_EQ(Scalar("select NumProtocol from TProtocol").toInt(), before + 2);
    EXPECT_TRUE(ui.messages.isEmpty());
}

TEST_F(ArchiveTest, FinishedTestReportArchivesAndPrints) {
    sample::LoadFinishedTest(session, 4, {true, true, false});
    testsupport::RecordingOutput output;
    FinishedTestReport report(session, *dm);
    FinishedTestReport::Options o;
    // Numbers are listed by place. The third may stay empty because place 3 is not in use.
    o.Numbers = {"N-1", "", ""};
    o.Archive = true;
    o.TemplatePath = PROVIXM_REPORT_DIR "/protocol.html";
    o.Output = &output;
    // Place 2 is in use and checked but has no number.
    EXPECT_FALSE(report.run(o));
    EXPECT_EQ(ui.messages, QStringList{"Необходимо ввести номера всех выбранных счетчиков."});
    // The numbers are checked before saving, so the refused run left nothing in the archive.
    EXPECT_EQ(Count("TMeasure"), 0);

    // The number given for unused place 3 is ignored both in the archive and on paper.
    o.Numbers = {"N-1", "N-2", "N-3"};
    ASSERT_TRUE(report.run(o));
    EXPECT_EQ(Count("TMeasure"), 1);
    EXPECT_EQ(Count("TPositionCH"), 2); // place 3 is not in use
    // Two places of four points.
    EXPECT_EQ(Count("TResult"), 8);
    EXPECT_TRUE(session.ArchiveSaved());
    ASSERT_EQ(output.printed.size(), 1);
    EXPECT_TRUE(output.printed[0].contains("N-2"));
    EXPECT_FALSE(output.printed[0].contains("N-3"));

    // The test is archived once; the protocol alone can still be printed.
    EXPECT_FALSE(report.run(o));
    // Leaving out the archive step is what lets the second run through; the test count stays at 1
    // while a second protocol is printed.
    o.Archive = false;
    EXPECT_TRUE(report.run(o));
    EXPECT_EQ(Count("TMeasure"), 1);
    EXPECT_EQ(output.printed.size(), 2);

    // Archiving is still off here, so the missing template is the only reason for the refusal.
    o.TemplatePath = dir.filePath("missing.html");
    EXPECT_FALSE(report.run(o));
    EXPECT_EQ(ui.messages.last(), "Ошибка! Файл шаблона для отчета не найлен.");
}

// The number a reprint from the archive carries, read through the reprint path.
int ReprintedNumber(QSqlDatabase db, qint64 measure) {
    ReportData data;
    QString error;
    // A failed build gives -1, as does a missing or empty protocol dataset below, so neither can
    // pass for an expected number.
    if (!catalog::ArchiveReprint::Build(db, measure, data, &error))
        return -1;
    const ReportDataset* protocol = data.find(QStringLiteral("Данные для протокола"));
    return protocol && protocol->rowCount() > 0 ? protocol->value(0, "NumProtocol").toInt() : -1;
}

TEST_F(ArchiveTest, AReprintCarriesTheNumberTheTestWasFirstPrintedWith) {
    // The steps below share one counter and depend on their order: it goes from first to first +
    // 2, then first + 3, and is later set to 40 and 41 by hand.
    const int first = Scalar("select NumProtocol from TProtocol").toInt();
    ASSERT_TRUE(Exec("update TProtocol set AutoInc = 1"));
    ASSERT_TRUE(dm->ADOProtocolSetup().open());
    QDir(dir.path()).mkpath("Report");
    ASSERT_TRUE(
        QFile::copy(PROVIXM_REPORT_DIR "/protocol.html", dir.filePath("Report/protocol.html")));
    QSettings settings(dir.filePath("settings.ini"), QSettings::IniFormat);
    data::SettingsAccessor accessor(settings);
    settings.setValue("report/reportname", "protocol.html");
    TemplateFolder folder(dir.path());
    testsupport::RecordingOutput output;
    ReportControl control(session, folder, accessor, output);
    assembly->Install(control);
    // Keys grow with each save, so the highest one belongs to the test just archived.
    const auto lastMeasure = [this] {
        return Scalar("select max(PIndex) from TMeasure").toLongLong();
    };

    // Previewed twice, then archived: the first preview's number.
    session.ResetAllResults(); // a new test starts
    sample::LoadFinishedTest(session, 3, {true, true, true});
    control.FormShow();
    for (int n = 1; n <= 3; ++n)
        control.setMeterNumber(n, QStringLiteral("M%1").arg(n));
    ASSERT_TRUE(control.Preview());
    ASSERT_TRUE(control.Preview());
    ASSERT_TRUE(control.DateInBase());
    const qint64 previewedFirst = lastMeasure();
    // The two previews used first and first + 1. The counter stands at first + 2, yet the test
    // keeps the number of the earlier preview.
    EXPECT_EQ(Scalar("select NumProtocol from TProtocol").toInt(), first + 2);
    EXPECT_EQ(ReprintedNumber(dm->database(), previewedFirst), first);

    // The next test archived first, then previewed: the number of that preview.
    session.ResetAllResults(); // a new test starts
    sample::LoadFinishedTest(session, 3, {true, true, true});
    control.FormShow();
    ASSERT_TRUE(control.DateInBase());
    const qint64 archivedFirst = lastMeasure();
    // At the save there was no number to keep, so this preview has to attach its number, first +
    // 2, to the test already archived. It also moves the counter to first + 3.
    ASSERT_TRUE(control.Preview());
    EXPECT_EQ(ReprintedNumber(dm->database(), archivedFirst), first + 2);

    // A test never printed takes the number next in turn, and keeps none.
    session.ResetAllResults(); // a new test starts
    sample::LoadFinishedTest(session, 3, {true, true, true});
    control.FormShow();
    ASSERT_TRUE(control.DateInBase());
    const qint64 neverPrinted = lastMeasure();
    // This only borrows the counter's present value; setting the counter to 40 below changes what
    // the same reprint shows.
    EXPECT_EQ(ReprintedNumber(dm->database(), neverPrinted), first + 3);
    ASSERT_TRUE(Exec("update TProtocol set NumProtocol = 40"));
    ASSERT_TRUE(dm->ADOProtocolSetup().open());
    EXPECT_EQ(ReprintedNumber(dm->database(), neverPrinted), 40);
    // A number that was kept does not follow the counter.
    EXPECT_EQ(ReprintedNumber(dm->database(), previewedFirst), first);

    // The runner's path: archived, then printed to its file.
    session.ResetAllResults();
    sample::LoadFinishedTest(session, 2, {true, false, false});
    // This path has no control or preview, so the number has to be attached by the print that
    // follows the save.
    FinishedTestReport report(session, *dm);
    FinishedTestReport::Options o;
    o.Numbers = {"R-1", "", ""};
    o.Archive = true;
    o.TemplatePath = PROVIXM_REPORT_DIR "/protocol.html";
    o.Output = &output;
    ASSERT_TRUE(report.run(o));
    // Moving the counter away from 40 tells a kept number from one borrowed at reprint.
    ASSERT_TRUE(Exec("update TProtocol set NumProtocol = 41"));
    EXPECT_EQ(ReprintedNumber(dm->database(), lastMeasure()), 40);
    EXPECT_TRUE(ui.messages.isEmpty()) << ui.messages.join("; ").toStdString();

    // A deleted test leaves no number behind.
    ASSERT_TRUE(catalog::ArchiveSearch(dm->database())
                    .remove({previewedFirst}, QStringLiteral("проверка"), nullptr));
    EXPECT_EQ(
        Scalar("select count(*) from TProtocolNumber where PMeasure = ?", {previewedFirst}).toInt(),
        0);
}

// The decision rule and every value's budget go into the added tables in the same transaction;
// the nine original tables keep their columns.
TEST_F(ArchiveTest, DecisionRuleAndBudgetsAreArchivedBeside) {
    sample::LoadFinishedTest(session, 3, {true, false, false});
    // Meter class, reference class and decision rule are set before the budgets are added and the
    // report is built, as the verdict and the stored budget both rest on them.
    session.Stend.AccuracyClass = 1;
    session.Uncertainty.ReferenceClass = 0.5;
    session.DecisionRule = data::DecisionRule::GuardBand;
    sample::AddBudgets(session);
    ReportData data;
    assembly->Build(AllChecked(), data);
    ASSERT_TRUE(assembly->WriteArchive(data));
    const qint64 measure = Scalar("select PIndex from TMeasure").toLongLong();
    QSqlDatabase db = dm->database();
    EXPECT_EQ(data::UncertaintyStore::ReadRule(db, measure), "с защитной полосой");
    EXPECT_EQ(Scalar("select PCoverage from TMeasureDecision").toDouble(), 2.0);
    // One budget row for each result: one place with three points.
    ASSERT_EQ(Count("TResultUncertainty"), 3);
    // 0.473 % at PF 1 with U = 0.578 %: too near the limit of 1 % to be sure.
    EXPECT_EQ(Scalar("select PTotal from TPositionCH").toInt(), 3);
    // Point 1 at PF 1: 0.5/√3 from the reference meter.
    const qint64 result = Scalar("select PIndex from TResult where PPointNumber = 1").toLongLong();
    const QVariantList budget = data::UncertaintyStore::ReadResult(db, result);
    // The values are read by position below, so their number must first match the column list. A
    // change in the column order would shift these indexes.
    ASSERT_EQ(budget.size(), data::UncertaintyStore::ResultColumns().size());
    EXPECT_NEAR(budget[0].toDouble(), 0.288675134594813, 1e-15);
    EXPECT_DOUBLE_EQ(budget[6].toDouble(), session.PointResults[1].Uncertainty[0]->Expanded);
    // The count must be 0, which reads as false: no uncertainty column was added to TResult
    // itself.
    EXPECT_FALSE(
        Scalar("select count(*) from pragma_table_info('TResult') where name like 'PU%'").toInt());

    // A reprint from the archive carries the rule and the budgets.
    ReportData reprint;
    QString error;
    // The reprint is built into a fresh ReportData, so what it holds comes from the file and not
    // from the session.
    ASSERT_TRUE(catalog::ArchiveReprint::Build(db, measure, reprint, &error));
    ASSERT_NE(reprint.find("Неопределенность"), nullptr);
    EXPECT_EQ(reprint.find("Неопределенность")->value(0, "PDecisionRule").toString(),
              "с защитной полосой");
    // The stored verdict code 3 shows as this text. Taking U off the limit leaves 1 - 0.578 =
    // 0.422 %, and 0.473 % lies above that though below the limit itself.
    EXPECT_EQ(reprint.find("Параметры")->value(0, "PTotalS").toString(), "Условно годен");
    const ReportDataset* res = reprint.find("Результаты");
    ASSERT_EQ(res->rowCount(), 3);
    // Row 0 is point 1 of place 1, which the session keeps under point 1 and place index 0.
    EXPECT_DOUBLE_EQ(res->value(0, "PUExpanded").toDouble(),
                     session.PointResults[1].Uncertainty[0]->Expanded);
}

TEST_F(ArchiveTest, TestWithoutBudgetsKeepsItsRuleAndNoBudgetRows) {
    // No decision rule is set here, so the stored text is that of the session's default.
    sample::LoadFinishedTest(session, 2, {true, false, false});
    ReportData data;
    assembly->Build(AllChecked(), data);
    ASSERT_TRUE(assembly->WriteArchive(data));
    // The rule is kept even for a test without budgets; no budget row is made up.
    EXPECT_EQ(Scalar("select PDecisionRule from TMeasureDecision").toString(), "простое");
    EXPECT_EQ(Count("TResultUncertainty"), 0);
}

// The operator's decision to go on with an expired standard is kept with the test's copy, also in
// a file whose table was made before the decision had columns, and read back for a reprint.
TEST_F(ArchiveTest, AnExpiredStandardsDecisionIsKeptWithTheTestsCopy) {
    // The table is made beforehand without the decision columns and given a row for test 7, so
    // keeping test 8 has to extend it without losing that row.
    ASSERT_TRUE(Exec("CREATE TABLE TMeasureReference (PMeasure INTEGER NOT NULL, PName TEXT NOT "
                     "NULL, PKind TEXT NOT NULL, PType TEXT NOT NULL, PSerial TEXT NOT NULL, "
                     "PClass REAL NOT NULL, PCertificate TEXT NOT NULL, PValidUntil TEXT NOT "
                     "NULL)"));
    ASSERT_TRUE(Exec("INSERT INTO TMeasureReference VALUES (7, 'Прежний', 'meter', 'ЦЭ7008', "
                     "'0450', 0.05, 'С-1', '2025-01-01')"));
    data::ReferenceStandard meter;
    meter.Name = QStringLiteral("Счетчик образцовый");
    meter.Kind = QStringLiteral("meter");
    meter.Type = QStringLiteral("ЦЭ7008");
    meter.Serial = QStringLiteral("0451");
    meter.AccuracyClass = 0.05;
    meter.Certificate = QStringLiteral("С-17");
    // This runs out two days before the acceptance on 18 December set below.
    meter.ValidUntil = QDate(2026, 12, 16);
    data::ReferenceStandard accepted = meter;
    accepted.ExpiredAcceptedBy = QStringLiteral("petrov");
    accepted.ExpiredAcceptedAt = QDateTime(QDate(2026, 12, 18), QTime(9, 5), Qt::UTC);
    // Only the standard the operator decided on carries the decision.
    data::ReferenceStandard source = meter;
    source.Kind = QStringLiteral("source");
    source.Serial = QStringLiteral("И-9");
    // The two standards share name, type and validity date and differ in kind and serial, so a
    // match by name alone would give the decision to both.
    const QList<data::ReferenceStandard> inUse =
        TestReferences::WithDecisions({meter, source}, {accepted});
    ASSERT_EQ(inUse[0].ExpiredAcceptedBy, QStringLiteral("petrov"));
    ASSERT_TRUE(inUse[1].ExpiredAcceptedBy.isEmpty());

    // Through the report datasets, as the archive save reads them.
    ReportData data;
    // The list goes into a dataset and is read back from it by FromData below, so a field the
    // dataset dropped would be lacking in the archive too.
    data.add(TestReferences::Dataset(inUse));
    const ReportDataset* shown = data.find(QStringLiteral("Эталоны"));
    ASSERT_NE(shown, nullptr);
    // The moment is held in UTC but shown in local time. Converting it here as well keeps the
    // expected text right in whatever time zone the test runs.
    const QString note =
        QStringLiteral("Срок поверки истек; испытание продолжено по решению petrov ") +
        accepted.ExpiredAcceptedAt.toLocalTime().toString("dd.MM.yyyy HH:mm");
    EXPECT_EQ(shown->value(0, "PExpiredNote").toString(), note);
    EXPECT_TRUE(shown->value(1, "PExpiredNote").toString().isEmpty());
    QString error;
    QSqlDatabase db = dm->database();
    ASSERT_TRUE(TestReferences::Keep(db, 8, TestReferences::FromData(data), &error))
        << error.toStdString();

    const QList<data::ReferenceStandard> kept = TestReferences::Of(db, 8);
    ASSERT_EQ(kept.size(), 2);
    EXPECT_EQ(kept[0].ExpiredAcceptedBy, QStringLiteral("petrov"));
    // Date-times compare as moments, so this holds even if the stored value comes back in another
    // time zone.
    EXPECT_EQ(kept[0].ExpiredAcceptedAt, accepted.ExpiredAcceptedAt);
    EXPECT_EQ(kept[0].ExpiredNote(), note);
    EXPECT_TRUE(kept[1].ExpiredNote().isEmpty());
    // One is the older row of test 7, the other the source of test 8. A standard without a
    // decision is stored as NULL and not as an empty text.
    EXPECT_EQ(
        Scalar("SELECT count(*) FROM TMeasureReference WHERE PExpiredAcceptedAt IS NULL").toInt(),
        2);
    // The row from before the columns existed still reads back, with no note.
    ASSERT_EQ(TestReferences::Of(db, 7).size(), 1);
    EXPECT_TRUE(TestReferences::Of(db, 7)[0].ExpiredNote().isEmpty());
}
