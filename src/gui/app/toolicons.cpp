#include "app/toolicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <functional>

namespace provixm::gui {

namespace {

constexpr int kSize = 64;
const QColor kInk(0x1f, 0x4e, 0x79);
const QColor kAccent(0x2e, 0x8b, 0x57);

// Draws at 64 px with a disabled variant in grey; Qt scales for the 32 px buttons and 16 px menus.
QIcon draw(const std::function<void(QPainter&, const QColor&, const QColor&)>& paint) {
    QIcon icon;
    for (const bool enabled : {true, false}) {
        QPixmap pixmap(kSize, kSize);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor ink = enabled ? kInk : QColor(0xa0, 0xa0, 0xa0);
        const QColor accent = enabled ? kAccent : QColor(0xb8, 0xb8, 0xb8);
        paint(p, ink, accent);
        p.end();
        icon.addPixmap(pixmap, enabled ? QIcon::Normal : QIcon::Disabled);
    }
    return icon;
}

} // namespace

QIcon ToolIcons::Manual() {
    return draw([](QPainter& p, const QColor& ink, const QColor& accent) {
        p.setPen(QPen(ink, 5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(QRectF(8, 8, 48, 48));
        p.setPen(QPen(accent, 6, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(32, 32), QPointF(46, 18));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        p.drawEllipse(QPointF(32, 32), 5, 5);
        for (int i = 0; i < 5; ++i) {
            p.save();
            p.translate(32, 32);
            p.rotate(-135 + i * 67.5);
            p.drawRect(QRectF(-1.5, -24, 3, 7));
            p.restore();
        }
    });
}

QIcon ToolIcons::Adjustment() {
    return draw([](QPainter& p, const QColor& ink, const QColor& accent) {
        p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
        for (const int x : {16, 32, 48})
            p.drawLine(QPointF(x, 8), QPointF(x, 56));
        p.setPen(QPen(ink, 3));
        p.setBrush(accent);
        p.drawRoundedRect(QRectF(9, 34, 14, 10), 3, 3);
        p.drawRoundedRect(QRectF(25, 14, 14, 10), 3, 3);
        p.drawRoundedRect(QRectF(41, 40, 14, 10), 3, 3);
    });
}

QIcon ToolIcons::Verification() {
    return draw([](QPainter& p, const QColor& ink, const QColor& accent) {
        p.setPen(QPen(ink, 4));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(8, 6, 44, 52), 5, 5);
        p.setPen(QPen(ink, 3, Qt::SolidLine, Qt::RoundCap));
        for (const int y : {18, 28})
            p.drawLine(QPointF(16, y), QPointF(44, y));
        QPainterPath tick;
        tick.moveTo(22, 42);
        tick.lineTo(32, 52);
        tick.lineTo(58, 26);
        p.setPen(QPen(accent, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    });
}

QIcon ToolIcons::Database() {
    return draw([](QPainter& p, const QColor& ink, const QColor& accent) {
        p.setPen(QPen(ink, 4));
        p.setBrush(accent.lighter(160));
        p.drawRect(QRectF(12, 14, 40, 36));
        p.drawEllipse(QRectF(12, 44, 40, 12));
        p.setBrush(accent);
        p.drawEllipse(QRectF(12, 8, 40, 12));
    });
}

QIcon ToolIcons::Refresh() {
    return draw([](QPainter& p, const QColor& ink, const QColor&) {
        p.setPen(QPen(ink, 6, Qt::SolidLine, Qt::RoundCap));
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
