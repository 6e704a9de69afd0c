/*
 * Draws image resources of the QR scheme from the URL's path; other resources, and texts that
 * yield no image, go to the base class.
 */
#include "reports_render/protocoldocument.h"

#include "reports_render/qrimage.h"

#include <QUrl>

namespace provixm::reports_render {

QVariant ProtocolDocument::loadResource(int type, const QUrl& name) {
    if (type == QTextDocument::ImageResource && name.scheme() == QLatin1String(QrImage::Scheme)) {
        const QImage image = QrImage::Make(name.path(QUrl::FullyDecoded));
        if (!image.isNull())
            return image;
    }
    return QTextDocument::loadResource(type, name);
}

} // namespace provixm::reports_render
