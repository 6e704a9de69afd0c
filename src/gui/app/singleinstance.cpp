#include "gui/app/singleinstance.h"

#include <QDir>
#include <QMessageBox>
#include <QStandardPaths>

namespace provixm::gui {

namespace {

QString lockFolder(const QString& folder) {
    if (!folder.isEmpty())
        return folder;
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? QDir::tempPath() : runtime;
}

} // namespace

SingleInstance::SingleInstance(const QString& folder)
    : path_(QDir(lockFolder(folder)).filePath(InstanceName + QStringLiteral(".lock"))),
      lock_(std::make_unique<QLockFile>(path_)) {
    // The lock lives as long as the process: it is never stale while its holder runs.
    lock_->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::TryLock() {
    if (lock_->isLocked())
        return true;
    // A lock whose holder no longer runs (a crash, a power cut) is stale: tryLock takes it over.
    return lock_->tryLock(0);
}

void SingleInstance::ShowRefusal() {
    QMessageBox box(QMessageBox::Critical, InstanceName, RefusalText, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("SecondInstance"));
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
}

} // namespace provixm::gui
