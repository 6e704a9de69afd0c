#pragma once

#include "core/session/workingmode.h"

#include <QWidget>

class QCheckBox;
class QGroupBox;
class QLabel;
class QStackedWidget;
class QTabWidget;

namespace provixm::execution {
class StandController;
}

namespace provixm::gui {

class ColourCellGrid;
class ManualPanel;
class ProgramPanel;
class RegimePanel;
class TestToolBar;

// The test window TFTest, in which every test is run: the tool bar, the regime group and its
// panels, the source parameters (the program grid with its side panel, or the manual panel),
// the live result grid GridTest with the status line, the point table GridView and the result
// pages. It is made once, shown for a working mode and hidden on close; it mirrors the core's
// state and hands every action to the core.
class TFTest : public QWidget {
    Q_OBJECT
public:
    // Size of the window when it is not maximised.
    static constexpr int DesignWidth = 821;
    static constexpr int DesignHeight = 578;

    TFTest(execution::StandController& controller, QWidget* parent);
    ~TFTest() override;

    // The main window has set up the working mode (and run the show sequence): shown, maximised
    // in automatic verification, on top of the main window.
    void ShowForMode(session::WorkingMode mode);
    // The result tables and the chart go into the pages "Результат" and "Диаграма".
    void SetResultPages(QWidget* results, QWidget* chart);

    ColourCellGrid* GridTest() const { return liveResultGrid_; }
    ColourCellGrid* GridView() const { return pointTable_; }
    QCheckBox* ShowUncertainty() const { return showU_; }
    TestToolBar* ToolBar() const { return toolBar_; }

    // Everything shown again from the core.
    void ShowState();
    // The main window's communication log shown or hidden (a double click on LTime or Lmode).
    void ToggleTrafficLog();

signals:
    // The window the operator's dialogs open over: this one while it is shown, its parent once
    // it closes.
    void dialogOwnerChanged(QWidget* owner);
    // The main window's communication log is to be shown or hidden.
    void trafficLogToggled();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildControlPage();
    QWidget* BuildResultPanel();
    QWidget* BuildGraphicPage();
    QWidget* BuildPointTablePage();
    // The point table's "U, %" columns follow the check box; the table's layout may be rebuilt.
    void ApplyUncertaintyColumns();

    execution::StandController& c_;
    TestToolBar* toolBar_ = nullptr;
    // The panels of the control page "TSControl", inside its scroll area.
    QWidget* controlPage_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    RegimePanel* regimePanel_ = nullptr;
    QGroupBox* sourceParameters_ = nullptr;
    ProgramPanel* programPanel_ = nullptr;
    ManualPanel* manualPanel_ = nullptr;
    QGroupBox* resultGroup_ = nullptr;
    ColourCellGrid* liveResultGrid_ = nullptr;
    ColourCellGrid* pointTable_ = nullptr;
    QCheckBox* showU_ = nullptr;
    QLabel* modeLabel_ = nullptr;
    QTabWidget* resultTabs_ = nullptr;
};

} // namespace provixm::gui
