/*
 * Saves pictures of widgets, images or the whole screen when a folder is named in the environment,
 * and otherwise returns without touching the window. Each save gets its file from path, which
 * makes the folder when needed.
 */
#include "screenshot.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace provixm::gui::test {

bool Screenshot::wanted() {
    return !qEnvironmentVariableIsEmpty("PROVIXM_SCREENSHOTS");
}

QString Screenshot::path(const QString& name) {
    const QString folder = qEnvironmentVariable("PROVIXM_SCREENSHOTS");
    QDir().mkpath(folder);
    return QDir(folder).filePath(name + QStringLiteral(".png"));
}

void Screenshot::save(QWidget& widget, const QString& name) {
    if (wanted())
        widget.grab().save(path(name));
}

void Screenshot::save(const QImage& image, const QString& name) {
    if (wanted())
        image.save(path(name));
}

void Screenshot::saveFilled(QWidget& window, const QString& name) {
    if (!wanted())
        return;
    QCoreApplication::processEvents();
    window.grab().save(path(name));
    // Kept so that the window gets its size back for the rest of the test; the waits let the
    // resize and repaint happen.
    const QRect before = window.geometry();
    if (const QScreen* screen = window.screen()) {
        window.setGeometry(screen->availableGeometry());
        QTest::qWait(50);
        window.grab().save(path(name + QStringLiteral("-full")));
        window.setGeometry(before);
        QTest::qWait(20);
    }
}

void Screenshot::saveScreen(const QString& name) {
    if (!wanted())
        return;
    const QString file = path(name);
    // The windows settle before the screen is taken.
    QTest::qWait(300);
    // Waits for the import program to end, so the picture is taken before the test goes on.
    QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), file});
}

} // namespace provixm::gui::test
