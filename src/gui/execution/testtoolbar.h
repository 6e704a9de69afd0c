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

    QAction* Action(const char* name) const;
    QLabel* LTime() const { return LTime_; }
    // Mirrors the visibility of the groups and the view toggle from the core.
    void ShowState();

signals:
    // SpeedButton4: stop, then close the window.
    void closeClicked();
    void reportRequested();

private:
    QToolButton* Button(const char* name, QAction* action);
    QWidget* Group(const char* name, const QList<QWidget*>& widgets);

    execution::StandController& c_;
    QAction* AGo_;
    QAction* AStop_;
    QAction* ANext_;
    QAction* APrior_;
    QAction* ASelect_;
    QAction* AReport_;
    QToolButton* BView_ = nullptr;
    QWidget* PNavigator_ = nullptr;
    QWidget* PTime_ = nullptr;
    QLabel* LTime_ = nullptr;
    QLabel* LTimeDec_ = nullptr;
    QLineEdit* Edit1_ = nullptr;
};

} // namespace provixm::gui
