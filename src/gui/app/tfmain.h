#pragma once

#include "core/session/workingmode.h"

#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QScrollArea;

namespace provixm::execution {
class StandController;
}

namespace provixm::gui {

class ConfigPanel;

// The main window "ProvixM": the tool bar of the working modes, the test configuration panel,
// the status line with the stand's error and mode, and the hidden log of the stand link. It
// mirrors the core's state and hands every command to the core; the dialogs it opens are asked
// for by its signals.
class TFMain : public QMainWindow {
    Q_OBJECT
public:
    // Client size the window opens with, without its menu bar, where the screen has room.
    static constexpr int ClientWidth = 863;
    static constexpr int ClientHeight = 526;

    explicit TFMain(execution::StandController& controller, QWidget* parent = nullptr);
    ~TFMain() override;

    // Where the port name comes from when the window is first shown.
    void SetPortName(std::function<QString()> portName) { portName_ = std::move(portName); }

    // The log of the stand link on the right; lines are written only while it is shown.
    void SetMemoVisible(bool visible);
    void ToggleMemo();

    // Starts a working mode as its action does; true when the test window is to be shown.
    bool StartMode(session::WorkingMode mode);

signals:
    // The window's first showing is done: the port was opened and ">" sent, or the operator was
    // told that it cannot be opened.
    void formShown(bool connected);
    // "Поледовательный порт", "Данные для протокола", "О программе".
    void portDialogRequested();
    void protocolSetupRequested();
    void aboutRequested();
    // A working mode was set up; the test window is to be shown for it.
    void testWindowRequested(provixm::session::WorkingMode mode);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildActions();
    void BuildMenus();
    QWidget* BuildToolBar();
    QWidget* BuildStatusLine();
    void FormShow();
    // The size at which the configuration panel shows whole, menu bar included.
    QSize ContentMinimum() const;
    // Opens at the design size or the content's, whichever is larger, within the screen's
    // available area, centred; the minimum is the content's, or the screen where it is smaller.
    void FitToScreen();
    void AppendTraffic(const QString& line);

    execution::StandController& c_;
    std::function<QString()> portName_;
    bool shown_ = false;
    bool closed_ = false;
    QAction* manualModeAction_ = nullptr;
    QAction* adjustmentModeAction_ = nullptr;
    QAction* verificationModeAction_ = nullptr;
    QAction* databaseAction_ = nullptr;
    QAction* refreshAction_ = nullptr;
    QMenu* checkMenu_ = nullptr;
    ConfigPanel* panel_ = nullptr;
    QScrollArea* configScroll_ = nullptr;
    QWidget* toolPanel_ = nullptr;
    QWidget* statusPanel_ = nullptr;
    QPlainTextEdit* trafficLog_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QLabel* modeLabel_ = nullptr;
};

} // namespace provixm::gui
