#pragma once

#include "core/data/runjournalstore.h"
#include "core/execution/standcontroller.h"
#include "replywatch.h"
#include "runoptions.h"
#include "standerrorlog.h"
#include "terminaloperator.h"

#include <QObject>
#include <QTextStream>
#include <QTimer>
#include <memory>

namespace provixm::runner {

// The main job without a window: opens the database and the port, resets the stand, waits for
// its mode report, starts automatic verification as the operator would with start, shows the
// progress and ends with the point table, the verdicts and the optional JSON file. A finished
// test is then saved to the archive and printed to PDF protocols when the options ask for it.
class HeadlessRun : public QObject {
    Q_OBJECT
public:
    // Exit statuses.
    enum Status {
        Finished = 0,
        BadOptions = 1,
        NoData = 2,
        NoStand = 3,
        NotStarted = 4,
        Stopped = 5,
        ReportFailed = 6,
        // Asked to end again while stopping: the stand was reset at once.
        Interrupted = 130,
    };

    HeadlessRun(RunOptions options, QTextStream& out, QTextStream& err, bool terminal,
                QObject* parent = nullptr);

    // Begins on the event loop; done() tells the end.
    void Start();
    // The operator's stop: the test is stopped and the stand brought back, then done().
    void Stop();
    // Asked to end again during the stop: the reset ">" goes out now, then done().
    void Abort();

    execution::StandController& Controller() { return *controller_; }
    TerminalOperator& Operator() { return operator_; }

signals:
    void done(int status);

private:
    void Print(const QString& line);
    void Fail(int status, const QString& why);
    void StandAnswered();
    void ShowProgress();
    void StopDone();
    // The open port lost its line: the test ends at once, nothing more can reach the stand.
    void LineLost();
    // An awaited reply did not come in time: the test is stopped and the stand brought back.
    void ReplyOverdue(int seconds);
    void Finish(int status, const QString& why);
    // The protocol templates found, readable and fitting the regime; false after Fail().
    bool PrepareProtocols();
    // The run journal's part of the start: a test found unfinished is refused or taken over.
    bool TakeJournal();
    // Archive, then the protocols, of the finished test; the first failure ends it.
    int Report();

    RunOptions options_;
    QTextStream& out_;
    QTextStream& err_;
    bool terminal_;
    TerminalOperator operator_;
    std::unique_ptr<execution::StandController> controller_;
    std::unique_ptr<ReplyWatch> replyWatch_;
    QTimer modeTimeout_;
    QTimer progress_;
    QStringList templatePaths_;
    StandErrorLog standErrors_;
    QString lastPoint_;
    QString lastLine_;
    bool progressShown_ = false;
    bool started_ = false;
    // The unfinished test being continued.
    std::optional<data::RunJournalStore::Header> resumed_;
    bool journalWarned_ = false;
    bool finished_ = false;
    bool operatorStop_ = false;
    // Why the program stopped the test by itself; empty for the operator's stop.
    QString stopReason_;
    bool ended_ = false;
    int elapsed_ = 0;
};

} // namespace provixm::runner
