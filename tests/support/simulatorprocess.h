#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace provixm::testsupport {

// One provixm-standsim for one test, on a new pty: started with the given options, a scenario
// script and a state file in a temporary folder; ended when the object goes.
// PROVIXM_STANDSIM_VERBOSE=1 in the environment shows every byte it takes and sends.
class SimulatorProcess {
public:
    // script: the lines of a scenario script, empty for none.
    explicit SimulatorProcess(const QStringList& args, const QByteArray& script = {});
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // The device the program opens; empty when the simulator did not start.
    const QString& path() const { return path_; }
    bool ok() const { return !path_.isEmpty(); }

    // The stand's last state from its state file; empty while the file cannot be read.
    QJsonObject state() const;

    // Stops and resumes the process: a stand that falls silent mid-command.
    void Freeze();
    void Thaw();
    // Ends the process at once, as a stand pulled off the line: its pty goes away.
    void Kill();

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString path_;
    bool frozen_ = false;
};

} // namespace provixm::testsupport
