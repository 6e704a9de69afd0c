/*
 * Paints an error curve with logarithmic currents, limits, uncertainty bars and a legend into a
 * rectangle of any painter. `Paint` first measures the data, from which the axis ranges, the tick
 * labels and the legend's height follow; these set the margins, and what is left is the plot box.
 * Two mappings from data to box coordinates then serve everything drawn inside, from the grid at
 * the back to the value circles in front. `Picture` runs the same painting on an image of its own
 * at a chosen scale.
 */
#include "reports_render/errorcurvepainter.h"

#include "reports_render/errorcurveaxes.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace provixm::reports_render {

namespace {

using reports::ErrorCurve;

// Distinct colours that stay apart on paper, also printed in grey.
const QColor kColours[] = {QColor(0x1F, 0x4E, 0xBF), QColor(0xC0, 0x20, 0x20),
                           QColor(0x1E, 0x80, 0x2E), QColor(0xD0, 0x70, 0x00),
                           QColor(0x70, 0x30, 0xA0), QColor(0x00, 0x80, 0x80),
                           QColor(0x80, 0x60, 0x00), QColor(0xD0, 0x40, 0xA0)};

// Colours repeat after the last one: with eight colours, series 8 looks like series 0.
QColor Colour(int series) {
    return kColours[series % int(std::size(kColours))];
}

// Sizes are in pixels, not points, so text keeps its proportion to the lines whatever the device's
// resolution; without hinting, glyph widths scale evenly as well.
QFont PixelFont(int pixels, bool bold = false) {
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

const QString kLegendTitle = QStringLiteral("Коэффициент мощности:");
const QString kLimitEntry = QStringLiteral("Допуск");
const QString kErrorCaption = QStringLiteral("Погрешность, %");
const QString kNoValues = QStringLiteral("Нет результатов");

// Running bounds of the data. The flags tell "nothing seen yet" from a real zero, so the first
// value sets both ends.
struct Extent {
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool haveX = false, haveY = false;
    void x(double v) {
        minX = haveX ? std::min(minX, v) : v;
        maxX = haveX ? std::max(maxX, v) : v;
        haveX = true;
    }
    void y(double v) {
        minY = haveY ? std::min(minY, v) : v;
        maxY = haveY ? std::max(maxY, v) : v;
        haveY = true;
    }
};

Extent Measure(const ErrorCurve& curve) {
    Extent e;
    for (const ErrorCurve::Series& s : curve.series) {
        for (const ErrorCurve::Value& v : s.values) {
            e.x(v.current);
            // Both ends of the uncertainty bar count: an error of 1.0 with uncertainty 0.2 gives
            // 0.8 and 1.2. A missing uncertainty counts as zero.
            const double u = v.uncertainty.value_or(0);
            e.y(v.error - u);
            e.y(v.error + u);
        }
        for (const ErrorCurve::Limit& l : s.limits) {
            e.x(l.current);
            e.y(l.upper);
            e.y(l.lower);
        }
    }
    return e;
}

// Limit lines of several power factors often coincide: a piece that more than one series draws
// is drawn once in grey, so that no colour hides another. The level pieces are cut at every
// current of the curve, so that lines running together over some of their length are found too.
const QColor kSharedLimit(0x50, 0x50, 0x50);

// A straight piece of a limit line in data units, current against error. `series` is the first
// series that drew it and gives its colour unless `shared` is set.
struct LimitSegment {
    double x1, y1, x2, y2;
    int series;
    bool shared;
};

// The tolerance is absolute for values up to 1 and relative above, so that large currents compare
// equal despite rounding.
bool Same(double a, double b) {
    return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(a));
}

// Collects the limit lines of all series as pieces, each kept once. Two series with the same
// limits yield one set of shared pieces.
QList<LimitSegment> LimitSegments(const ErrorCurve& curve) {
    QList<double> cuts;
    for (const ErrorCurve::Series& s : curve.series)
        for (const ErrorCurve::Limit& l : s.limits)
            cuts.append(l.current);
    // `addLevel` walks the cuts from left to right and relies on this order.
    std::sort(cuts.begin(), cuts.end());

    QList<LimitSegment> segments;
    // Pieces match by their end points, so coinciding lines have to be cut alike and run in the
    // same direction. A repeat from the same series does not make a piece shared.
    const auto add = [&](double x1, double y1, double x2, double y2, int series) {
        for (LimitSegment& s : segments)
            if (Same(s.x1, x1) && Same(s.y1, y1) && Same(s.x2, x2) && Same(s.y2, y2)) {
                s.shared = s.shared || s.series != series;
                return;
            }
        segments.append({x1, y1, x2, y2, series, false});
    };
    // A level piece, cut at every current of the curve inside it.
    const auto addLevel = [&](double x1, double x2, double y, int series) {
        // If one series has limits at 1 and 10 and another at 1, 5 and 10, the first one's level
        // is cut into 1..5 and 5..10 and can match the other's pieces. Cuts outside the piece and
        // repeated currents are skipped, so no empty piece arises.
        double from = x1;
        for (double c : cuts) {
            if (c <= from || c >= x2 || Same(c, from))
                continue;
            add(from, y, c, y, series);
            from = c;
        }
        add(from, y, x2, y, series);
    };
    for (int i = 0; i < curve.series.size(); ++i) {
        const QVector<ErrorCurve::Limit>& limits = curve.series[i].limits;
        if (limits.size() == 1) {
            // A single current: a short level piece a fifth of a decade wide marks each limit.
            const double x = limits[0].current, f = std::pow(10.0, 0.1);
            add(x / f, limits[0].upper, x * f, limits[0].upper, i);
            add(x / f, limits[0].lower, x * f, limits[0].lower, i);
        }
        // A point's limits hold from its current up to the next point's, where the next ones
        // take over: steps, as the limits of a meter class change at their boundary currents.
        for (int k = 1; k < limits.size(); ++k) {
            const ErrorCurve::Limit& a = limits[k - 1];
            const ErrorCurve::Limit& b = limits[k];
            addLevel(a.current, b.current, a.upper, i);
            addLevel(a.current, b.current, a.lower, i);
            // An upright piece joins two levels at the boundary current; equal limits need none.
            if (!Same(a.upper, b.upper))
                add(b.current, a.upper, b.current, b.upper, i);
            if (!Same(a.lower, b.lower))
                add(b.current, a.lower, b.current, b.lower, i);
        }
    }
    return segments;
}

// One legend entry: its sample line and text.
struct Entry {
    QString text;
    QColor colour;
    bool dashed = false;
};

// Draws the sample in the style of the plot: dashed for limits, solid with a white-filled circle
// for a curve.
void DrawSample(QPainter& p, QPointF left, double length, const Entry& e) {
    QPen pen(e.colour, e.dashed ? 1.2 : 1.8, e.dashed ? Qt::DashLine : Qt::SolidLine);
    p.setPen(pen);
    p.drawLine(left, left + QPointF(length, 0));
    if (!e.dashed) {
        p.setPen(QPen(e.colour, 1.5));
        p.setBrush(Qt::white);
        p.drawEllipse(left + QPointF(length / 2, 0), 3, 3);
        p.setBrush(Qt::NoBrush);
    }
}

// Lays the legend out in rows across `width` from the top; returns its height. Draws it only
// when `draw` is set.
double Legend(QPainter& p, const QRectF& area, const QList<Entry>& entries, bool draw) {
    // Measuring and drawing go through the same code, so the height reserved beforehand is the
    // height used later.
    const QFont font = PixelFont(11);
    const QFontMetricsF fm(font);
    const double sample = 26, gap = 14, rowHeight = fm.height() + 4;
    double x = area.left(), y = area.top();
    p.setFont(font);
    const double titleWidth = fm.horizontalAdvance(kLegendTitle) + 8;
    if (draw) {
        p.setPen(Qt::black);
        p.drawText(QRectF(x, y, titleWidth, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                   kLegendTitle);
    }
    x += titleWidth;
    for (const Entry& e : entries) {
        const double w = sample + 4 + fm.horizontalAdvance(e.text) + gap;
        // Wraps only when the row already holds an entry; one wider than the whole row is placed
        // anyway and leaves no empty row above it. Further rows start below the first entry, not
        // below the title.
        if (x + w > area.right() && x > area.left() + titleWidth) {
            x = area.left() + titleWidth;
            y += rowHeight;
        }
        if (draw) {
            DrawSample(p, QPointF(x, y + rowHeight / 2), sample, e);
            p.setPen(Qt::black);
            p.drawText(QRectF(x + sample + 4, y, w, rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                       e.text);
        }
        x += w;
    }
    return y + rowHeight - area.top();
}

} // namespace

// The painter's state is saved here and restored on both ways out, so the caller's pens, fonts and
// clipping stay as they were.
void ErrorCurvePainter::Paint(QPainter& p, const QRectF& area, const ErrorCurve& curve) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.fillRect(area, Qt::white);

    const Extent e = Measure(curve);
    const ErrorCurveAxes::Range rx =
        e.haveX ? ErrorCurveAxes::Decades(e.minX, e.maxX) : ErrorCurveAxes::Decades(1, 100);
    // A little room above and below, so that no limit line runs along the frame.
    const double room = e.haveY ? (e.maxY - e.minY) * 0.05 : 0;
    // Limits at -1 and 1 would give an axis ending exactly on them; with the room added the range
    // is -1.1..1.1 and the axis runs from -1.5 to 1.5.
    const ErrorCurveAxes::Range ry = e.haveY ? ErrorCurveAxes::Steps(e.minY - room, e.maxY + room)
                                             : ErrorCurveAxes::Steps(-1, 1);
    const QList<double> yTicks = ErrorCurveAxes::StepTicks(ry);

    QList<Entry> entries;
    for (int i = 0; i < curve.series.size(); ++i)
        entries.append({curve.series[i].label, Colour(i), false});
    const bool anyLimit = std::any_of(curve.series.begin(), curve.series.end(),
                                      [](const auto& s) { return !s.limits.isEmpty(); });
    if (anyLimit)
        entries.append({kLimitEntry, kSharedLimit, true});

    const QFont tickFont = PixelFont(11);
    const QFont captionFont = PixelFont(12);
    const QFontMetricsF tfm(tickFont), cfm(captionFont);
    // The widest error label decides the left margin, so the ticks have to be known before the
    // plot box.
    double labelWidth = 0;
    for (double t : yTicks)
        labelWidth = std::max(labelWidth, tfm.horizontalAdvance(ErrorCurveAxes::Label(t, ry.step)));

    // Room on the right for half the last decade's label.
    const double rightRoom =
        std::max(12.0, tfm.horizontalAdvance(ErrorCurveAxes::Label(rx.high, 1)) / 2 + 4);
    const QRectF inner = area.adjusted(6, 6, -rightRoom, -6);
    // This pass only measures; the legend itself is drawn at the end in the same rectangle.
    const double legendHeight = entries.isEmpty() ? 0 : Legend(p, inner, entries, false) + 6;
    // On the left there is room for the upright caption and the error labels, at the bottom for
    // the current labels and the caption below them.
    const QRectF box(
        QPointF(inner.left() + cfm.height() + 6 + labelWidth + 6, inner.top() + legendHeight),
        QPointF(inner.right(), inner.bottom() - tfm.height() - 4 - cfm.height() - 4));
    // An area too small for a plot stays white, and the mappings below never get a box without
    // width or height.
    if (box.width() < 40 || box.height() < 30) {
        p.restore();
        return;
    }

    // `Decades` returns a positive low end and a high end at least ten times larger, so the
    // logarithms exist and their difference is not zero. On an axis 1..1000 a current of 10 lies a
    // third of the way across.
    const double lx0 = std::log10(rx.low), lx1 = std::log10(rx.high);
    const auto X = [&](double x) {
        return box.left() + (std::log10(x) - lx0) / (lx1 - lx0) * box.width();
    };
    const auto Y = [&](double y) {
        // Painter coordinates grow downwards, so larger errors are subtracted from the bottom
        // edge.
        return box.bottom() - (y - ry.low) / (ry.high - ry.low) * box.height();
    };

    // Grid: minor decades faint, decades and error steps a little darker, zero darker still.
    p.setPen(QPen(QColor(0xEC, 0xEC, 0xEC), 1));
    for (double t : ErrorCurveAxes::DecadeTicks(rx, true))
        p.drawLine(QPointF(X(t), box.top()), QPointF(X(t), box.bottom()));
    p.setPen(QPen(QColor(0xC8, 0xC8, 0xC8), 1));
    for (double t : ErrorCurveAxes::DecadeTicks(rx, false))
        p.drawLine(QPointF(X(t), box.top()), QPointF(X(t), box.bottom()));
    for (double t : yTicks)
        p.drawLine(QPointF(box.left(), Y(t)), QPointF(box.right(), Y(t)));
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    // Zero lies inside the range, as `Steps` extends it to include zero.
    p.drawLine(QPointF(box.left(), Y(0)), QPointF(box.right(), Y(0)));

    // Tick labels; within one or two decades the 2 and 5 multiples are named too.
    p.setFont(tickFont);
    p.setPen(Qt::black);
    // The margin above 2 lets a range of exactly two decades pass despite rounding.
    const bool fewDecades = lx1 - lx0 <= 2.01;
    QList<double> xLabels = ErrorCurveAxes::DecadeTicks(rx, false);
    if (fewDecades)
        for (double t : ErrorCurveAxes::DecadeTicks(rx, true)) {
            // The leading factor of the tick: 50 gives 5 and 0.2 gives 2. It is compared with a
            // tolerance because the division may not be exact.
            const double m = t / std::pow(10.0, std::floor(std::log10(t) + 1e-9));
            if (std::abs(m - 2) < 1e-6 || std::abs(m - 5) < 1e-6)
                xLabels.append(t);
        }
    for (double t : xLabels) {
        // Below 1 the tick serves as its own step to get enough decimals: 0.05 is labelled "0.05",
        // where a step of 1 would print "0".
        const QString text = ErrorCurveAxes::Label(t, t < 1 ? t : 1);
        const double w = tfm.horizontalAdvance(text);
        p.drawText(QRectF(X(t) - w / 2 - 2, box.bottom() + 3, w + 4, tfm.height()), Qt::AlignCenter,
                   text);
        p.drawLine(QPointF(X(t), box.bottom()), QPointF(X(t), box.bottom() + 3));
    }
    for (double t : yTicks) {
        const QString text = ErrorCurveAxes::Label(t, ry.step);
        p.drawText(QRectF(box.left() - labelWidth - 6, Y(t) - tfm.height() / 2, labelWidth + 2,
                          tfm.height()),
                   Qt::AlignRight | Qt::AlignVCenter, text);
    }

    // Axis captions.
    p.setFont(captionFont);
    p.drawText(QRectF(box.left(), box.bottom() + tfm.height() + 6, box.width(), cfm.height()),
               Qt::AlignCenter, curve.currentCaption());
    // The origin moves to the left edge at the height of the plot's middle. After the turn x runs
    // upwards, so a rectangle from minus half to plus half the box height centres the caption.
    p.save();
    p.translate(inner.left(), box.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-box.height() / 2, 0, box.height(), cfm.height()), Qt::AlignCenter,
               kErrorCaption);
    p.restore();

    // The curves, clipped to the plot; the limits first, so that the values lie on top.
    p.save();
    // The margin of 4 pixels leaves circles of radius 3 whole, outline included, when a value lies
    // on the frame.
    p.setClipRect(box.adjusted(-4, -4, 4, 4));
    for (const LimitSegment& seg : LimitSegments(curve)) {
        p.setPen(QPen(seg.shared ? kSharedLimit : Colour(seg.series), 1.2, Qt::DashLine));
        p.drawLine(QPointF(X(seg.x1), Y(seg.y1)), QPointF(X(seg.x2), Y(seg.y2)));
    }
    for (int i = 0; i < curve.series.size(); ++i) {
        const ErrorCurve::Series& s = curve.series[i];
        const QColor colour = Colour(i);
        // Points are joined in the order the series holds them; nothing is sorted here.
        QPolygonF line;
        for (const ErrorCurve::Value& v : s.values)
            line.append(QPointF(X(v.current), Y(v.error)));
        p.setPen(QPen(colour, 1.8));
        p.drawPolyline(line);
        p.setPen(QPen(colour, 1.2));
        for (const ErrorCurve::Value& v : s.values) {
            // No bar for a missing or zero uncertainty.
            if (!v.uncertainty || !(*v.uncertainty > 0))
                continue;
            const double x = X(v.current);
            const double top = Y(v.error + *v.uncertainty), bottom = Y(v.error - *v.uncertainty);
            p.drawLine(QPointF(x, top), QPointF(x, bottom));
            p.drawLine(QPointF(x - 3, top), QPointF(x + 3, top));
            p.drawLine(QPointF(x - 3, bottom), QPointF(x + 3, bottom));
        }
        p.setPen(QPen(colour, 1.5));
        // The white filling covers the line and the bar beneath, so the circles come last within
        // each series.
        p.setBrush(Qt::white);
        for (const QPointF& pt : line)
            p.drawEllipse(pt, 3, 3);
        // Without this reset the frame drawn below would be filled white and cover the finished
        // plot.
        p.setBrush(Qt::NoBrush);
    }
    p.restore();

    // Drawn after the clipping is lifted and over the curves, so the frame stays unbroken.
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(box);
    if (curve.isEmpty()) {
        p.setFont(captionFont);
        p.drawText(box, Qt::AlignCenter, kNoValues);
    }
    if (!entries.isEmpty())
        Legend(p, inner, entries, true);
    p.restore();
}

QImage ErrorCurvePainter::Picture(const ErrorCurve& curve, QSize size, double scale) {
    // The limits keep the image from shrinking to nothing or growing out of proportion through an
    // extreme scale.
    scale = std::clamp(scale, 0.25, 8.0);
    QImage image(
        QSize(int(std::lround(size.width() * scale)), int(std::lround(size.height() * scale))),
        QImage::Format_RGB32);
    // A size of 400 by 300 at scale 2 gives 800 by 600 pixels, while `Paint` still works in 400 by
    // 300 units. The ratio has to be set before the painter is opened on the image.
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter painter(&image);
    Paint(painter, QRectF(QPointF(0, 0), QSizeF(size)), curve);
    painter.end();
    return image;
}

} // namespace provixm::reports_render
