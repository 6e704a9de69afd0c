// Protocols of a long test on paper: every page of a 100-point protocol of three places carries
// the table's column headings and its page number, and no column is cut off at the right.
#include "core/reports/demoreportdata.h"
#include "core/reports/protocoltemplate.h"
#include "reports_render/protocolrenderer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace provixm::reports;
using provixm::reports_render::ProtocolRenderer;

namespace {

// A program that fails, or takes longer than 30 seconds, gives an empty string; the page count
// then finds no match and stops the test.
QString Tool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

TEST(LongProtocol, EveryPageRepeatsTheHeadingsAndKeepsAllColumns) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ReportData data = DemoReportData::Automatic(100);
    // The two templates end their tables with different columns, so each case names its own. The
    // texts are short pieces of headings, since a heading wrapped over two lines is not one run of
    // text in the extracted page.
    const struct {
        const char* file;
        QStringList headings;
        // Text of the last column of the results table on a data row.
        QString lastColumn;
    } cases[] = {
        {"group_protocol.html", {"Место 1", "Место 3", "Погр., %", "0112347"}, "СКО, %"},
        {"protocol.html", {"точки", "Пределы, %", "Число"}, "измерений"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        ProtocolTemplate t;
        ASSERT_TRUE(t.load(QStringLiteral(PROVIXM_REPORT_DIR "/") + QString::fromUtf8(c.file)));
        const auto html = t.render(data);
        ASSERT_TRUE(html.has_value());
        const QString pdf = dir.filePath(QString::fromUtf8(c.file) + QStringLiteral(".pdf"));
        ASSERT_TRUE(ProtocolRenderer::Export(*html, pdf, ProtocolRenderer::Format::Pdf));
        const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                           .match(Tool(QStringLiteral("pdfinfo"), {pdf}));
        ASSERT_TRUE(m.hasMatch());
        const int pages = m.captured(1).toInt();
        // With a single page nothing would be repeated, and the checks below would show nothing.
        ASSERT_GE(pages, 2);
        for (int page = 1; page <= pages; ++page) {
            const QString n = QString::number(page);
            // Equal first and last page numbers extract just this page, and pages count from 1.
            // With -layout a table row stays on one line, which the search for rows needs.
            const QString text = Tool(QStringLiteral("pdftotext"),
                                      {QStringLiteral("-layout"), QStringLiteral("-f"), n,
                                       QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
            // A data row is a line that begins with a number followed by a blank, such as "  12
            // ". Pages without one, for instance with only closing text, are passed over,
            // including the check of their page number.
            const bool hasTable =
                text.contains(QRegularExpression(QStringLiteral("\\n\\s*\\d+\\s+")));
            if (!hasTable)
                continue;
            for (const QString& heading : c.headings)
                EXPECT_TRUE(text.contains(heading))
                    << "page " << page << ": " << heading.toStdString();
            EXPECT_TRUE(text.contains(c.lastColumn)) << "page " << page;
            EXPECT_TRUE(text.contains(QStringLiteral("Страница %1 из %2").arg(page).arg(pages)))
                << "page " << page;
        }
    }
}
