#pragma once

#include "core/reports/errorcurve.h"

#include <QImage>
#include <QRectF>
#include <QSize>

class QPainter;

namespace provixm::reports_render {

// Draws a meter's error curve: a logarithmic current axis with decade ticks, the error axis on
// round steps, one solid line with circles per power factor, its tolerance limits dashed in the
// same colour, ±U bars where the values carry an uncertainty, and a legend. Only QPainter, so
// the picture is the same on any platform, on screen, in a PDF or offscreen.
class ErrorCurvePainter {
public:
    // The picture's size in layout pixels when the protocol gives none.
    static constexpr QSize DefaultSize{640, 300};

    // Paints into `area` (logical pixels) with fonts sized in pixels.
    static void Paint(QPainter& painter, const QRectF& area, const reports::ErrorCurve& curve);

    // The curve on white at `size` logical pixels, `scale` device pixels each.
    static QImage Picture(const reports::ErrorCurve& curve, QSize size = DefaultSize,
                          double scale = 1.0);
};

} // namespace provixm::reports_render
