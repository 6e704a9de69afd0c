/*
 * Sets a PDF writer up for PDF/A-1b and gives it a matching XMP packet. Prepare passes the title,
 * the creator and the current time on to Xmp, which builds the packet as text piece by piece and
 * returns it as UTF-8.
 */
#include "reports_render/pdfarchival.h"

#include <QPdfWriter>
#include <QtGlobal>

namespace provixm::reports_render {

namespace {

// An XMP date as QPdfWriter writes the document's: local time with its offset from UTC.
QString XmpDate(const QDateTime& at) {
    // Seconds east of UTC: 19800 gives 5 hours and 330 % 60 = 30 minutes, so +05:30, and -12600
    // gives -03:30. The sign is written apart and qAbs used for both numbers, or the minutes would
    // carry a minus too.
    const int offset = at.offsetFromUtc();
    QString zone = QStringLiteral("Z");
    if (offset != 0)
        zone = QString::asprintf("%c%02d:%02d", offset < 0 ? '-' : '+', qAbs(offset) / 3600,
                                 (qAbs(offset) / 60) % 60);
    return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + zone;
}

// The values become XML text, where a bare ampersand or angle bracket in a title would break the
// packet.
QString Escaped(const QString& s) {
    return s.toHtmlEscaped();
}

} // namespace

// QLatin1String reads the macro byte by byte, so the version must be a plain Latin-1 string
// literal.
QString PdfArchival::Creator() {
    return QStringLiteral("ProvixM %1").arg(QLatin1String(PROVIXM_VERSION));
}

QByteArray PdfArchival::Xmp(const reports::ProtocolMetadata& meta, const QString& creator,
                            const QString& producer, const QDateTime& created) {
    const QString date = XmpDate(created);
    // The packet starts with a byte order mark, as XMP wants.
    QString xmp =
        QStringLiteral("<?xpacket begin='") + QChar(0xFEFF) +
        QStringLiteral(
            "' id='W5M0MpCehiHzreSzNTczkc9d'?>\n"
            "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
            "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
            "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
            "<dc:format>application/pdf</dc:format>\n"
            "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n");
    // Filled in before anything is appended, and the later arg calls work on their own literals,
    // so a title that itself contains %1 stays as it is.
    xmp = xmp.arg(Escaped(meta.title));
    // An empty author or subject leaves its whole element out, while the title's is written even
    // when empty.
    if (!meta.author.isEmpty())
        xmp += QStringLiteral("<dc:creator><rdf:Seq><rdf:li>%1</rdf:li></rdf:Seq></dc:creator>\n")
                   .arg(Escaped(meta.author));
    if (!meta.subject.isEmpty())
        xmp += QStringLiteral("<dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%1"
                              "</rdf:li></rdf:Alt></dc:description>\n")
                   .arg(Escaped(meta.subject));
    // One arg call with three strings fills all places in a single pass, so a %2 inside the
    // creator is not taken for a place. The date stands three times because creation, change and
    // metadata share one moment.
    xmp += QStringLiteral(
               "</rdf:Description>\n"
               "<rdf:Description rdf:about=\"\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
               "<xmp:CreatorTool>%1</xmp:CreatorTool>\n"
               "<xmp:CreateDate>%2</xmp:CreateDate>\n"
               "<xmp:ModifyDate>%2</xmp:ModifyDate>\n"
               "<xmp:MetadataDate>%2</xmp:MetadataDate>\n"
               "</rdf:Description>\n"
               "<rdf:Description rdf:about=\"\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\">\n"
               "<pdf:Producer>%3</pdf:Producer>\n"
               "</rdf:Description>\n"
               "<rdf:Description rdf:about=\"\" "
               "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\">\n"
               "<pdfaid:part>1</pdfaid:part>\n"
               "<pdfaid:conformance>B</pdfaid:conformance>\n"
               "</rdf:Description>\n"
               "</rdf:RDF>\n"
               "</x:xmpmeta>\n"
               "<?xpacket end='w'?>")
               .arg(Escaped(creator), date, Escaped(producer));
    // Here the leading mark U+FEFF becomes the bytes EF BB BF.
    return xmp.toUtf8();
}

void PdfArchival::Prepare(QPdfWriter& writer, const reports::ProtocolMetadata& meta) {
    writer.setPdfVersion(QPagedPaintDevice::PdfVersion_A1b);
    // Title and creator go both here and into the XMP below; change them together, or the two
    // records disagree.
    writer.setTitle(meta.title);
    writer.setCreator(Creator());
    // The document information's producer and date are QPdfWriter's own; the XMP repeats them.
    writer.setDocumentXmpMetadata(
        Xmp(meta, Creator(), QStringLiteral("Qt " QT_VERSION_STR), QDateTime::currentDateTime()));
}

} // namespace provixm::reports_render
