/*
 * Starts a program with the test's environment plus the given variables, which replace inherited
 * ones of the same name; environment and folder are set first because QProcess applies them at
 * start.
 */
#include "programprocess.h"

namespace provixm::gui::test {

bool ProgramProcess::start(QProcess& process, const QString& program, const QStringList& args,
                           const QMap<QString, QString>& environment, const QString& workDir) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.begin(); it != environment.end(); ++it)
        env.insert(it.key(), it.value());
    process.setProcessEnvironment(env);
    if (!workDir.isEmpty())
        process.setWorkingDirectory(workDir);
    process.start(program, args);
    return process.waitForStarted();
}

} // namespace provixm::gui::test
