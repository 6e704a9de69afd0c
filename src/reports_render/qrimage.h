#pragma once

#include <QImage>
#include <QString>

namespace provixm::reports_render {

// A QR code (libqrencode, error correction M, UTF-8 bytes) as a black-on-white picture with the
// four-module quiet zone, `module` pixels per module; a null image when the text does not fit.
class QrImage {
public:
    static QImage Make(const QString& text, int module = 8);
    // The image source a template writes for the QR code of `text`: "qr:" and the text.
    static constexpr const char* Scheme = "qr";
};

} // namespace provixm::reports_render
