#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

namespace provixm::integration {

// One provixm-standsim for one test: started with the given options, a scenario script and a
// state file in a temporary folder; ended when the object goes.
class SimulatorProcess {
public:
    // script: the lines of a scenario script, empty for none.
    explicit SimulatorProcess(const QStringList& args, const QByteArray& script = {});
    ~SimulatorProcess();
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // The device the program opens; empty when the simulator did not start.
    QString path() const { return path_; }
    bool started() const { return !path_.isEmpty(); }

    // The stand's last state from its state file; empty while the file cannot be read.
    QJsonObject state() const;

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString path_;
};

} // namespace provixm::integration
