#pragma once

#include <QObject>
#include <functional>

namespace provixm::data {
class SettingsAccessor;
class TDM;
} // namespace provixm::data
namespace provixm::session {
class Session;
}

namespace provixm::execution {

class ModeSetup;
class RunControl;
class TestWindowState;

// The test window's life: created once with the program, shown when a working mode starts,
// closed by the operator. Each step runs in the window's order; the window itself only mirrors
// the state and forwards the operator's clicks here.
class TestWindowLifecycle : public QObject {
    Q_OBJECT
public:
    TestWindowLifecycle(session::Session& session, data::TDM& tdm, TestWindowState& window,
                        ModeSetup& modes, RunControl& run, data::SettingsAccessor& settings,
                        QObject* parent = nullptr);

    // The report window, shown modally, when the operator answers the archive question with
    // yes. Filled by the front end; without it the answer opens nothing.
    std::function<void()> OpenReportWindow;

    bool IsOpen() const { return open_; }
    // The window is open on a finished automatic or adjustment test that is not archived yet:
    // closing it asks "Сохранить данные в архив?".
    bool ArchiveQuestionDue() const;
    // The report window runs because the operator answered that question with yes.
    bool ArchiveRequested() const { return archiveRequested_; }
    // The program is ended from outside: the next close keeps an unarchived test in the run
    // journal instead of dropping it.
    void KeepUnfinishedTest() { keepUnfinished_ = true; }
    // The report window for the archive save of the test shown, without the question: a test
    // taken back from the run journal archived as it stands.
    void OpenArchive();

    // Once at program start: the chart's stored choices.
    void FormCreate();
    // A working mode started from the main window (1 adjustment, 2 automatic verification,
    // 3 manual): the mode's action, then the show sequence when the window was closed. Starting
    // a mode while the window is open prepares it again. False when the action refused.
    bool StartMode(int workingMode);
    // The show sequence: telemetry choices, the manual parameters row, the stored regime and
    // the regime panels' stored choices.
    void FormShow();
    // The close sequence: archive question, clocks, manual row, working mode, stop, settings.
    // A close asked for while one runs (the question still open) adds nothing.
    void FormClose();
    // The view toggle BView: down shows the chart page in manual mode and the point table
    // otherwise; up shows the control page.
    void BView1Click(bool down);

signals:
    void shown();
    void closed();
    // A test of working mode 1 or 2 was closed without being archived: it is not continued.
    void closedUnarchived();

private:
    void SaveSettings();

    session::Session& session_;
    data::TDM& tdm_;
    TestWindowState& window_;
    ModeSetup& modes_;
    RunControl& run_;
    data::SettingsAccessor& settings_;
    bool open_ = false;
    bool closing_ = false;
    bool archiveRequested_ = false;
    bool keepUnfinished_ = false;
};

} // namespace provixm::execution
