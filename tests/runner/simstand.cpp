/*
 * Starts the simulator, takes the first line it prints as the pty path, and uses signals to
 * suspend, resume and end it; without that line the path stays empty and ok() is false.
 */
#include "simstand.h"

#include <QElapsedTimer>
#include <csignal>

namespace provixm::runner::test {

SimStand::SimStand(const QStringList& args) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(STANDSIM_EXE), args);
    if (!process_.waitForStarted(5000))
        return;
    QElapsedTimer t;
    t.start();
    while (!process_.canReadLine() && t.elapsed() < 5000)
        process_.waitForReadyRead(100);
    path_ = QString::fromLocal8Bit(process_.readLine()).trimmed();
}

SimStand::~SimStand() {
    // A stopped process does not act on SIGTERM until it is continued, so it is resumed first.
    Thaw();
    process_.terminate();
    if (!process_.waitForFinished(5000))
        process_.kill();
}

void SimStand::Freeze() {
    if (!frozen_ && process_.processId() > 0)
        ::kill(pid_t(process_.processId()), SIGSTOP);
    frozen_ = true;
}

void SimStand::Thaw() {
    if (frozen_ && process_.processId() > 0)
        ::kill(pid_t(process_.processId()), SIGCONT);
    frozen_ = false;
}

} // namespace provixm::runner::test
