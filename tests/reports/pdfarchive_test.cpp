// Protocol PDFs in the archival form: PDF/A-1b with the protocol's title, operator, meters,
// creator and date in the XMP metadata and the document information, fonts embedded, and the
// file accepted by qpdf's check; a signed test's protocol prints its sign-off and QR code.
#include "archivefixture.h"
#include "core/reports/archivewriter.h"
#include "core/reports/protocolmetadata.h"
#include "core/reports/protocoltemplate.h"
#include "core/reports/testsignoff.h"
#include "reports_render/pdfarchival.h"
#include "reports_render/protocolrenderer.h"
#include "reports_render/qrimage.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>

using namespace provixm;
using namespace provixm::reports;
using provixm::reports::test::ArchiveTest;
using provixm::reports_render::ProtocolRenderer;
using provixm::reports_render::QrImage;

namespace {

// A code of -1 stands for a program that did not start, did not finish in time or crashed, so
// comparing with 0 covers those cases too.
struct ProgramRun {
    int code = -1;
    QString out;
    QString err;
};

ProgramRun Program(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    ProgramRun r;
    if (!p.waitForFinished(60000))
        return r;
    // The exit code means something only after a normal exit; a crash is turned into -1.
    r.code = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// What the PDF says about itself, read with pikepdf (Debian's python3-pikepdf, for Debian's
// own interpreter).
QJsonObject PdfFacts(const QString& pdf) {
    const ProgramRun r =
        Program(QStringLiteral("/usr/bin/python3"), {QStringLiteral(PROVIXM_PDFA_CHECK), pdf});
    // A function that returns a value cannot use the ASSERT macros, so a failed run is noted and
    // the test goes on. Output that is not JSON gives an empty object, and the checks on its
    // fields then report what is absent.
    EXPECT_EQ(r.code, 0) << r.err.toStdString();
    return QJsonDocument::fromJson(r.out.toUtf8()).object();
}

} // namespace

using PdfArchiveTest = ArchiveTest;

TEST_F(PdfArchiveTest, ASignedProtocolIsPdfAWithItsMetadataAndCheckCode) {
    sample::LoadFinishedTest(session, 4, {true, true, true});
    ReportSelection s = AllChecked();
    s.Numbers = {"0110042", "0110043", "0110044"};
    ReportData data;
    // The data are built twice. The first build is what gets archived; only then is there a
    // measure key that can be signed. The second build, after the key is put into the session,
    // carries the sign-off with its check code.
    assembly->Build(s, data);
    QString error;
    qint64 measure = 0;
    ASSERT_TRUE(ArchiveWriter::Write(dm->database(), data, &error, &measure))
        << error.toStdString();
    const auto signoff =
        TestSignOff::Sign(dm->database(), measure, QStringLiteral("Сидоров"), &error);
    ASSERT_TRUE(signoff) << error.toStdString();
    session.ArchivedMeasure = measure;
    assembly->Build(s, data);
    const QString checkCode =
        data.find(QStringLiteral("Подпись"))->value(0, "PCheckCode").toString();
    EXPECT_TRUE(checkCode.endsWith(signoff->hash));

    ProtocolTemplate individual;
    ASSERT_TRUE(individual.load(PROVIXM_REPORT_DIR "/protocol.html"));
    const auto html = individual.render(data);
    ASSERT_TRUE(html);
    // In the rendered HTML the code is still text behind "qr:", escaped for the attribute. The
    // picture is made only on export.
    EXPECT_TRUE(html->contains(QStringLiteral("<img src=\"qr:") + checkCode.toHtmlEscaped()));
    const QString pdf = dir.filePath("protocol.pdf");
    // The creation date is written in whole seconds. Without the margin, an export at 12:00:05.7
    // would be stamped 12:00:05 and seem older than its own start.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    // The metadata travel inside the HTML, so they have to be embedded before the export, which
    // receives nothing else about the protocol.
    ASSERT_TRUE(ProtocolRenderer::Export(ProtocolMetadata::Embed(*html, data), pdf,
                                         ProtocolRenderer::Format::Pdf));

    const int number = dm->protocol()->NumProtocol;
    const QJsonObject facts = PdfFacts(pdf);
    const QJsonObject xmp = facts["xmp"].toObject();
    EXPECT_EQ(xmp["pdfaid:part"].toString(), "1");
    EXPECT_EQ(xmp["pdfaid:conformance"].toString(), "B");
    EXPECT_EQ(xmp["dc:title"].toString(), QStringLiteral("Протокол поверки № %1").arg(number));
    EXPECT_EQ(xmp["dc:creator"].toArray().first().toString(), dm->protocol()->PovProizvel);
    const QString subject = xmp["dc:description"].toString();
    // The description begins with the meter type and ends with the serial numbers in the order of
    // the places.
    EXPECT_TRUE(subject.startsWith(dm->currentTip()->PTip)) << subject.toStdString();
    EXPECT_TRUE(subject.endsWith(QStringLiteral("№ 0110042, 0110043, 0110044")))
        << subject.toStdString();
    EXPECT_EQ(xmp["xmp:CreatorTool"].toString(), "ProvixM 2.60");
    const QDateTime created = QDateTime::fromString(xmp["xmp:CreateDate"].toString(), Qt::ISODate);
    EXPECT_TRUE(created >= before && created <= QDateTime::currentDateTime().addSecs(1))
        << xmp["xmp:CreateDate"].toString().toStdString();
    const QJsonObject info = facts["info"].toObject();
    // The title and producer stand in two places in the file, and PDF/A-1 wants them to agree, so
    // they are compared with each other as well.
    EXPECT_EQ(info["/Title"].toString(), xmp["dc:title"].toString());
    EXPECT_EQ(info["/Creator"].toString(), "ProvixM 2.60");
    EXPECT_EQ(info["/Producer"].toString(), xmp["pdf:Producer"].toString());
    EXPECT_EQ(facts["outputIntents"].toInt(), 1);
    const QJsonArray fonts = facts["fonts"].toArray();
    // An empty list would let the loop below pass without checking a font.
    ASSERT_FALSE(fonts.isEmpty());
    for (const QJsonValue& f : fonts)
        EXPECT_TRUE(f.toObject()["embedded"].toBool())
            << f.toObject()["name"].toString().toStdString();
    // Three places' protocols, one QR code on each place's last page.
    int images = 0;
    // The script reports a number of pictures per page, so they are added up.
    for (const QJsonValue& n : facts["images"].toArray())
        images += n.toInt();
    EXPECT_EQ(images, 3);

    // With PROVIXM_SCREENSHOTS naming a folder, the file is kept there to be looked at.
    if (const QString folder = qEnvironmentVariable("PROVIXM_SCREENSHOTS"); !folder.isEmpty())
        QFile::copy(pdf, QDir(folder).filePath(QStringLiteral("signed-protocol.pdf")));
    const ProgramRun check = Program(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf});
    // qpdf returns a code other than 0 for warnings too, so a file that is merely readable does
    // not pass.
    EXPECT_EQ(check.code, 0) << check.out.toStdString() << check.err.toStdString();
    const ProgramRun text = Program(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    // Blanks are folded first, so that a sign-off line wrapped on paper is still found. There is
    // one per place.
    EXPECT_EQ(QString(text.out).simplified().count(TestSignOff::Line(*signoff)), 3);

    // The HTML export carries each code as a picture of its own, which any browser shows.
    const QString page = dir.filePath("protocol.html");
    ASSERT_TRUE(ProtocolRenderer::Export(*html, page, ProtocolRenderer::Format::Html));
    QFile exported(page);
    ASSERT_TRUE(exported.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(exported.readAll());
    EXPECT_FALSE(written.contains(QStringLiteral("src=\"qr:")));
    static const QRegularExpression png(QStringLiteral("src=\"data:image/png;base64,([^\"]+)\""));
    QList<QImage> codes;
    for (auto m = png.globalMatch(written); m.hasNext();)
        codes << QImage::fromData(QByteArray::fromBase64(m.next().captured(1).toLatin1()), "PNG");
    ASSERT_EQ(codes.size(), 3);
    const QImage expected = QrImage::Make(checkCode);
    // Equal pixels in different formats do not compare as equal, and decoding a PNG chooses its
    // own format, so each code is converted to that of the expected image first.
    for (const QImage& code : codes)
        EXPECT_EQ(code.convertToFormat(expected.format()), expected);
}

// An unsigned test's protocol shows no sign-off and no QR code; its file is PDF/A all the same.
TEST_F(PdfArchiveTest, AnUnsignedProtocolHasNoSignOff) {
    // Neither archived nor signed: the session gets no measure key here, so the data are built
    // once.
    sample::LoadFinishedTest(session, 3, {true, false, false});
    ReportData data;
    assembly->Build(AllChecked(), data);
    ProtocolTemplate group;
    ASSERT_TRUE(group.load(PROVIXM_REPORT_DIR "/group_protocol.html"));
    const auto html = group.render(data);
    ASSERT_TRUE(html);
    EXPECT_FALSE(html->contains(QStringLiteral("qr:")));
    const QString pdf = dir.filePath("group.pdf");
    ASSERT_TRUE(ProtocolRenderer::Export(ProtocolMetadata::Embed(*html, data), pdf,
                                         ProtocolRenderer::Format::Pdf));
    const QJsonObject facts = PdfFacts(pdf);
    EXPECT_EQ(facts["xmp"].toObject()["pdfaid:part"].toString(), "1");
    EXPECT_EQ(facts["images"].toArray().first().toInt(), 0);
    EXPECT_EQ(Program(QStringLiteral("qpdf"), {QStringLiteral("--check"), pdf}).code, 0);
}

// The metadata travel with the HTML unchanged, quotes and markup included.
TEST(ProtocolMetadataTest, EmbeddedMetadataReadBackAsWritten) {
    ReportData data;
    ReportDataset protocol(QStringLiteral("Данные для протокола"));
    protocol.addField(QStringLiteral("NumProtocol"), QString());
    protocol.addField(QStringLiteral("PovProizvel"), QString());
    const int r = protocol.appendRow();
    protocol.setValue(r, "NumProtocol", 17);
    // Apostrophe, ampersand, quotes and angle brackets would each upset an attribute or a tag if
    // written unescaped, so this one name tests the way there and back.
    protocol.setValue(r, "PovProizvel", QStringLiteral("О'Коннор & \"Ко\" <лаб>"));
    data.add(protocol);
    const QString html =
        ProtocolMetadata::Embed(QStringLiteral("<html><head></head></html>"), data);
    const ProtocolMetadata m = ProtocolMetadata::Parse(html);
    EXPECT_EQ(m.title, QStringLiteral("Протокол поверки № 17"));
    EXPECT_EQ(m.author, QStringLiteral("О'Коннор & \"Ко\" <лаб>"));
    // The data hold neither a meter type nor serial numbers, from which the subject is made, so it
    // stays empty.
    EXPECT_TRUE(m.subject.isEmpty());
    EXPECT_TRUE(html.startsWith(QStringLiteral("<html><head><meta name=\"provixm-title\"")));
    // A check code of realistic length, 16 characters and 64 more with Cyrillic letters among
    // them, must still fit into a QR code.
    EXPECT_FALSE(reports_render::QrImage::Make(QStringLiteral("ProvixM|Стенд|1|") +
                                               QString(64, QLatin1Char('a')))
                     .isNull());
}
