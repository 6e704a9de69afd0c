#include "reports_render/qrimage.h"

#include <QPainter>
#include <qrencode.h>

#include <memory>

namespace provixm::reports_render {

QImage QrImage::Make(const QString& text, int module) {
    const QByteArray bytes = text.toUtf8();
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()),
                          reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || module <= 0)
        return {};
    constexpr int kQuiet = 4;
    const int side = code->width + 2 * kQuiet;
    QImage image(side * module, side * module, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            // The lowest bit of each byte is the module's colour: 1 black.
            if (code->data[y * code->width + x] & 1)
                painter.fillRect((x + kQuiet) * module, (y + kQuiet) * module, module, module,
                                 Qt::black);
    return image;
}

} // namespace provixm::reports_render
