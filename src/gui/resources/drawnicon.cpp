/*
 * Runs the caller's painter twice, enabled and then disabled, each time on a fresh transparent
 * pixmap, and stores the results as the icon's Normal and Disabled looks.
 */
#include "gui/resources/drawnicon.h"

#include <QPainter>
#include <QPixmap>

namespace provixm::gui {

QIcon DrawnIcon(int size, const std::function<void(QPainter&, bool enabled)>& paint) {
    QIcon icon;
    for (const bool enabled : {true, false}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        paint(p, enabled);
        p.end();
        icon.addPixmap(pixmap, enabled ? QIcon::Normal : QIcon::Disabled);
    }
    return icon;
}

} // namespace provixm::gui
