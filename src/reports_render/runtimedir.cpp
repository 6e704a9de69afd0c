#include "runtimedir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace provixm::reports_render {

void EnsureRuntimeDirectory() {
#ifdef Q_OS_UNIX
    if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        return;
    // The place Qt itself falls back to: one directory per user in the temporary folder, open to
    // its owner only. A directory of that name owned by someone else is left alone.
    const QString user = qEnvironmentVariable("USER", QString::number(::geteuid()));
    const QString path = QDir::tempPath() + QStringLiteral("/runtime-") + user;
    if (!QDir().mkpath(path) || QFileInfo(path).ownerId() != ::geteuid())
        return;
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(path));
#endif
}

} // namespace provixm::reports_render
