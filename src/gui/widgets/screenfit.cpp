/*
 * Works out available screen area, largest client size and centred position from Qt's screen and
 * frame geometry.
 */
#include "gui/widgets/screenfit.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

namespace provixm::gui {

QRect ScreenFit::Available(const QWidget* window) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

QSize ScreenFit::Room(const QWidget* window) {
    QSize frame = window->frameGeometry().size() - window->geometry().size();
    // Before the window manager adds a frame both geometries are equal and the difference is
    // empty.
    if (frame.isEmpty()) {
        const int border = window->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
        const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight);
        frame = QSize(2 * border, title + 2 * border);
    }
    // Never below 200 by 150, even on a tiny or absent screen.
    return (Available(window).size() - frame).expandedTo(QSize(200, 150));
}

void ScreenFit::Centre(QWidget* window) {
    QRect frame = window->frameGeometry();
    frame.moveCenter(Available(window).center());
    window->move(frame.topLeft());
}

} // namespace provixm::gui
