#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace provixm::runner::test {

// provixm-standsim on a new pty; the program under test opens path().
class SimStand {
public:
    explicit SimStand(const QStringList& args);
    ~SimStand();

    bool ok() const { return !path_.isEmpty(); }
    const QString& path() const { return path_; }
    // Stops and resumes the simulator process: a stand that falls silent mid-command.
    void Freeze();
    void Thaw();

private:
    QProcess process_;
    QString path_;
    bool frozen_ = false;
};

} // namespace provixm::runner::test
