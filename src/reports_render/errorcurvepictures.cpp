/*
 * Turns the img tags of protocol HTML whose src begins with the curve scheme into drawn pictures.
 * Find scans the HTML for sources and sizes; AddTo puts the pictures into a text document as
 * resources, while Embed writes them into the HTML itself. The source text carries the curve's
 * data and also serves as the key for duplicates and as the resource name. KeepWithHeadings
 * compares laid-out positions, so it needs a document that already has its page size and its
 * pictures.
 */
#include "reports_render/errorcurvepictures.h"

#include "core/reports/errorcurvedata.h"
#include "reports_render/errorcurvepainter.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace provixm::reports_render {

namespace {

const QRegularExpression& ImgTag() {
    static const QRegularExpression re(QStringLiteral("<img\\b[^>]*>"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The quotes are optional and the value ends at the first quote, blank or closing bracket, so a
// width of 640px comes back as "640px", which toInt then rejects. An absent attribute gives a null
// string. `name` goes into the pattern unescaped and must hold no regex characters.
QString Attribute(const QString& tag, const QString& name) {
    const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*[\"']?([^\"'\\s>]*)").arg(name),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(tag);
    return m.hasMatch() ? m.captured(1) : QString();
}

std::optional<reports::ErrorCurve> CurveOf(const QString& source) {
    const QString& scheme = reports::ErrorCurveData::Scheme;
    if (!source.startsWith(scheme))
        return std::nullopt;
    return reports::ErrorCurve::fromText(source.mid(scheme.size()));
}

// An image stands in the text as a fragment whose image format has the tag's src as its name, so
// the scheme is looked for there.
bool HoldsCurve(const QTextBlock& block) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat f = it.fragment().charFormat();
        if (f.isImageFormat() &&
            f.toImageFormat().name().startsWith(reports::ErrorCurveData::Scheme))
            return true;
    }
    return false;
}

} // namespace

void ErrorCurvePictures::KeepWithHeadings(QTextDocument& doc) {
    const double pageHeight = doc.pageSize().height();
    // Written as a negation so that NaN is turned away along with zero and negative heights; the
    // height is a divisor below.
    if (!(pageHeight > 0))
        return;
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    // The page of a block's first line: a block whose picture does not fit starts on one page
    // and has its line moved to the next, to the page's top give or take rounding.
    const auto page = [&](const QTextBlock& b) {
        double top = layout->blockBoundingRect(b).top();
        // A line's y counts from its block, so the sum is a position in the document.
        if (b.layout() && b.layout()->lineCount() > 0)
            top += b.layout()->lineAt(0).y();
        // Pages count from 0. The added pixel absorbs the rounding: with pages 1000 high, a line
        // at 999.6 counts as on page 1, not page 0.
        return int((top + 1) / pageHeight);
    };
    // Gives the first block parted from the picture after it, or an invalid block, which ends the
    // loop below.
    const auto parted = [&]() {
        for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
            const QTextBlock heading = b.previous();
            if (heading.isValid() && HoldsCurve(b) && page(heading) != page(b))
                return heading;
        }
        return QTextBlock();
    };
    // One heading at a time, each on a layout made anew: a moved heading moves all after it.
    for (QTextBlock heading = parted(); heading.isValid(); heading = parted()) {
        QTextBlockFormat f = heading.blockFormat();
        // This heading has its break already and still stands apart from its picture, so another
        // round would change nothing. Returning here keeps the loop finite: each other round sets
        // the flag on one more block.
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            return;
        f.setPageBreakPolicy(f.pageBreakPolicy() | QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(heading).setBlockFormat(f);
        doc.markContentsDirty(0, doc.characterCount());
    }
}

QList<ErrorCurvePictures::Picture> ErrorCurvePictures::Find(const QString& html) {
    QList<Picture> found;
    if (!html.contains(reports::ErrorCurveData::Scheme))
        return found;
    auto it = ImgTag().globalMatch(html);
    while (it.hasNext()) {
        const QString tag = it.next().captured(0);
        const QString source = Attribute(tag, QStringLiteral("src"));
        if (!source.startsWith(reports::ErrorCurveData::Scheme))
            continue;
        // The first tag with a source decides the size, since one resource name holds one picture:
        // a curve asked for at 640 by 300 and again at 320 by 150 is drawn once, at 640 by 300.
        if (std::any_of(found.begin(), found.end(),
                        [&](const Picture& p) { return p.source == source; }))
            continue;
        QSize size = ErrorCurvePainter::DefaultSize;
        bool ok = false;
        const int width = Attribute(tag, QStringLiteral("width")).toInt(&ok);
        // Width and height are judged apart, and a value out of range or not a number keeps the
        // default: width 50 with height 200 gives 640 by 200.
        if (ok && width >= 100 && width <= 2000)
            size.setWidth(width);
        const int height = Attribute(tag, QStringLiteral("height")).toInt(&ok);
        if (ok && height >= 80 && height <= 2000)
            size.setHeight(height);
        found.append({source, size});
    }
    return found;
}

void ErrorCurvePictures::AddTo(QTextDocument& doc, const QString& html) {
    // A source that does not parse as a curve adds no resource. At PrintScale a 640 by 300 picture
    // takes 1920 by 900 device pixels.
    for (const Picture& p : Find(html))
        if (const auto curve = CurveOf(p.source))
            doc.addResource(QTextDocument::ImageResource, QUrl(p.source),
                            ErrorCurvePainter::Picture(*curve, p.size, PrintScale));
}

QString ErrorCurvePictures::Embed(const QString& html) {
    QString out = html;
    for (const Picture& p : Find(html)) {
        const auto curve = CurveOf(p.source);
        if (!curve)
            continue;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ErrorCurvePainter::Picture(*curve, p.size, 2.0).save(&buffer, "PNG");
        // Replaces each occurrence of the source at once, which suits Find listing it once. The
        // search ran on `html`, so changing `out` does not disturb it.
        out.replace(p.source,
                    QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    }
    return out;
}

} // namespace provixm::reports_render
