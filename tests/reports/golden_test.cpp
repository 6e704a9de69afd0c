/*
 * Renders each sample protocol template with fixed sample data and compares the outcome with what
 * is expected of it. One test compares the HTML character by character with a stored file; the
 * other exports the same HTML to PDF and looks for chosen phrases in the text that pdftotext
 * extracts. Both walk the same table of cases, so a new template needs one entry there and a
 * stored file.
 */
#include "core/reports/protocoltemplate.h"
#include "reports_render/protocolrenderer.h"
#include "sampledata.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <functional>

using namespace provixm::reports;
using provixm::reports_render::ProtocolRenderer;

namespace {

struct GoldenCase {
    const char* templateFile;
    // A function and not a value, so the sample data are built anew for each rendering.
    std::function<ReportData()> data;
    const char* goldenFile;
    // Searched for in text whose blanks are folded, so each phrase must be written with single
    // blanks. Case counts too.
    QStringList pdfTexts;
};

const QList<GoldenCase>& Cases() {
    static const QList<GoldenCase> cases = {
        {"protocol.html",
         [] { return sample::AutomaticData(5); },
         "protocol.html",
         {"ПРОТОКОЛ ПОВЕРКИ № 125", "Лаборатория поверки средств измерений", "ЭСТ-3М", "01121",
          "Дата поверки: 15.03.2024", "Определение основной погрешности", "-0.237", "1.235",
          "Не годен", "Годен", "Иванов И. И.", "Страница 1 из 3", "Страница 3 из 3"}},
        {"group_protocol.html",
         [] {
             return sample::AutomaticData(5, {true, false, true});
         },
         "group_protocol.html",
         {"ПРОТОКОЛ ПОВЕРКИ № 125", "групповой", "Место 1", "Место 3", "011234793", "1.235",
          "Не годен", "есть", "СП-0421/23", "Страница 1 из 1"}},
        {"manual_protocol.html",
         [] { return sample::ManualData(); },
         "manual_protocol.html",
         {"ПРОТОКОЛ ИСПЫТАНИЙ № 125", "ручной режим", "ЭСТ-1Ф", "009825234", "2.5", "Не годен",
          "Годен", "Испытания провел"}},
    };
    return cases;
}

// A file that cannot be opened reads as an empty string, so a missing expectation shows up as a
// difference in the comparison.
QString ReadUtf8(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// Empty when the template cannot be loaded, and likewise when rendering yields nothing; the tests
// stop there.
std::optional<QString> Render(const GoldenCase& c) {
    ProtocolTemplate t;
    if (!t.load(QStringLiteral(PROVIXM_REPORT_DIR "/") + QString::fromUtf8(c.templateFile)))
        return std::nullopt;
    return t.render(c.data());
}

// The PDF's text with runs of blanks and line ends folded into one blank.
QString PdfText(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // Failure gives an empty string, which the caller rejects before it looks for phrases.
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return QString::fromUtf8(p.readAllStandardOutput()).simplified();
}

} // namespace

TEST(GoldenProtocol, HtmlMatchesStoredExpectation) {
    // PROVIXM_UPDATE_GOLDEN=1 rewrites the expectations after a deliberate template change.
    const bool update = qEnvironmentVariableIsSet("PROVIXM_UPDATE_GOLDEN");
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.templateFile);
        const auto html = Render(c);
        ASSERT_TRUE(html.has_value());
        const QString golden =
            QStringLiteral(PROVIXM_GOLDEN_DIR "/") + QString::fromUtf8(c.goldenFile);
        // The variable only has to be set: a value of 0 rewrites the files as well. The file
        // object lives in this block so that it is closed, and its buffer written, before the
        // comparison reads the file back.
        if (update) {
            QFile f(golden);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(html->toUtf8());
        }
        EXPECT_EQ(*html, ReadUtf8(golden));
    }
}

TEST(GoldenProtocol, PdfCarriesTheProtocolText) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.templateFile);
        const auto html = Render(c);
        ASSERT_TRUE(html.has_value());
        // PROVIXM_PROTOCOL_OUT=folder keeps the PDFs for a look.
        const QString out = qEnvironmentVariable("PROVIXM_PROTOCOL_OUT", dir.path());
        // The name keeps the template's ending, as in "protocol.html.pdf". The chosen folder must
        // already exist, since nothing here creates it.
        const QString pdf = out + QLatin1Char('/') + QString::fromUtf8(c.goldenFile) + ".pdf";
        ASSERT_TRUE(ProtocolRenderer::Export(*html, pdf, ProtocolRenderer::Format::Pdf));
        const QString text = PdfText(pdf);
        ASSERT_FALSE(text.isEmpty());
        for (const auto& expected : c.pdfTexts)
            EXPECT_TRUE(text.contains(expected)) << expected.toStdString();
    }
}
