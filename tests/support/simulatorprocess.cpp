/*
 * Runs the simulator as a child process, with its state file and optional script in a temporary
 * directory. The constructor blocks until the first output line gives the device path; if the
 * script cannot be written or the process does not start, it returns early and no path is read.
 * Freeze and Thaw stop and continue the process by signal.
 */
#include "simulatorprocess.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <csignal>

namespace provixm::testsupport {

namespace {

constexpr int kStartMs = 15000;

QString stateFileIn(const QTemporaryDir& dir) {
    return dir.filePath(QStringLiteral("state.json"));
}

} // namespace

SimulatorProcess::SimulatorProcess(const QStringList& args, const QByteArray& script) {
    QStringList all = args;
    all << QStringLiteral("--state-file") << stateFileIn(dir_);
    if (!script.isEmpty()) {
        const QString scriptFile = dir_.filePath(QStringLiteral("scenario.txt"));
        QFile f(scriptFile);
        if (!f.open(QIODevice::WriteOnly) || f.write(script) != script.size())
            return;
        // Closing flushes the buffered script to disk before the simulator reads it.
        f.close();
        all << QStringLiteral("--script") << scriptFile;
    }
    if (qEnvironmentVariableIsSet("PROVIXM_STANDSIM_VERBOSE"))
        all << QStringLiteral("--verbose");
    // Only stderr is passed through; stdout stays readable here for the path.
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(PROVIXM_STANDSIM_EXE), all);
    if (!process_.waitForStarted(kStartMs))
        return;
    // The first line on stdout is the pty's device.
    const QDeadlineTimer deadline(kStartMs);
    // Ends early if the process exits, instead of waiting out the 15 seconds.
    while (!process_.canReadLine() && !deadline.hasExpired() &&
           process_.state() == QProcess::Running)
        process_.waitForReadyRead(100);
    path_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
}

SimulatorProcess::~SimulatorProcess() {
    // A stopped process would not act on the terminate request until continued, and the wait below
    // would run out.
    Thaw();
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
        process_.kill();
        process_.waitForFinished(5000);
    }
}

void SimulatorProcess::Kill() {
    Thaw();
    process_.kill();
    process_.waitForFinished(5000);
}

QJsonObject SimulatorProcess::state() const {
    QFile f(stateFileIn(dir_));
    // A missing file gives an empty object, as does content that does not parse.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

void SimulatorProcess::Freeze() {
    // The id is 0 when nothing runs, and kill with 0 would stop the test's own process group.
    if (!frozen_ && process_.processId() > 0)
        ::kill(pid_t(process_.processId()), SIGSTOP);
    frozen_ = true;
}

void SimulatorProcess::Thaw() {
    if (frozen_ && process_.processId() > 0)
        ::kill(pid_t(process_.processId()), SIGCONT);
    frozen_ = false;
}

} // namespace provixm::testsupport
