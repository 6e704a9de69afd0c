/*
 * Draws the tool icons in code instead of loading images: each method hands its painting steps to
 * draw, which supplies the colours of the enabled or the grey variant.
 */
#include "gui/app/toolicons.h"
#include "gui/resources/drawnicon.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace provixm::gui {

namespace {

// The coordinates below are written for this square and do not follow a change of it.
constexpr int kSize = 64;
const QColor kInk(0x1f, 0x4e, 0x79);
const QColor kAccent(0x2e, 0x8b, 0x57);

// Draws at 64 px with a disabled variant in grey; Qt scales for the 32 px buttons and 16 px menus.
QIcon draw(const std::function<void(QPainter&, const QColor&, const QColor&)>& paint) {
    return DrawnIcon(kSize, [&](QPainter& p, bool enabled) {
        const QColor ink = enabled ? kInk : QColor(0xa0, 0xa0, 0xa0);
        const QColor accent = enabled ? kAccent : QColor(0xb8, 0xb8, 0xb8);
        paint(p, ink, accent);
    });
}

} // namespace

QIcon ToolIcons::Database() {
    return draw([](QPainter& p, const QColor& ink, const QColor& accent) {
        p.setPen(QPen(ink, 4));
        p.setBrush(accent.lighter(160));
        // The body runs from 14 to 50, the middle heights of the two ellipses. The lid is drawn
        // last to cover the body's top edge.
        p.drawRect(QRectF(12, 14, 40, 36));
        p.drawEllipse(QRectF(12, 44, 40, 12));
        p.setBrush(accent);
        p.drawEllipse(QRectF(12, 8, 40, 12));
    });
}

QIcon ToolIcons::Refresh() {
    return draw([](QPainter& p, const QColor& ink, const QColor&) {
        p.setPen(QPen(ink, 6, Qt::SolidLine, Qt::RoundCap));
        // Angles count in sixteenths of a degree, anticlockwise from three o'clock: from 60 to
        // 340, leaving a gap of 80 degrees. The arrowhead sits at the 60 degree end.
        p.drawArc(QRectF(12, 12, 40, 40), 60 * 16, 280 * 16);
        QPainterPath head;
        head.moveTo(40, 4);
        head.lineTo(54, 16);
        head.lineTo(36, 22);
        head.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawPath(head);
    });
}

} // namespace provixm::gui
