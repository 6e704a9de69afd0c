#pragma once

#include "core/execution/standcontroller.h"
#include "replywatch.h"
#include "runoptions.h"
#include "terminaloperator.h"

#include <QJsonArray>
#include <QObject>
#include <QTextStream>
#include <QTimer>
#include <memory>

namespace provixm::runner {

// A manual measurement without a window: the main window's manual action, the source and the
// regime's choices written into the manual parameters, start; every value of the channel
// tables is printed as it comes. Ends when each place in use has the asked number of results
// (for the energy output: of finished outputs, each one started again) or on Stop().
class HandRun : public QObject {
    Q_OBJECT
public:
    HandRun(RunOptions options, QTextStream& out, QTextStream& err, QObject* parent = nullptr);

    // Begins on the event loop; done() tells the end with an exit status of HeadlessRun.
    void Start();
    // The operator's stop: the stand is stopped and brought back, then done().
    void Stop();
    // Asked to end again during the stop: the reset ">" goes out now, then done().
    void Abort();

    execution::StandController& Controller() { return *controller_; }

    // The rows of the three channel tables, place by place.
    static QJsonArray ChannelRows(const session::Session& session);

signals:
    void done(int status);

private:
    void Print(const QString& line);
    void StandAnswered();
    bool WriteHand();
    void RowAppended(int channel, int index);
    void EnergyProgress();
    void ResultKindChanged(session::SessionField field);
    // The stand reported the end of an energy output.
    void OutputEnded();
    // Every place in use has the asked number of results.
    bool CountReached() const;
    void EndMeasurement();
    void StopDone();
    // The stand has not answered, or not measured, for the reply timeout: the measurement stops.
    void ReplyOverdue(int seconds);
    void Finish(int status, const QString& why);

    RunOptions options_;
    QTextStream& out_;
    QTextStream& err_;
    TerminalOperator operator_;
    std::unique_ptr<execution::StandController> controller_;
    QTimer modeTimeout_;
    std::unique_ptr<ReplyWatch> replyWatch_;
    QString stopReason_;
    bool started_ = false;
    bool stopping_ = false;
    bool reached_ = false;
    bool ended_ = false;
    int outputs_ = 0;
    QString lastEnergy_;
};

} // namespace provixm::runner
