/*
 * Paints the tool bar icons as simple shapes on a 64 by 64 canvas. Each icon hands a fill colour
 * and a painting function to draw, which sets pen and brush for the enabled or the disabled
 * variant before calling it.
 */
#include "gui/execution/testicons.h"
#include "gui/resources/drawnicon.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace provixm::gui {

namespace {

constexpr int kSize = 64;
const QColor kInk(0x1f, 0x4e, 0x79);

// Drawn at 64 px with a grey disabled variant; `fill` is the icon's own colour.
QIcon draw(const QColor& fill, const std::function<void(QPainter&, const QColor&)>& paint) {
    // The lambda holds fill and paint by reference, so it may be used only while this call lasts.
    // Painters that change the pen take the ink passed to them, which keeps their lines grey in
    // the disabled variant.
    return DrawnIcon(kSize, [&](QPainter& p, bool enabled) {
        const QColor ink = enabled ? kInk : QColor(0xa0, 0xa0, 0xa0);
        p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(enabled ? fill : QColor(0xd0, 0xd0, 0xd0));
        paint(p, ink);
    });
}

// The upright side stands at x0 and the tip at x1, at mid-height 32. The order sets the direction:
// (16, 52) points right, (46, 10) left.
QPolygonF triangle(qreal x0, qreal x1) {
    return QPolygonF({QPointF(x0, 12), QPointF(x1, 32), QPointF(x0, 52)});
}

} // namespace

QIcon TestIcons::Go() {
    return draw(QColor(0x3c, 0xb3, 0x71),
                [](QPainter& p, const QColor&) { p.drawPolygon(triangle(16, 52)); });
}

QIcon TestIcons::Stop() {
    return draw(QColor(0xd9, 0x53, 0x4f), [](QPainter& p, const QColor&) {
        p.drawRoundedRect(QRectF(14, 14, 36, 36), 4, 4);
    });
}

QIcon TestIcons::Close() {
    return draw(QColor(0xf0, 0xf0, 0xf0), [](QPainter& p, const QColor& ink) {
        p.drawRoundedRect(QRectF(10, 10, 44, 44), 6, 6);
        p.setPen(QPen(ink, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(22, 22), QPointF(42, 42));
        p.drawLine(QPointF(42, 22), QPointF(22, 42));
    });
}

QIcon TestIcons::Prior() {
    return draw(QColor(0x5b, 0x9b, 0xd5), [](QPainter& p, const QColor&) {
        p.drawPolygon(triangle(46, 10));
        p.drawRect(QRectF(46, 24, 8, 16));
    });
}

// Mirror image of Prior about x = 32: the bar at 10 to 18 answers the one at 46 to 54, and the tip
// at 54 the one at 10.
QIcon TestIcons::Next() {
    return draw(QColor(0x5b, 0x9b, 0xd5), [](QPainter& p, const QColor&) {
        p.drawRect(QRectF(10, 24, 8, 16));
        p.drawPolygon(triangle(18, 54));
    });
}

QIcon TestIcons::Select() {
    return draw(QColor(0xff, 0xe0, 0x8a), [](QPainter& p, const QColor& ink) {
        p.drawRect(QRectF(10, 10, 44, 44));
        p.setPen(QPen(ink, 3));
        for (int y : {22, 32, 42})
            p.drawLine(QPointF(10, y), QPointF(54, y));
        // The marker is filled with ink instead of the icon's colour and sits in the second row,
        // between the lines at 22 and 32.
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(14, 24), QPointF(22, 27), QPointF(14, 30)}));
    });
}

QIcon TestIcons::Report() {
    return draw(QColor(0xff, 0xff, 0xff), [](QPainter& p, const QColor& ink) {
        QPainterPath page;
        page.moveTo(14, 8);
        page.lineTo(40, 8);
        page.lineTo(50, 18);
        page.lineTo(50, 56);
        page.lineTo(14, 56);
        // Closing the path draws the left edge, from (14, 56) back to (14, 8).
        page.closeSubpath();
        p.drawPath(page);
        p.setPen(QPen(ink, 3));
        for (int y : {24, 32, 40, 48})
            p.drawLine(QPointF(20, y), QPointF(44, y));
    });
}

QIcon TestIcons::View() {
    return draw(QColor(0xff, 0xff, 0xff), [](QPainter& p, const QColor& ink) {
        p.drawRect(QRectF(8, 12, 48, 40));
        p.setPen(QPen(QColor(0xff, 0x80, 0x40), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawPolyline(
            QPolygonF({QPointF(14, 44), QPointF(26, 30), QPointF(36, 38), QPointF(50, 20)}));
        // Back to ink after the curve's own colour. The line at y = 24 is drawn last and so lies
        // over the curve, which rises to 20.
        p.setPen(QPen(ink, 2));
        p.drawLine(QPointF(8, 24), QPointF(56, 24));
    });
}

} // namespace provixm::gui
