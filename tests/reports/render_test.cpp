/*
 * Follows protocol HTML into its output forms: exported files, laid-out pages and a printer.
 * Exported files are read back as bytes, the layout is judged by page count and page size, and a
 * printed page by the text extracted from its PDF. That extraction starts the external pdftotext
 * program, which has to be installed for the printing test to pass.
 */
#include "reports_render/printeroutput.h"
#include "reports_render/protocolrenderer.h"

#include <QFile>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

using provixm::reports::OutputResult;
using provixm::reports_render::PrinterOutput;
using provixm::reports_render::ProtocolRenderer;

namespace {

const QString kHtml = "<html><body><h1>ПРОТОКОЛ ПОВЕРКИ № 7</h1><table border=\"1\">"
                      "<tr><td>Погрешность</td><td>-0.125</td></tr></table></body></html>";

// A file that cannot be opened reads as empty, so the content checks fail instead of the helper.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The "-" argument sends the text to standard output. Collapsing line breaks and runs of blanks
// lets a phrase be found however the page was laid out.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace

TEST(ProtocolRenderer, ExportsHtmlAsRenderedAndOdfAsAnOpenDocument) {
    QTemporaryDir dir;
    const QString html = dir.filePath("p.html");
    const QString odt = dir.filePath("p.odt");
    ASSERT_TRUE(ProtocolRenderer::Export(kHtml, html, ProtocolRenderer::Format::Html));
    EXPECT_EQ(readAll(html), kHtml.toUtf8());
    ASSERT_TRUE(ProtocolRenderer::Export(kHtml, odt, ProtocolRenderer::Format::Odf));
    const QByteArray odf = readAll(odt);
    // An OpenDocument file is a ZIP archive, hence "PK", and its media type is stored
    // uncompressed, so it can be found in the raw bytes.
    EXPECT_TRUE(odf.startsWith("PK"));
    EXPECT_TRUE(odf.contains("application/vnd.oasis.opendocument.text"));
}

TEST(ProtocolRenderer, UnwritableTargetFails) {
    for (const auto format : {ProtocolRenderer::Format::Pdf, ProtocolRenderer::Format::Html,
                              ProtocolRenderer::Format::Odf})
        EXPECT_FALSE(ProtocolRenderer::Export(kHtml, "/nonexistent/dir/p.out", format));
}

TEST(ProtocolRenderer, LaysOutOnA4Pages) {
    QString rows;
    for (int i = 0; i < 200; ++i)
        rows += QStringLiteral("<tr><td>%1</td></tr>").arg(i);
    const auto doc = ProtocolRenderer::Layout("<table>" + rows + "</table>");
    EXPECT_GT(doc->pageCount(), 2);
    // 180 mm of body width at the layout resolution of 96 dpi.
    EXPECT_NEAR(doc->pageSize().width(), 180 / 25.4 * 96, 1);
    // A break before the first content starts no empty page.
    const auto one = ProtocolRenderer::Layout("<div style=\"page-break-before: always\">x</div>");
    EXPECT_EQ(one->pageCount(), 1);
}

TEST(PrinterOutput, PrintsToThePrinterAndNeedsAPreview) {
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    // Sends the print job to a PDF file, so the test needs no real printer.
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath("printed.pdf"));
    PrinterOutput output(printer);
    ASSERT_EQ(output.print(kHtml), OutputResult::Done);
    const QString text = PdfText(dir.filePath("printed.pdf"));
    EXPECT_TRUE(text.contains("ПРОТОКОЛ ПОВЕРКИ № 7"));
    EXPECT_TRUE(text.contains("-0.125"));
    // This line is not in kHtml, so it must be added on the way to the printer.
    EXPECT_TRUE(text.contains("Страница 1 из 1"));

    // Printing worked without a preview callback, but preview has nothing to show the document
    // with until one is set; after that it returns the callback's own result.
    EXPECT_EQ(output.preview(kHtml), OutputResult::Failed);
    int pages = 0;
    output.setPreview([&](QTextDocument& doc) {
        pages = doc.pageCount();
        return OutputResult::Done;
    });
    EXPECT_EQ(output.preview(kHtml), OutputResult::Done);
    EXPECT_EQ(pages, 1);
}
