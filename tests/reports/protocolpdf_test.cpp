/*
 * Takes finished sample tests all the way to PDF and reads the protocols back as text. Two of the
 * tests build the report data, render them through the individual and the group template and
 * export both; the third leaves archiving and printing to a single call with a printer as its
 * output. Each prepares the session first, since the verdicts and figures on paper follow from the
 * results that the session holds when the data are built.
 */
#include "archivefixture.h"
#include "core/reports/finishedtestreport.h"
#include "core/reports/protocoltemplate.h"
#include "reports_render/printeroutput.h"
#include "reports_render/protocolrenderer.h"

#include <QPrinter>
#include <QProcess>

using namespace provixm;
using namespace provixm::reports;
using provixm::reports::test::ArchiveTest;
using provixm::reports_render::PrinterOutput;
using provixm::reports_render::ProtocolRenderer;

namespace {

// Blanks and line ends are folded, so phrases wrapped on the page are still found. If pdftotext
// does not run, the result is empty and the text checks fail.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace

using ProtocolPdfTest = ArchiveTest;

// The datasets of a real finished test, through the sample templates, into PDF.
TEST_F(ProtocolPdfTest, SampleTemplatesFromTheBuiltDatasets) {
    sample::LoadFinishedTest(session, 4, {true, true, true});
    // Place 2 fails point 3.
    session.PointResults[3].MeanResult[1] = 1.25;
    ReportSelection s = AllChecked();
    s.Numbers = {"0110042", "0110043", "0110044"};
    ReportData data;
    assembly->Build(s, data);
    const auto tip = dm->currentTip();
    const int number = dm->protocol()->NumProtocol;

    ProtocolTemplate individual;
    ASSERT_TRUE(individual.load(PROVIXM_REPORT_DIR "/protocol.html"));
    const auto html = individual.render(data);
    ASSERT_TRUE(html);
    const QString pdf = dir.filePath("protocol.pdf");
    ASSERT_TRUE(ProtocolRenderer::Export(*html, pdf, ProtocolRenderer::Format::Pdf));
    const QString text = PdfText(pdf);
    // The individual template prints a complete protocol per place, so the heading appears three
    // times.
    EXPECT_EQ(text.count("ПРОТОКОЛ ПОВЕРКИ № " + QString::number(number)), 3);
    EXPECT_TRUE(text.contains(tip->PTip));
    for (const QString& n : s.Numbers)
        EXPECT_TRUE(text.contains(n)) << n.toStdString();
    // The two verdicts cannot be mixed up in counting, since the word after the colon differs and
    // the comparison heeds case: one place fails and two pass.
    EXPECT_EQ(text.count("признан: Не годен"), 1) << text.toStdString();
    EXPECT_EQ(text.count("признан: Годен"), 2);
    EXPECT_TRUE(text.contains("1.25"));
    EXPECT_TRUE(text.contains("0.5 L"));

    ProtocolTemplate group;
    ASSERT_TRUE(group.load(PROVIXM_REPORT_DIR "/group_protocol.html"));
    // The same data serve the second template, so both protocols tell of the same test. This one
    // prints the error with three decimals, 1.250.
    const auto groupHtml = group.render(data);
    ASSERT_TRUE(groupHtml);
    const QString groupPdf = dir.filePath("group.pdf");
    ASSERT_TRUE(ProtocolRenderer::Export(*groupHtml, groupPdf, ProtocolRenderer::Format::Pdf));
    const QString groupText = PdfText(groupPdf);
    EXPECT_TRUE(groupText.contains("1.250")) << groupText.toStdString();
    for (const QString& n : s.Numbers)
        EXPECT_TRUE(groupText.contains(n)) << n.toStdString();
    EXPECT_TRUE(groupText.contains("Не годен"));
}

// The runner's way: archive and a PDF protocol in one call.
TEST_F(ProtocolPdfTest, FinishedTestToPdfPrinter) {
    sample::LoadFinishedTest(session, 3, {true, false, true});
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = dir.filePath("run.pdf");
    // The printer is given its format and file name before it is wrapped as an output for the
    // report.
    printer.setOutputFileName(pdf);
    PrinterOutput output(printer);
    FinishedTestReport report(session, *dm);
    FinishedTestReport::Options o;
    // The empty entry keeps the third number at place 3, as place 2 is not in use.
    o.Numbers = {"R-100", "", "R-300"};
    o.Archive = true;
    o.TemplatePath = PROVIXM_REPORT_DIR "/protocol.html";
    // Only the address is handed over, so the output and the printer behind it must live until run
    // returns.
    o.Output = &output;
    ASSERT_TRUE(report.run(o)) << ui.messages.join("; ").toStdString();
    // One archived position for each of the two places in use.
    EXPECT_EQ(Count("TPositionCH"), 2);
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains("R-100"));
    EXPECT_TRUE(text.contains("R-300"));
    EXPECT_EQ(text.count("признан: Годен"), 2);
}

// A guard band test with the uncertainty column, as an auditor receives it. With
// PROVIXM_PROTOCOL_OUT=folder the PDF is kept there for a look.
TEST_F(ProtocolPdfTest, UncertaintyColumnAndDecisionRuleOnTheProtocol) {
    sample::LoadFinishedTest(session, 4, {true, true, true});
    session.Stend.AccuracyClass = 1;
    session.Uncertainty.ReferenceClass = 0.2;
    session.DecisionRule = data::DecisionRule::GuardBand;
    // Place 2 at point 3 (PF 0.8C, U = 0.346 %): 0.9 + U beyond the limit, 0.9 − U within it.
    session.PointResults[3].MeanResult[1] = 0.9;
    // The budgets follow the changes to the class, the reference and the mean, and precede the
    // build, so that the report shows the uncertainty of the altered test.
    sample::AddBudgets(session);
    ReportSelection s = AllChecked();
    s.Numbers = {"0110042", "0110043", "0110044"};
    ReportData data;
    assembly->Build(s, data);

    ProtocolTemplate individual;
    ASSERT_TRUE(individual.load(PROVIXM_REPORT_DIR "/protocol.html"));
    const auto html = individual.render(data);
    ASSERT_TRUE(html);
    const QString out = qEnvironmentVariable("PROVIXM_PROTOCOL_OUT", dir.path());
    const QString pdf = out + "/protocol_uncertainty.pdf";
    ASSERT_TRUE(ProtocolRenderer::Export(*html, pdf, ProtocolRenderer::Format::Pdf));
    const QString text = PdfText(pdf);
    EXPECT_EQ(text.count("Правило принятия решения: с защитной полосой"), 3);
    // At place 2 the interval runs from 0.9 − 0.346 = 0.554 to 0.9 + 0.346 = 1.246 with the limit
    // inside it, so the verdict is neither pass nor fail but conditional. The other two places
    // pass.
    EXPECT_EQ(text.count("признан: Условно годен"), 1) << text.toStdString();
    EXPECT_EQ(text.count("признан: Годен"), 2);
    EXPECT_TRUE(text.contains("0.900 ± 0.346")) << text.toStdString();
    EXPECT_TRUE(text.contains("u повторяемости"));
    EXPECT_TRUE(text.contains("коэффициент охвата k = 2"));

    ProtocolTemplate group;
    ASSERT_TRUE(group.load(PROVIXM_REPORT_DIR "/group_protocol.html"));
    const auto groupHtml = group.render(data);
    ASSERT_TRUE(groupHtml);
    const QString groupPdf = out + "/group_uncertainty.pdf";
    ASSERT_TRUE(ProtocolRenderer::Export(*groupHtml, groupPdf, ProtocolRenderer::Format::Pdf));
    const QString groupText = PdfText(groupPdf);
    // The group template writes the rule with a small first letter, unlike the individual one, and
    // the search heeds case.
    EXPECT_TRUE(groupText.contains("правило принятия решения: с защитной полосой"));
    EXPECT_TRUE(groupText.contains("Условно годен"));
    EXPECT_TRUE(groupText.contains("0.346"));
}
