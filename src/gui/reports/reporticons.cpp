/*
 * Paints the report window's icons with QPainter instead of loading images. Each public method
 * passes its own fill colour and a painting lambda to draw(), which sets the pen and brush for the
 * enabled or the grey variant and then runs the lambda. sheet() and box() are the shapes that
 * several icons share. The painter's state carries over from one shape to the next, and later
 * shapes cover earlier ones, so the order of calls inside a lambda matters.
 */
#include "gui/reports/reporticons.h"
#include "gui/resources/drawnicon.h"

#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace provixm::gui {

namespace {

constexpr int kSize = 48;
const QColor kInk(0x1f, 0x4e, 0x79);

// Drawn at 48 px with a grey disabled variant; `fill` is the icon's own colour.
QIcon draw(const QColor& fill, const std::function<void(QPainter&, const QColor&)>& paint) {
    // Only shapes that use this pen, this brush or the passed ink turn grey; a colour fixed inside
    // a lambda is the same in both variants. The callback holds fill and paint by reference, so it
    // may be used only during this call.
    return DrawnIcon(kSize, [&](QPainter& p, bool enabled) {
        const QColor ink = enabled ? kInk : QColor(0xa0, 0xa0, 0xa0);
        p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(enabled ? fill : QColor(0xd0, 0xd0, 0xd0));
        paint(p, ink);
    });
}

// A sheet with a folded corner and text lines.
void sheet(QPainter& p, const QColor& ink, const QRectF& r) {
    // The outline uses the caller's pen and brush; only the text lines get their own pen, and
    // restore() gives the caller's back. Lines start 10 below the top, 6 apart, and stop 4 short
    // of the bottom: a sheet from y 4 to 40 gets lines at 14, 20, 26 and 32.
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.right() - 8, r.top());
    path.lineTo(r.right(), r.top() + 8);
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.drawPath(path);
    p.save();
    p.setPen(QPen(ink, 2));
    for (qreal y = r.top() + 10; y < r.bottom() - 4; y += 6)
        p.drawLine(QPointF(r.left() + 5, y), QPointF(r.right() - 5, y));
    p.restore();
}

// The tick scales with the box: for an 18 by 18 box at (4, 4) it runs through (8, 13), (12, 18)
// and (19, 8). The brush and the tick's pen stay set on the painter afterwards.
void box(QPainter& p, const QColor& ink, const QRectF& r, bool tick) {
    p.setBrush(Qt::white);
    p.drawRect(r);
    if (tick) {
        p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(QPolygonF({QPointF(r.left() + 4, r.center().y()),
                                  QPointF(r.center().x() - 1, r.bottom() - 4),
                                  QPointF(r.right() - 3, r.top() + 4)}));
    }
}

} // namespace

QIcon ReportIcons::Print() {
    return draw(QColor(0xe8, 0xe8, 0xe8), [](QPainter& p, const QColor& ink) {
        p.drawRect(QRectF(14, 6, 20, 14));
        p.drawRoundedRect(QRectF(6, 18, 36, 16), 3, 3);
        p.setBrush(Qt::white);
        sheet(p, ink, QRectF(14, 28, 20, 16));
    });
}

QIcon ReportIcons::Preview() {
    return draw(Qt::white, [](QPainter& p, const QColor& ink) {
        sheet(p, ink, QRectF(6, 4, 26, 36));
        // Alpha 200 lets the sheet's lines show through the lens.
        p.setBrush(QColor(0xcf, 0xe8, 0xff, 200));
        p.drawEllipse(QPointF(30, 28), 9, 9);
        p.setPen(QPen(ink, 5, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(37, 35), QPointF(44, 42));
    });
}

QIcon ReportIcons::Design() {
    return draw(Qt::white, [](QPainter& p, const QColor& ink) {
        sheet(p, ink, QRectF(6, 4, 28, 38));
        p.setBrush(QColor(0xf0, 0xc0, 0x40));
        p.drawPolygon(QPolygonF(
            {QPointF(40, 10), QPointF(46, 16), QPointF(24, 38), QPointF(16, 40), QPointF(18, 32)}));
    });
}

QIcon ReportIcons::Save() {
    return draw(QColor(0x5b, 0x9b, 0xd5), [](QPainter& p, const QColor&) {
        // A database drum.
        p.drawRect(QRectF(8, 12, 32, 26));
        p.drawEllipse(QRectF(8, 32, 32, 10));
        p.drawEllipse(QRectF(8, 6, 32, 12));
        p.setBrush(Qt::NoBrush);
        // Angles are in sixteenths of a degree, counter-clockwise from three o'clock, so this
        // draws the lower half of the ellipse as a band on the drum.
        p.drawArc(QRectF(8, 20, 32, 10), 180 * 16, 180 * 16);
    });
}

QIcon ReportIcons::SelectAll() {
    return draw(Qt::white, [](QPainter& p, const QColor& ink) {
        box(p, ink, QRectF(4, 4, 18, 18), true);
        box(p, ink, QRectF(26, 4, 18, 18), true);
        box(p, ink, QRectF(15, 26, 18, 18), true);
    });
}

QIcon ReportIcons::DeSelectAll() {
    return draw(Qt::white, [](QPainter& p, const QColor& ink) {
        box(p, ink, QRectF(4, 4, 18, 18), false);
        box(p, ink, QRectF(26, 4, 18, 18), false);
        box(p, ink, QRectF(15, 26, 18, 18), false);
    });
}

QIcon ReportIcons::ProtocolData() {
    return draw(QColor(0xff, 0xe0, 0x8a), [](QPainter& p, const QColor& ink) {
        sheet(p, ink, QRectF(8, 4, 30, 40));
        p.setPen(QPen(ink, 2));
        p.setBrush(ink);
        p.drawEllipse(QPointF(32, 38), 3, 3);
    });
}

QIcon ReportIcons::Refresh() {
    return draw(QColor(0x3c, 0xb3, 0x71), [](QPainter& p, const QColor& ink) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(ink, 5, Qt::SolidLine, Qt::RoundCap));
        // The arc runs from 60 to 340 degrees and leaves an 80 degree gap on the right; the
        // arrowhead below sits at its 60 degree end, near (31, 12).
        p.drawArc(QRectF(10, 10, 28, 28), 60 * 16, 280 * 16);
        p.setPen(QPen(ink, 2));
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({QPointF(28, 4), QPointF(38, 12), QPointF(26, 18)}));
    });
}

QIcon ReportIcons::Sign() {
    return draw(QColor(0xff, 0xe0, 0x8a), [](QPainter& p, const QColor& ink) {
        // A sheet with a signature's stroke under a tick.
        sheet(p, ink, QRectF(8, 4, 30, 40));
        // drawPath fills as well as strokes, so without this the signature's curve would be filled
        // with the sheet's colour.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0x1f, 0x4e, 0x9c), 3, Qt::SolidLine, Qt::RoundCap));
        QPainterPath stroke(QPointF(12, 36));
        stroke.cubicTo(QPointF(18, 26), QPointF(22, 44), QPointF(28, 32));
        stroke.cubicTo(QPointF(30, 28), QPointF(34, 38), QPointF(36, 34));
        p.drawPath(stroke);
        p.setPen(QPen(QColor(0x2e, 0x8b, 0x57), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawPolyline(QPolygonF({QPointF(16, 16), QPointF(22, 22), QPointF(32, 10)}));
    });
}

} // namespace provixm::gui
