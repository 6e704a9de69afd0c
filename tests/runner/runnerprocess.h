#pragma once

#include <QString>
#include <QStringList>

namespace provixm::runner::test {

// provixm-run started as a program in `workDir`: its exit status (-1 after a crash or a run
// longer than a minute) and its output.
struct RunnerProcess {
    int status = -1;
    QString out;
    QString err;

    static RunnerProcess Run(const QString& workDir, const QStringList& args);
    // The same with the user's settings read from `configHome` (XDG_CONFIG_HOME) instead.
    static RunnerProcess Run(const QString& workDir, const QStringList& args,
                             const QString& configHome);
};

} // namespace provixm::runner::test
