#pragma once

#include <QDir>
#include <QWidget>

namespace provixm::gui::test {

// With PROVIXM_SCREENSHOTS naming a folder, a dialog's picture is saved there as NAME.png, to be
// looked at; nothing is saved otherwise.
inline void SaveShot(QWidget& widget, const QString& name) {
    const QString folder = qEnvironmentVariable("PROVIXM_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    widget.grab().save(QDir(folder).filePath(name + QStringLiteral(".png")));
}

} // namespace provixm::gui::test
