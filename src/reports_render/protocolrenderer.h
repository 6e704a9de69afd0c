#pragma once

#include <QImage>
#include <QString>
#include <memory>

class QPagedPaintDevice;
class QPainter;
class QTextDocument;

namespace provixm::reports_render {

// Lays a rendered protocol (HTML) out on A4 pages and puts it on a printer or into a PDF,
// HTML or ODF file. Needs a QGuiApplication (the offscreen platform will do).
class ProtocolRenderer {
public:
    enum class Format { Pdf, Html, Odf };

    // The protocol as a document laid out for the A4 page body (20 mm left, 10 mm right and
    // 15 mm top and bottom margins).
    static std::unique_ptr<QTextDocument> Layout(const QString& html);

    // Paints every page on the device (a printer or a PDF writer), with "Страница N из M" at
    // the foot of each page; false when the device cannot be painted on.
    static bool Paint(QTextDocument& doc, QPagedPaintDevice& device);

    // One whole A4 page as a picture at the layout's 96 dpi, as the page prints, with the
    // footer "Страница N из M" when `pages` (M) is above 0. Any thread may draw it: a QImage, no
    // QPixmap. Only the document up to that page is laid out for it.
    static QImage PageImage(const QTextDocument& doc, int index, int pages);
    // The size of PageImage's pictures.
    static QSize PageImageSize();

    // Writes the protocol to a file; false when the file cannot be written.
    static bool Export(const QString& html, const QString& path, Format format);

private:
    // Page `index` of `pages` with its footer (none while `pages` is 0), the painter's origin at
    // the body's top left and `scale` device units per layout pixel.
    static void PaintPage(QPainter& painter, const QTextDocument& doc, int index, int pages,
                          double scale);
};

} // namespace provixm::reports_render
