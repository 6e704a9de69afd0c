/*
 * Turns protocol HTML into A4 pages or files. Layout builds a text document sized to the page
 * body, and Paint and PageImage both draw its pages through PaintPage. The document is measured in
 * pixels at 96 dpi, and PaintPage takes the factor to device units, so a printer, a PDF and a page
 * picture break the same document at the same places. Export chooses the path by format: HTML is
 * written from the source string with its pictures embedded and is not laid out, while ODF and PDF
 * start from Layout.
 */
#include "reports_render/protocolrenderer.h"

#include "core/reports/protocolmetadata.h"
#include "reports_render/errorcurvepictures.h"
#include "reports_render/pdfarchival.h"
#include "reports_render/protocoldocument.h"
#include "reports_render/qrimage.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFont>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextFrame>
#include <QTextFrameFormat>

#include <cmath>

namespace provixm::reports_render {

namespace {

// The document is laid out at this resolution and scaled to the device's.
constexpr double kLayoutDpi = 96.0;
constexpr double kMmPerInch = 25.4;
// QMarginsF takes left, top, right, bottom, so 20 is the left margin and 10 the right one.
const QMarginsF kMarginsMm(20, 15, 10, 15);

QPageLayout A4Layout() {
    return QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, kMarginsMm,
                       QPageLayout::Millimeter);
}

QSizeF BodySizeAtLayoutDpi() {
    // The body is 210 - 20 - 10 = 180 mm wide and 297 - 15 - 15 = 267 mm high, about 680.3 by
    // 1009.1 pixels at 96 dpi.
    const QRectF body = A4Layout().paintRect(QPageLayout::Millimeter);
    return {body.width() / kMmPerInch * kLayoutDpi, body.height() / kMmPerInch * kLayoutDpi};
}

} // namespace

std::unique_ptr<QTextDocument> ProtocolRenderer::Layout(const QString& html) {
    std::unique_ptr<QTextDocument> doc = std::make_unique<ProtocolDocument>();
    doc->setUndoRedoEnabled(false);
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPointSizeF(10);
    doc->setDefaultFont(font);
    // The margins come from the page layout or PageImage's offset; a document margin would be
    // added to them.
    doc->setDocumentMargin(0);
    ErrorCurvePictures::AddTo(*doc, html);
    doc->setHtml(html);
    // As on paper, a page break before the very first content starts no empty page.
    QTextCursor start(doc.get());
    QTextBlockFormat first = start.blockFormat();
    if (first.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) {
        // Clears just the "before" bit, so a break after the first block stays in force.
        first.setPageBreakPolicy(first.pageBreakPolicy() & ~QTextFormat::PageBreak_AlwaysBefore);
        start.setBlockFormat(first);
    }
    // The footer with the page number sits in the bottom margin, so the body keeps its height.
    doc->setPageSize(BodySizeAtLayoutDpi());
    ErrorCurvePictures::KeepWithHeadings(*doc);
    return doc;
}

bool ProtocolRenderer::Paint(QTextDocument& doc, QPagedPaintDevice& device) {
    // Set before painting begins, since a layout set later would miss the first page.
    device.setPageLayout(A4Layout());
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    // Pictures (the error curves) go into a PDF as drawn, not JPEG-compressed.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    // An empty document still gives one page with its footer.
    const int pages = std::max(1, doc.pageCount());
    // A PDF at 300 dpi gets 300 / 96 = 3.125 device units per layout pixel.
    const double scale = device.logicalDpiY() / kLayoutDpi;
    for (int i = 0; i < pages; ++i) {
        // The painter begins on an open first page, so a new one is asked for from the second page
        // on.
        if (i > 0 && !device.newPage())
            return false;
        PaintPage(painter, doc, i, pages, scale);
    }
    return painter.end();
}

void ProtocolRenderer::PaintPage(QPainter& painter, const QTextDocument& doc, int index, int pages,
                                 double scale) {
    const QSizeF page = doc.pageSize();
    painter.save();
    painter.scale(scale, scale);
    // The document is one tall column: page index 2 is reached by moving it up two body heights.
    // The shift follows the scaling, so it is in layout pixels.
    painter.translate(0, -index * page.height());
    const QRectF view(0, index * page.height(), page.width(), page.height());
    QAbstractTextDocumentLayout::PaintContext ctx;
    // The context's clip lets the layout skip blocks outside the page, and the painter's clip cuts
    // what crosses its edge.
    ctx.clip = view;
    painter.setClipRect(view);
    doc.documentLayout()->draw(&painter, ctx);
    painter.restore();
    if (pages <= 0)
        return;

    // The footer is drawn in device units, so its font keeps its size in points.
    QFont footFont = doc.defaultFont();
    footFont.setPointSizeF(8);
    painter.save();
    painter.setFont(footFont);
    // The footer starts 6 layout pixels under the body and is 24 high, which fits the 15 mm bottom
    // margin of about 56.7 pixels.
    const QRectF foot(0, (page.height() + 6) * scale, page.width() * scale, 24 * scale);
    painter.drawText(foot, Qt::AlignRight | Qt::AlignTop,
                     QStringLiteral("Страница %1 из %2").arg(index + 1).arg(pages));
    painter.restore();
}

QSize ProtocolRenderer::PageImageSize() {
    const QRectF full = A4Layout().fullRect(QPageLayout::Millimeter);
    // 210 by 297 mm gives 793.7 by 1122.5 pixels, rounded to 794 by 1123.
    return {int(std::lround(full.width() / kMmPerInch * kLayoutDpi)),
            int(std::lround(full.height() / kMmPerInch * kLayoutDpi))};
}

QImage ProtocolRenderer::PageImage(const QTextDocument& doc, int index, int pages) {
    const QMarginsF margins = A4Layout().margins(QPageLayout::Millimeter);
    const auto px = [](double mm) { return mm / kMmPerInch * kLayoutDpi; };
    QImage image(PageImageSize(), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // The image starts at the paper's corner, so the origin moves to the body's corner, about 75.6
    // pixels right and 56.7 down.
    painter.translate(px(margins.left()), px(margins.top()));
    PaintPage(painter, doc, index, pages, 1.0);
    return image;
}

bool ProtocolRenderer::Export(const QString& html, const QString& path, Format format) {
    switch (format) {
    case Format::Html: {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const QByteArray bytes = QrImage::Embed(ErrorCurvePictures::Embed(html)).toUtf8();
        // A short write counts as a failure, and flush brings out an error still hidden by the
        // file's buffer.
        return file.write(bytes) == bytes.size() && file.flush();
    }
    case Format::Odf: {
        const auto doc = Layout(html);
        QTextDocumentWriter writer(path, "odf");
        return writer.write(doc.get());
    }
    case Format::Pdf: {
        const auto doc = Layout(html);
        // QPdfWriter's constructor returns no result, so the path is tried here first, which also
        // empties a file already there.
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        probe.close();
        QPdfWriter writer(path);
        // Set before Paint, which derives its scale from this resolution.
        writer.setResolution(300);
        PdfArchival::Prepare(writer, reports::ProtocolMetadata::Parse(html));
        return Paint(*doc, writer);
    }
    }
    return false;
}

} // namespace provixm::reports_render
