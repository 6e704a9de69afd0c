#pragma once

#include <QRect>
#include <QSize>

class QWidget;

namespace provixm::gui {

// Where a window fits on the screen it opens on, at whatever scale the desktop uses.
class ScreenFit {
public:
    // The screen's available area (without task bars) of the window, or of the primary screen.
    static QRect Available(const QWidget* window);
    // The largest client size whose frame still fits that area: the window manager's frame
    // measured once the window has one, estimated from the style before.
    static QSize Room(const QWidget* window);
    // Moves the window so that its frame is centred in the available area.
    static void Centre(QWidget* window);
};

} // namespace provixm::gui
