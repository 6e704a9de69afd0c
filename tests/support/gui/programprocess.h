#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace provixm::gui::test {

// A program started in a process of its own, for the tests where the process is the point (a
// signal, a kill, a start again): the environment of the test with `environment` added over it,
// in `workDir` unless that is empty.
class ProgramProcess {
public:
    // False when the program did not start.
    static bool start(QProcess& process, const QString& program, const QStringList& args,
                      const QMap<QString, QString>& environment, const QString& workDir = {});
};

} // namespace provixm::gui::test
