#pragma once

#include <QFrame>

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

namespace provixm::execution {
class StandController;
}

namespace provixm::gui {

// The test window's tool bar Panel2: start, stop and close (PBase), the point navigation
// (PNavigator), the report (Preport), the view toggle (PView), the two clocks (PTime) and the
// hidden service controls that send a typed command or "=" at once. The actions carry their
// system names and follow the core's enabled states.
class TestToolBar : public QFrame {
    Q_OBJECT
public:
    explicit TestToolBar(execution::StandController& controller, QWidget* parent = nullptr);

    QAction* action(const char* name) const;
    QLabel* testTimeLabel() const { return testTimeLabel_; }
    // Mirrors the visibility of the groups and the view toggle from the core.
    void showState();

signals:
    // SpeedButton4: stop, then close the window.
    void closeClicked();
    void reportRequested();

private:
    QToolButton* button(const char* name, QAction* action);
    QWidget* group(const char* name, const QList<QWidget*>& widgets);

    execution::StandController& c_;
    QAction* startAction_;
    QAction* stopAction_;
    QAction* nextPointAction_;
    QAction* priorPointAction_;
    QAction* selectPointAction_;
    QAction* reportAction_;
    QToolButton* resultsButton_ = nullptr;
    QWidget* navigatorPanel_ = nullptr;
    QWidget* clocksPanel_ = nullptr;
    QLabel* testTimeLabel_ = nullptr;
    QLabel* extraTestTimeLabel_ = nullptr;
    QLineEdit* serviceCommandEdit_ = nullptr;
};

} // namespace provixm::gui
