/*
 * Runs the program to its end, blocking the caller, and collects exit status and both output
 * streams; the shorter overload passes an empty configHome, which leaves the inherited environment
 * untouched.
 */
#include "runnerprocess.h"

#include <QProcess>

namespace provixm::runner::test {

RunnerProcess RunnerProcess::Run(const QString& workDir, const QStringList& args) {
    return Run(workDir, args, QString());
}

RunnerProcess RunnerProcess::Run(const QString& workDir, const QStringList& args,
                                 const QString& configHome) {
    QProcess p;
    p.setWorkingDirectory(workDir);
    if (!configHome.isEmpty()) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), configHome);
        p.setProcessEnvironment(env);
    }
    p.start(QStringLiteral(RUNNER_EXE), args);
    RunnerProcess r;
    // Also false when the program could not be started; either way the result keeps status -1 and
    // empty output.
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return r;
    }
    r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

} // namespace provixm::runner::test
