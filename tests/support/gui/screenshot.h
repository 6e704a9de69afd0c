#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace provixm::gui::test {

// With PROVIXM_SCREENSHOTS naming a folder, pictures of the windows a test drives are saved there
// as NAME.png, to be looked at; nothing is saved otherwise.
class Screenshot {
public:
    static bool wanted();
    // The widget as drawn now.
    static void save(QWidget& widget, const QString& name);
    static void save(const QImage& image, const QString& name);
    // The window as shown, and as NAME-full.png filling the screen: without a window manager a
    // maximised window keeps its size, so the screen is filled here and given back afterwards.
    static void saveFilled(QWidget& window, const QString& name);
    // The whole screen as it is now (under Xvfb), with the windows of other processes.
    static void saveScreen(const QString& name);

private:
    static QString path(const QString& name);
};

} // namespace provixm::gui::test
