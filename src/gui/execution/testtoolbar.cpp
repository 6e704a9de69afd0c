/*
 * Builds the test window's tool bar: run and navigation buttons, a report button, a results switch
 * and two clocks. Buttons made from actions send their clicks to the core's run control, while
 * report and close leave as signals for the owner to handle. Enabled states and clock texts are
 * bound to the session and the window state in the constructor. What is visible and whether the
 * results switch is down are copied only by showState, so it must be called again after the core
 * changes them.
 */
#include "gui/execution/testtoolbar.h"

#include "core/execution/standcontroller.h"
#include "gui/binding/binding.h"
#include "gui/execution/testicons.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace provixm::gui {

namespace {

// The hint serves as text, tooltip and status tip. The parent matters too: action() finds an
// action by object name among the tool bar's children.
QAction* makeAction(QObject* parent, const char* name, const QString& hint, const QIcon& icon) {
    auto* a = new QAction(icon, hint, parent);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
}

// The minimum width keeps the clock's column from shrinking when its text is short or empty.
QLabel* clock(const char* name, const QString& hint, const QString& style) {
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setToolTip(hint);
    label->setStyleSheet(style);
    label->setMinimumWidth(54);
    return label;
}

} // namespace

TestToolBar::TestToolBar(execution::StandController& controller, QWidget* parent)
    : QFrame(parent), c_(controller) {
    setObjectName(QStringLiteral("Panel2"));
    setFixedHeight(57);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Raised);
    session::Session& s = c_.Session();

    startAction_ =
        makeAction(this, "AGo", QStringLiteral("Начать/Продолжить тест"), TestIcons::Go());
    stopAction_ = makeAction(this, "AStop", QStringLiteral("Закончить тест"), TestIcons::Stop());
    nextPointAction_ =
        makeAction(this, "ANext", QStringLiteral("Следующая точка"), TestIcons::Next());
    priorPointAction_ =
        makeAction(this, "APrior", QStringLiteral("Предыдущая точка"), TestIcons::Prior());
    selectPointAction_ =
        makeAction(this, "ASelect", QStringLiteral("Выбор точки"), TestIcons::Select());
    reportAction_ = makeAction(this, "AReport", QStringLiteral("Отчет"), TestIcons::Report());
    // An action's enabled state carries over to the tool button that has it as default action, so
    // the buttons need no binding of their own.
    BindEnabled(startAction_, s.AGo);
    BindEnabled(stopAction_, s.AStop);
    BindEnabled(nextPointAction_, s.ANext);
    BindEnabled(priorPointAction_, s.APrior);
    BindEnabled(selectPointAction_, s.ASelect);
    BindEnabled(reportAction_, s.AReport);
    // The lambdas below hold this reference, so the run control must outlive the tool bar's
    // connections.
    execution::RunControl& run = c_.Run();
    connect(startAction_, &QAction::triggered, this, [&run] { run.AGoExecute(); });
    connect(stopAction_, &QAction::triggered, this, [&run] { run.AStopExecute(); });
    connect(nextPointAction_, &QAction::triggered, this, [&run] { run.ANextExecute(); });
    connect(priorPointAction_, &QAction::triggered, this, [&run] { run.APriorExecute(); });
    connect(selectPointAction_, &QAction::triggered, this, [&run] { run.ASelectExecute(); });
    // The report is not started here; the signal leaves it to whoever owns the tool bar.
    connect(reportAction_, &QAction::triggered, this, &TestToolBar::reportRequested);

    // Closing has no action behind it, so this button gets its icon, tooltip and size by hand
    // instead of through button().
    auto* close = new QToolButton;
    close->setObjectName(QStringLiteral("SpeedButton4"));
    close->setIcon(TestIcons::Close());
    close->setToolTip(QStringLiteral("Закрыть"));
    connect(close, &QToolButton::clicked, this, &TestToolBar::closeClicked);
    for (QToolButton* b : {close}) {
        b->setFixedSize(50, 50);
        b->setIconSize(QSize(32, 32));
        b->setAutoRaise(true);
    }
    QWidget* PBase = group("PBase", {button("SpeedButton2", startAction_),
                                     button("SpeedButton3", stopAction_), close});
    navigatorPanel_ = group("PNavigator", {button("SpeedButton5", priorPointAction_),
                                           button("SpeedButton6", selectPointAction_),
                                           button("SpeedButton7", nextPointAction_)});
    QWidget* Preport = group("Preport", {button("SpeedButton8", reportAction_)});

    resultsButton_ = new QToolButton;
    resultsButton_->setObjectName(QStringLiteral("BView"));
    resultsButton_->setCheckable(true);
    resultsButton_->setIcon(TestIcons::View());
    resultsButton_->setToolTip(QStringLiteral("Результаты"));
    resultsButton_->setFixedSize(50, 50);
    resultsButton_->setIconSize(QSize(32, 32));
    resultsButton_->setAutoRaise(true);
    BindEnabled(resultsButton_, c_.Window().BView);
    // A checkable button flips before it emits clicked, so down is the new state: true when the
    // results are to be shown. showState sets the button with setChecked, which does not emit
    // clicked, so it does not call the core again.
    connect(resultsButton_, &QToolButton::clicked, this,
            [this](bool down) { c_.TestWindow().BView1Click(down); });
    QWidget* PView = group("PView", {resultsButton_});

    // The service controls stay hidden; shown, they send at once.
    serviceCommandEdit_ = new QLineEdit;
    serviceCommandEdit_->setObjectName(QStringLiteral("Edit1"));
    serviceCommandEdit_->setMaximumWidth(80);
    auto* send = new QPushButton(QStringLiteral("Send"));
    send->setObjectName(QStringLiteral("Button2"));
    connect(send, &QPushButton::clicked, this,
            [this] { c_.Run().Button2Click(serviceCommandEdit_->text()); });
    auto* enter = new QPushButton(QStringLiteral("Ввод"));
    enter->setObjectName(QStringLiteral("Button1"));
    connect(enter, &QPushButton::clicked, this, [this] { c_.Run().Button1Click(); });
    // An explicit hide keeps them hidden when the tool bar itself is shown. They still join the
    // row below, which makes the tool bar their parent and owner.
    for (QWidget* w : std::initializer_list<QWidget*>{serviceCommandEdit_, send, enter})
        w->hide();

    testTimeLabel_ = clock("LTime", QStringLiteral("Общее время теста"),
                           QStringLiteral("font-weight: bold; font-size: 12pt;"));
    extraTestTimeLabel_ =
        clock("LTimeDec", QStringLiteral("Время прохождения дополнительного теста"),
              QStringLiteral("font-weight: bold; color: #008000;"));
    BindText(testTimeLabel_, s.LTime);
    BindText(extraTestTimeLabel_, s.LTimeDec);
    clocksPanel_ = new QWidget;
    clocksPanel_->setObjectName(QStringLiteral("PTime"));
    auto* times = new QGridLayout(clocksPanel_);
    times->setContentsMargins(6, 2, 8, 2);
    times->setVerticalSpacing(2);
    times->addWidget(new QLabel(QStringLiteral("Общее время теста:")), 0, 0, Qt::AlignRight);
    times->addWidget(testTimeLabel_, 0, 1);
    times->addWidget(new QLabel(QStringLiteral("Время доп. теста:")), 1, 0, Qt::AlignRight);
    times->addWidget(extraTestTimeLabel_, 1, 1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(6);
    // The widgets were made without a parent; adding them to this layout gives them to the tool
    // bar.
    for (QWidget* w : {PBase, navigatorPanel_, Preport, PView})
        row->addWidget(w);
    row->addWidget(serviceCommandEdit_);
    row->addWidget(send);
    row->addWidget(enter);
    // The stretch takes up the spare width and pushes the clocks to the right edge.
    row->addStretch(1);
    row->addWidget(clocksPanel_);
    showState();
}

QToolButton* TestToolBar::button(const char* name, QAction* action) {
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    // The default action supplies icon, tooltip and enabled state, and a click on the button
    // triggers it. Sizes are set here because an action has none.
    b->setDefaultAction(action);
    b->setFixedSize(50, 50);
    b->setIconSize(QSize(32, 32));
    b->setAutoRaise(true);
    // Without this the action's text, which is the whole hint, could appear on the button.
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return b;
}

// Takes ownership of the widgets through the layout. With no margins or spacing the buttons touch,
// so three of 50 pixels make a group 150 wide that can be shown or hidden as one.
QWidget* TestToolBar::group(const char* name, const QList<QWidget*>& widgets) {
    auto* group = new QFrame;
    group->setObjectName(QLatin1String(name));
    group->setFrameShape(QFrame::NoFrame);
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    for (QWidget* w : widgets)
        row->addWidget(w);
    return group;
}

// Searches by the names given to makeAction, so "AGo" returns the start action. The result is null
// for an unknown name, and callers must check for that.
QAction* TestToolBar::action(const char* name) const {
    return findChild<QAction*>(QLatin1String(name));
}

// Hiding the navigator takes away only its buttons; the three actions keep their enabled state and
// can still be reached through action().
void TestToolBar::showState() {
    const execution::TestWindowState& w = c_.Window();
    navigatorPanel_->setVisible(w.PNavigatorVisible);
    clocksPanel_->setVisible(w.PTimeVisible);
    resultsButton_->setChecked(w.BViewDown);
}

} // namespace provixm::gui
