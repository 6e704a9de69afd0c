#pragma once

#include "core/link/standport.h"
#include "resultgenerator.h"
#include "scenario.h"
#include "standmenu.h"

#include <QTimer>

namespace provixm::testsupport {

// The simulator's stand in the test's own process: the program's bytes go straight to the
// stand's menu model, its messages come back framed as on the line, and the measuring periods
// run on a timer. For run control and window tests where a pty adds nothing.
class SimulatedStandPort : public link::StandPort {
    Q_OBJECT
public:
    struct Options {
        double TimeScale = 0.01; // on every measuring period
        char ModeByte = '7';
        standsim::ResultGenerator::Config Results;
    };

    explicit SimulatedStandPort(const Options& options, QObject* parent = nullptr);
    explicit SimulatedStandPort(QObject* parent = nullptr)
        : SimulatedStandPort(Options{}, parent) {}

    QString ComNo() const override { return name_; }
    void SetComNo(const QString& name) override;
    bool Connected() const override { return open_; }
    void Open() override;
    void Close() override;
    void Flush() override;
    qint64 Write(const QByteArray& bytes) override;
    QByteArray readAll() override;

    // The stand's menu, as the simulator's state file would show it.
    const standsim::StandMenu& Menu() const { return menu_; }
    // Every byte the program wrote.
    const QByteArray& Written() const { return written_; }
    // A fault report of the stand, as a scenario's "error" action sends it.
    void RaiseError(int code, int channel);
    // A silent stand still takes the program's bytes but answers nothing, as the simulator's
    // frozen stand.
    void SetSilent(bool silent) { silent_ = silent; }
    // The stand's actions of a simulator script (silent, talk, send, error, reset), each at its
    // time from now, as the simulator runs its script from its start. A fault of the line
    // (garble, drop, raw) needs a line: such a script, or one that does not parse, is refused
    // with the reason in `error`.
    bool Play(const QByteArray& script, QString* error = nullptr);

private:
    void Deliver(const QList<standsim::StandMessage>& messages);
    void ArmPeriod(bool restart);
    void Tick();
    void Act(const standsim::ScenarioAction& action);

    Options options_;
    standsim::ResultGenerator results_;
    standsim::StandMenu menu_;
    QTimer period_;
    quint64 armedEpoch_ = ~quint64(0);
    QString name_ = QStringLiteral("simulated");
    bool open_ = false;
    bool silent_ = false;
    QByteArray rx_;
    QByteArray written_;
};

} // namespace provixm::testsupport
