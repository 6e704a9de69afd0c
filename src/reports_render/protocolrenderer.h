#pragma once

#include <QString>
#include <memory>

class QPagedPaintDevice;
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

    // Writes the protocol to a file; false when the file cannot be written.
    static bool Export(const QString& html, const QString& path, Format format);
};

} // namespace provixm::reports_render
