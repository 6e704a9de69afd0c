#pragma once

#include <QImage>
#include <QString>
#include <optional>

namespace provixm::reports_render {

// A QR code (libqrencode, error correction M, UTF-8 bytes) as a black-on-white picture with the
// four-module quiet zone, `module` pixels per module; a null image when the text does not fit.
class QrImage {
public:
    static QImage Make(const QString& text, int module = 8);
    // The image source a template writes for the QR code of `text`: "qr:" and the text.
    static constexpr const char* Scheme = "qr";
    // `html` with each "qr:" image source replaced by its picture as a PNG data address, so
    // that an exported page shows the code in any browser.
    static QString Embed(const QString& html);
    // The text of an image source "qr:<text>" as the template wrote it (entities and percent
    // escapes decoded); none for another source.
    static std::optional<QString> TextOf(const QString& source);
};

} // namespace provixm::reports_render
