#pragma once

#include <QLockFile>
#include <QString>
#include <memory>

namespace provixm::gui {

// One running program per user: a lock file named after the program's instance name, held for
// the life of the process. A lock left by a program that crashed is taken over.
class SingleInstance {
public:
    static inline const QString InstanceName =
        QStringLiteral("Программа управления установкой ProvixМ");
    static inline const QString RefusalText =
        QStringLiteral("Запуск второй копии программы недопустим.");

    // The lock in the user's runtime folder, or in `folder` when one is given.
    explicit SingleInstance(const QString& folder = {});
    ~SingleInstance();

    // True when this process now holds the lock (or already did).
    bool TryLock();
    QString LockPath() const { return path_; }

    // The box a second start shows before it ends: no owner, the instance name as caption, the
    // error icon, on top of the other windows.
    static void ShowRefusal();

private:
    QString path_;
    std::unique_ptr<QLockFile> lock_;
};

} // namespace provixm::gui
