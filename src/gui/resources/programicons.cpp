/*
 * Renders an SVG resource into an icon with one pixmap for each of eight sizes; the named icons
 * are fixed resource paths passed to FromSvg().
 */
#include "gui/resources/programicons.h"

#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>

// The pictures live in a static library: their resource is registered by hand, once.
static void initIconResources() {
    // Q_INIT_RESOURCE must not be used inside a namespace, hence this function at file level.
    Q_INIT_RESOURCE(provixmicons);
}

namespace provixm::gui {

QIcon ProgramIcons::FromSvg(const QString& resource) {
    // A static local runs its initialiser on the first call, before the renderer below opens the
    // path.
    static const bool registered = (initIconResources(), true);
    Q_UNUSED(registered);
    QSvgRenderer renderer(resource);
    QIcon icon;
    // An unreadable picture gives an empty icon.
    if (!renderer.isValid())
        return icon;
    for (int size : {16, 22, 24, 32, 40, 48, 64, 128}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        renderer.render(&painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon ProgramIcons::Program() {
    return FromSvg(QStringLiteral(":/icons/provixm.svg"));
}

QIcon ProgramIcons::AHand() {
    return FromSvg(QStringLiteral(":/icons/hand.svg"));
}

QIcon ProgramIcons::AAutoRegul() {
    return FromSvg(QStringLiteral(":/icons/autoregul.svg"));
}

QIcon ProgramIcons::AAutoMistake() {
    return FromSvg(QStringLiteral(":/icons/automistake.svg"));
}

} // namespace provixm::gui
