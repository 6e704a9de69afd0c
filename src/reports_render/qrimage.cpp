/*
 * Draws text as a QR code and swaps "qr:" image sources in HTML for such pictures. Embed finds a
 * quoted source, undoes its entities, lets TextOf decode the address and Make draw the text, then
 * writes the picture back as a PNG data address. A source that yields no picture keeps its
 * original characters.
 */
#include "reports_render/qrimage.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>
#include <QUrl>
#include <qrencode.h>

#include <memory>

namespace provixm::reports_render {

QImage QrImage::Make(const QString& text, int module) {
    const QByteArray bytes = text.toUtf8();
    // The library allocates the code, so its own QRcode_free releases it. Version 0 lets the
    // library choose the smallest size that holds the bytes.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(int(bytes.size()),
                          reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || module <= 0)
        return {};
    constexpr int kQuiet = 4;
    // A code 21 modules wide gives 21 + 8 = 29 modules a side, or 232 pixels at 8 pixels per
    // module.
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

std::optional<QString> QrImage::TextOf(const QString& source) {
    const QUrl url(source);
    // QUrl lower-cases the scheme, so "QR:" passes too, in step with the case-insensitive search
    // in Embed.
    if (url.scheme() != QLatin1String(Scheme))
        return std::nullopt;
    // The text is the path alone: a "?" or "#" that belongs to it has to be percent-escaped in the
    // source.
    return url.path(QUrl::FullyDecoded);
}

QString QrImage::Embed(const QString& html) {
    // The closing quote must match the opening one; group 2 is the address without quotes, the
    // part that is replaced.
    static const QRegularExpression image(QStringLiteral(R"re(src\s*=\s*(["'])(qr:[^"']*)\1)re"),
                                          QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    for (auto it = image.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        // The attribute's entities as a browser reads them, then the address's own escapes.
        QString source = m.captured(2);
        // "&amp;" is decoded last: done first, "&amp;lt;" would turn into "&lt;" and then wrongly
        // into "<".
        source.replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&#39;"), QLatin1String("'"))
            .replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        const std::optional<QString> text = TextOf(source);
        const QImage picture = text ? Make(*text) : QImage();
        out += html.mid(from, m.capturedStart(2) - from);
        if (picture.isNull()) {
            out += m.captured(2);
        } else {
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            out += QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
        }
        from = m.capturedEnd(2);
    }
    // Without a match `from` is still 0 and the HTML comes back unchanged.
    return out + html.mid(from);
}

} // namespace provixm::reports_render
