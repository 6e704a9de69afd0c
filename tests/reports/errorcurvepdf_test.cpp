/*
 * Checks the error curve of a verification protocol, from the arithmetic of its axes up to the
 * printed page. The axis and painter tests call the drawing code with fixed numbers, and the
 * picture tests work on HTML in which a curve travels as text inside an img source. The archive
 * test builds report data from a measured session, prints it, archives it and compares the reprint
 * with the first print. PDFs are judged from outside by running pdfimages and pdftotext, so both
 * programs must be found on the path.
 */
#include "archivefixture.h"
#include "core/catalog/archivereprint.h"
#include "core/reports/errorcurvebuilder.h"
#include "core/reports/errorcurvedata.h"
#include "core/reports/protocoltemplate.h"
#include "reports_render/errorcurveaxes.h"
#include "reports_render/errorcurvepainter.h"
#include "reports_render/errorcurvepictures.h"
#include "reports_render/protocolrenderer.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

using namespace provixm;
using namespace provixm::reports;
using provixm::reports::test::ArchiveTest;
using provixm::reports_render::ErrorCurveAxes;
using provixm::reports_render::ErrorCurvePainter;
using provixm::reports_render::ErrorCurvePictures;
using provixm::reports_render::ProtocolRenderer;

namespace {

// The outcome of the wait is not passed on: a program that cannot start gives an empty string, and
// it is the caller's expectation on the text or the picture list that then fails.
QString RunTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The widths of the pictures in a PDF, from pdfimages' list.
QList<int> PdfImageWidths(const QString& pdf) {
    QList<int> widths;
    const QStringList lines = RunTool("pdfimages", {"-list", pdf}).split('\n');
    // The list opens with two heading lines, the column names and a rule, which mid(2) drops.
    for (const QString& line : lines.mid(2)) {
        const QStringList cols = line.simplified().split(' ');
        // The type column is compared because a transparency mask is listed on a line of its own
        // as "smask" and must not count as a picture. The size check also passes over the empty
        // string that split leaves after the last line end.
        if (cols.size() > 4 && cols[2] == QLatin1String("image"))
            widths.append(cols[3].toInt());
    }
    return widths;
}

// Only exact matches count. Pixels blended with their surroundings by smoothing are left out, so
// callers compare the result with a lower bound or with another count, and expect an exact number
// only for zero.
int CountColour(const QImage& image, QColor colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == colour)
                ++n;
    return n;
}

ErrorCurve SmallCurve() {
    // The two series differ on purpose: the first has an uncertainty at each value and starts at
    // 5, the second has none and starts at 10. Drawing and the text form thus meet both the filled
    // and the empty optional.
    ErrorCurve c;
    c.series = {{"1",
                 {{5, 0.3, 0.05}, {10, 0.2, 0.05}, {100, 0.1, 0.04}},
                 {{5, 1.5, -1.5}, {10, 1, -1}, {100, 1, -1}}},
                {"0.5L",
                 {{10, -0.2, std::nullopt}, {100, -0.1, std::nullopt}},
                 {{10, 1.5, -1.5}, {100, 1, -1}}}};
    return c;
}

// A verification program over a meter's range: seven currents at three power factors, wider
// limits at the low currents.
void LoadRangeTest(session::Session& session, const std::array<bool, 3>& places) {
    static const struct {
        double km;
        int lc;
    } factors[] = {{1, 0}, {0.5, 1}, {0.8, 2}};
    const double currents[] = {5, 10, 20, 50, 100, 200, 400};
    QVector<data::TestPoint> rows;
    int n = 0;
    for (const auto& f : factors)
        for (double i : currents) {
            // The lowest current is measured at power factor 1 only, which gives 7 + 6 + 6 = 19
            // points. The archive test relies on the 7 values of the first series.
            if (f.km != 1 && i < 10)
                continue;
            // The condition is the whole "or" expression. At power factor 1 only 5 gets 1.5; at
            // the other two 10 gets it as well, and from 20 upwards the limit is 1.0 everywhere.
            const double limit = i < 10 || (f.km != 1 && i < 20) ? 1.5 : 1.0;
            rows.append(sample::ErrorPoint(++n, i, f.km, f.lc, limit, -limit));
        }
    session.setWorkingMode(session::WorkingMode::AutoVerification);
    session.Stend.ChannelInUse = places;
    session.Points.SetRows(rows);
    // Results are indexed by the point number, which starts at 1, so 19 points need 20 entries and
    // entry 0 stays without a point.
    session.resizeResults(n + 1);
    // Places count from 1 in the results but from 0 in the array, hence places[c - 1]. The error
    // grows with the place number, so the places get different curves: at current 5 and power
    // factor 1 it is 0.45 / √5 ≈ 0.20 for place 1 and 0.60 for place 3.
    for (const data::TestPoint& p : rows)
        for (int c = 1; c <= 3; ++c)
            if (places[c - 1]) {
                // A meter running a little fast at low current, settling towards full load.
                const double e =
                    0.45 / std::sqrt(p.PPersentI) * c - 0.05 * (p.PKM != 1) * c + 0.02 * p.PLC;
                sample::Measure(session.PointResults, p.PNumPoint1, c, e, 0.02, 5);
            }
    // Budgets come last, when the points in use have their measurements.
    sample::AddBudgets(session);
}

} // namespace

TEST(ErrorCurveAxes, DecadesStepsAndLabels) {
    // The range grows outwards to whole powers of ten: 5..120 becomes 1..1000, while 10..100
    // already fits and stays. A single value still gets a full decade, and a minimum of 0, which
    // has no logarithm, gives 1..100.
    struct Decade {
        double min, max, low, high;
    } const decades[] = {
        {5, 120, 1, 1000}, {10, 100, 10, 100}, {1, 1, 1, 10}, {0.5, 20, 0.1, 100}, {0, 10, 1, 100}};
    for (const Decade& d : decades) {
        const auto r = ErrorCurveAxes::Decades(d.min, d.max);
        EXPECT_DOUBLE_EQ(r.low, d.low) << d.min << ".." << d.max;
        EXPECT_DOUBLE_EQ(r.high, d.high) << d.min << ".." << d.max;
    }
    EXPECT_EQ(ErrorCurveAxes::DecadeTicks({1, 1000, 0}, false), (QList<double>{1, 10, 100, 1000}));
    EXPECT_EQ(ErrorCurveAxes::DecadeTicks({10, 100, 0}, true).size(), 8); // 20..90

    // The limits widen to multiples of the step and take in zero from either side: 0.02..0.31
    // becomes 0..0.4, and -0.2..-0.1 ends at 0. Equal limits of 0 open up to -1..1, so the axis
    // never has zero length. Multiples of 0.1 are not exact in binary, hence the tolerance.
    struct Step {
        double min, max, low, high, step;
    } const steps[] = {{-1.5, 1.5, -1.5, 1.5, 0.5},
                       {0.02, 0.31, 0, 0.4, 0.1}, // zero stays in sight
                       {-0.2, -0.1, -0.2, 0, 0.05},
                       {0, 0, -1, 1, 0.5}};
    for (const Step& s : steps) {
        const auto r = ErrorCurveAxes::Steps(s.min, s.max);
        EXPECT_NEAR(r.low, s.low, 1e-12) << s.min << ".." << s.max;
        EXPECT_NEAR(r.high, s.high, 1e-12) << s.min << ".." << s.max;
        EXPECT_NEAR(r.step, s.step, 1e-12) << s.min << ".." << s.max;
    }
    // Rounding noise must not reach the axis: 0.30000000000000004 reads "0.3", without a padded
    // zero, and a tiny negative number reads "0" and not "-0".
    struct Label {
        double value, step;
        const char* text;
    } const labels[] = {{1000, 1, "1000"},
                        {0.5, 0.5, "0.5"},
                        {-0.25, 0.05, "-0.25"},
                        {0.30000000000000004, 0.05, "0.3"},
                        {-1e-17, 0.05, "0"}};
    for (const Label& l : labels)
        EXPECT_EQ(ErrorCurveAxes::Label(l.value, l.step), l.text);
}

TEST(ErrorCurvePainter, TheSamePictureEveryTimeWithItsSeriesAndLimits) {
    const ErrorCurve curve = SmallCurve();
    // The last argument scales the pixels and not the layout: 640 × 300 at 2 gives 1280 × 600.
    const QImage a = ErrorCurvePainter::Picture(curve, {640, 300}, 2);
    const QImage b = ErrorCurvePainter::Picture(curve, {640, 300}, 2);
    EXPECT_EQ(a.size(), QSize(1280, 600));
    EXPECT_EQ(a, b);
    // The first series' colour (lines and circles) and the second's are both drawn.
    EXPECT_GT(CountColour(a, QColor(0x1F, 0x4E, 0xBF)), 200);
    EXPECT_GT(CountColour(a, QColor(0xC0, 0x20, 0x20)), 200);
    // Without values only the axes and "Нет результатов" remain: far less ink.
    const QImage empty = ErrorCurvePainter::Picture(ErrorCurve{}, {640, 300}, 2);
    EXPECT_EQ(CountColour(empty, QColor(0x1F, 0x4E, 0xBF)), 0);
    EXPECT_GT(CountColour(empty, Qt::white), CountColour(a, Qt::white));
}

TEST(ErrorCurvePictures, FoundWithTheirSizesAndEmbeddedForHtmlFiles) {
    // The curve's text goes into the attribute as it is. A double quote in it would end the src
    // early, so toText must not produce one.
    const QString source = ErrorCurveData::Scheme + SmallCurve().toText();
    const QString html = "<p><img width=\"500\" src=\"" + source + "\" height=\"200\"></p>" +
                         "<img src=\"" + source + "\"><img src=\"logo.png\">" +
                         "<img src=\"errorcurve:broken\">";
    const auto found = ErrorCurvePictures::Find(html);
    ASSERT_EQ(found.size(), 2); // each source once; the logo is none of them
    // The size comes from the first tag with this source, although width and height stand on
    // either side of src there. The second tag, without a size, does not replace it.
    EXPECT_EQ(found[0].size, QSize(500, 200));
    EXPECT_EQ(found[1].source, "errorcurve:broken");

    const QString embedded = ErrorCurvePictures::Embed(html);
    EXPECT_FALSE(embedded.contains(source));
    const auto png = QRegularExpression("src=\"data:image/png;base64,([^\"]+)\"").match(embedded);
    ASSERT_TRUE(png.hasMatch());
    const QImage picture = QImage::fromData(QByteArray::fromBase64(png.captured(1).toLatin1()));
    // Embedding draws at twice the layout size, so 500 × 200 becomes 1000 × 400.
    EXPECT_EQ(picture.size(), QSize(1000, 400));
    // A broken source stays as it is: the page shows no picture, nothing fails.
    EXPECT_TRUE(embedded.contains("errorcurve:broken"));
}

using ErrorCurvePdfTest = ArchiveTest;

// A finished test through "protocol_curve.html" into a real PDF, then its archived copy
// reprinted: one curve picture per meter both times.
TEST_F(ErrorCurvePdfTest, FinishedTestAndItsReprintPrintTheCurvePerMeter) {
    LoadRangeTest(session, {true, false, true});
    ReportSelection s = AllChecked();
    // The numbers go by place; the empty one belongs to place 2, which is not in use.
    s.Numbers = {"0110042", "", "0110044"};
    ReportData printed;
    assembly->Build(s, printed);
    const ReportDataset* curves = printed.find("Кривая погрешности");
    ASSERT_TRUE(curves);
    ASSERT_EQ(curves->rowCount(), 2);
    // The field holds the complete picture source, so the scheme in front is cut off before
    // parsing. Row 1 is the second of the two meters.
    const auto curve = ErrorCurve::fromText(
        curves->value(1, "PCurve").toString().mid(ErrorCurveData::Scheme.size()));
    ASSERT_TRUE(curve);
    ASSERT_EQ(curve->series.size(), 3);
    EXPECT_EQ(curve->series[0].values.size(), 7);
    EXPECT_TRUE(curve->series[0].values[0].uncertainty);

    ProtocolTemplate t;
    ASSERT_TRUE(t.load(PROVIXM_REPORT_DIR "/protocol_curve.html"));
    const auto html = t.render(printed);
    ASSERT_TRUE(html);
    const QString pdf = dir.filePath("curve.pdf");
    ASSERT_TRUE(ProtocolRenderer::Export(*html, pdf, ProtocolRenderer::Format::Pdf));
    // The pictures go in at full resolution: 660 layout pixels, three device pixels each.
    EXPECT_EQ(PdfImageWidths(pdf), (QList<int>{1980, 1980}));
    const QString text = RunTool("pdftotext", {pdf, "-"}).simplified();
    EXPECT_EQ(text.count("4. Кривая погрешности"), 2);
    EXPECT_TRUE(text.contains("6. Заключение"));
    if (const QString out = qEnvironmentVariable("PROVIXM_PROTOCOL_OUT"); !out.isEmpty())
        QFile::copy(pdf, out + "/protocol_curve.pdf");

    // The page itself carries the picture's ink: the first series' blue on page 1.
    const auto doc = ProtocolRenderer::Layout(*html);
    // The count is summed over the pages, so the check does not depend on where the curve lands.
    int blue = 0;
    for (int page = 0; page < doc->pageCount(); ++page)
        blue += CountColour(ProtocolRenderer::PageImage(*doc, page, 0), QColor(0x1F, 0x4E, 0xBF));
    EXPECT_GT(blue, 100);

    // The archive must be written before the reprint, which gets only the database and the key of
    // the test. The query names no test and so relies on this being the one archived.
    ASSERT_TRUE(assembly->WriteArchive(printed));
    const qint64 measure = Scalar("select PIndex from TMeasure").toLongLong();
    ReportData reprinted;
    QString error;
    ASSERT_TRUE(catalog::ArchiveReprint::Build(dm->database(), measure, reprinted, &error))
        << error.toStdString();
    const ReportDataset* again = reprinted.find("Кривая погрешности");
    ASSERT_TRUE(again);
    ASSERT_EQ(again->rowCount(), 2);
    for (int r = 0; r < 2; ++r) {
        const auto a = ErrorCurve::fromText(
            curves->value(r, "PCurve").toString().mid(ErrorCurveData::Scheme.size()));
        const auto b = ErrorCurve::fromText(
            again->value(r, "PCurve").toString().mid(ErrorCurveData::Scheme.size()));
        ASSERT_TRUE(a && b);
        ASSERT_EQ(a->series.size(), b->series.size());
        for (int i = 0; i < a->series.size(); ++i) {
            ASSERT_EQ(a->series[i].values.size(), b->series[i].values.size());
            for (int v = 0; v < a->series[i].values.size(); ++v) {
                // Errors may differ by rounding after their way through the archive. Of the
                // uncertainty only its presence is compared, while the limits must be equal.
                EXPECT_NEAR(a->series[i].values[v].error, b->series[i].values[v].error, 1e-9);
                EXPECT_EQ(bool(a->series[i].values[v].uncertainty),
                          bool(b->series[i].values[v].uncertainty));
            }
            EXPECT_EQ(a->series[i].limits, b->series[i].limits);
        }
    }
    const auto rehtml = t.render(reprinted);
    ASSERT_TRUE(rehtml);
    const QString repdf = dir.filePath("reprint.pdf");
    ASSERT_TRUE(ProtocolRenderer::Export(*rehtml, repdf, ProtocolRenderer::Format::Pdf));
    EXPECT_EQ(PdfImageWidths(repdf), (QList<int>{1980, 1980}));
}

// A picture that does not fit below its heading takes the heading to the next page with it,
// wherever the page ends, in every protocol of a print, and the rest of the print stays as it
// was laid out.
TEST(ErrorCurvePictures, HeadingGoesToTheNextPageWithItsPicture) {
    const QString picture = "<h2>4. Кривая погрешности</h2><p><img src=\"" +
                            ErrorCurveData::Scheme + SmallCurve().toText() +
                            "\" width=\"660\" height=\"310\"></p><p>Подпись</p>";
    int moved = 0;
    QTemporaryDir dir;
    // Eleven filler lengths shift the heading and picture against the end of the page, so that
    // some pass finds too little room without the test knowing the page height or the line
    // spacing.
    for (int lines = 30; lines <= 70; lines += 4) {
        QString filler;
        for (int i = 0; i < lines; ++i)
            filler += QStringLiteral("<p>Строка %1</p>").arg(i);
        const QString place = filler + picture;
        const QString html = place + "<div style=\"page-break-before: always\">" + place + "</div>";
        const auto doc = ProtocolRenderer::Layout(html);
        const double page = doc->pageSize().height();
        // The first line's offset inside its block is added, so the page is that of the text and
        // not of the block's upper edge. The extra 1 absorbs rounding: with a page height of 1000,
        // a line at 999.5 counts as page 1 and not 0.
        const auto pageOf = [&](const QTextBlock& b) {
            const double top =
                doc->documentLayout()->blockBoundingRect(b).top() + b.layout()->lineAt(0).y();
            return int((top + 1) / page);
        };
        int headings = 0;
        bool movedHere = false;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            if (!b.text().startsWith("4."))
                continue;
            ++headings;
            // The block after the heading is the paragraph with the picture, and the one before it
            // is the last filler line. A heading on a different page from that filler marks this
            // pass as one with a move, in whichever of the two protocols it happens.
            EXPECT_EQ(pageOf(b), pageOf(b.next())) << lines << " lines before";
            movedHere = movedHere || pageOf(b) != pageOf(b.previous());
        }
        EXPECT_EQ(headings, 2);
        // Only passes with a move go on to the slower export to PDF.
        if (!movedHere)
            continue;
        ++moved;
        const QString pdf = dir.filePath(QStringLiteral("h%1.pdf").arg(lines));
        ASSERT_TRUE(ProtocolRenderer::Export(html, pdf, ProtocolRenderer::Format::Pdf));
        // The text is left with its line ends, since the filler pattern below matches one. A count
        // of exactly 2 shows that nothing was lost or printed twice, with one copy in each
        // protocol.
        const QString text = RunTool("pdftotext", {pdf, "-"});
        EXPECT_EQ(text.count("4. Кривая погрешности"), 2) << lines;
        EXPECT_EQ(text.count("Подпись"), 2) << lines;
        EXPECT_EQ(text.count(QStringLiteral("Строка %1\n").arg(lines - 1)), 2) << lines;
        EXPECT_EQ(PdfImageWidths(pdf).size(), 2) << lines;
    }
    EXPECT_GT(moved, 0); // some fillers did push a picture to the next page
}
