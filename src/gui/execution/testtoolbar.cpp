#include "gui/execution/testtoolbar.h"

#include "gui/binding/binding.h"
#include "core/execution/standcontroller.h"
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

QAction* action(QObject* parent, const char* name, const QString& hint, const QIcon& icon) {
    auto* a = new QAction(icon, hint, parent);
    a->setObjectName(QLatin1String(name));
    a->setToolTip(hint);
    a->setStatusTip(hint);
    return a;
}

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

    AGo_ = action(this, "AGo", QStringLiteral("Начать/Продолжить тест"), TestIcons::Go());
    AStop_ = action(this, "AStop", QStringLiteral("Закончить тест"), TestIcons::Stop());
    ANext_ = action(this, "ANext", QStringLiteral("Следующая точка"), TestIcons::Next());
    APrior_ = action(this, "APrior", QStringLiteral("Предыдущая точка"), TestIcons::Prior());
    ASelect_ = action(this, "ASelect", QStringLiteral("Выбор точки"), TestIcons::Select());
    AReport_ = action(this, "AReport", QStringLiteral("Отчет"), TestIcons::Report());
    BindEnabled(AGo_, s.AGo);
    BindEnabled(AStop_, s.AStop);
    BindEnabled(ANext_, s.ANext);
    BindEnabled(APrior_, s.APrior);
    BindEnabled(ASelect_, s.ASelect);
    BindEnabled(AReport_, s.AReport);
    execution::RunControl& run = c_.Run();
    connect(AGo_, &QAction::triggered, this, [&run] { run.AGoExecute(); });
    connect(AStop_, &QAction::triggered, this, [&run] { run.AStopExecute(); });
    connect(ANext_, &QAction::triggered, this, [&run] { run.ANextExecute(); });
    connect(APrior_, &QAction::triggered, this, [&run] { run.APriorExecute(); });
    connect(ASelect_, &QAction::triggered, this, [&run] { run.ASelectExecute(); });
    connect(AReport_, &QAction::triggered, this, &TestToolBar::reportRequested);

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
    QWidget* PBase =
        Group("PBase", {Button("SpeedButton2", AGo_), Button("SpeedButton3", AStop_), close});
    PNavigator_ =
        Group("PNavigator", {Button("SpeedButton5", APrior_), Button("SpeedButton6", ASelect_),
                             Button("SpeedButton7", ANext_)});
    QWidget* Preport = Group("Preport", {Button("SpeedButton8", AReport_)});

    BView_ = new QToolButton;
    BView_->setObjectName(QStringLiteral("BView"));
    BView_->setCheckable(true);
    BView_->setIcon(TestIcons::View());
    BView_->setToolTip(QStringLiteral("Результаты"));
    BView_->setFixedSize(50, 50);
    BView_->setIconSize(QSize(32, 32));
    BView_->setAutoRaise(true);
    BindEnabled(BView_, c_.Window().BView);
    connect(BView_, &QToolButton::clicked, this,
            [this](bool down) { c_.TestWindow().BView1Click(down); });
    QWidget* PView = Group("PView", {BView_});

    // The service controls stay hidden; shown, they send at once.
    Edit1_ = new QLineEdit;
    Edit1_->setObjectName(QStringLiteral("Edit1"));
    Edit1_->setMaximumWidth(80);
    auto* send = new QPushButton(QStringLiteral("Send"));
    send->setObjectName(QStringLiteral("Button2"));
    connect(send, &QPushButton::clicked, this, [this] { c_.Run().Button2Click(Edit1_->text()); });
    auto* enter = new QPushButton(QStringLiteral("Ввод"));
    enter->setObjectName(QStringLiteral("Button1"));
    connect(enter, &QPushButton::clicked, this, [this] { c_.Run().Button1Click(); });
    for (QWidget* w : std::initializer_list<QWidget*>{Edit1_, send, enter})
        w->hide();

    LTime_ = clock("LTime", QStringLiteral("Общее время теста"),
                   QStringLiteral("font-weight: bold; font-size: 12pt;"));
    LTimeDec_ = clock("LTimeDec", QStringLiteral("Время прохождения дополнительного теста"),
                      QStringLiteral("font-weight: bold; color: #008000;"));
    BindText(LTime_, s.LTime);
    BindText(LTimeDec_, s.LTimeDec);
    PTime_ = new QWidget;
    PTime_->setObjectName(QStringLiteral("PTime"));
    auto* times = new QGridLayout(PTime_);
    times->setContentsMargins(6, 2, 8, 2);
    times->setVerticalSpacing(2);
    times->addWidget(new QLabel(QStringLiteral("Общее время теста:")), 0, 0, Qt::AlignRight);
    times->addWidget(LTime_, 0, 1);
    times->addWidget(new QLabel(QStringLiteral("Время доп. теста:")), 1, 0, Qt::AlignRight);
    times->addWidget(LTimeDec_, 1, 1);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(6);
    for (QWidget* w : {PBase, PNavigator_, Preport, PView})
        row->addWidget(w);
    row->addWidget(Edit1_);
    row->addWidget(send);
    row->addWidget(enter);
    row->addStretch(1);
    row->addWidget(PTime_);
    ShowState();
}

QToolButton* TestToolBar::Button(const char* name, QAction* action) {
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setDefaultAction(action);
    b->setFixedSize(50, 50);
    b->setIconSize(QSize(32, 32));
    b->setAutoRaise(true);
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    return b;
}

QWidget* TestToolBar::Group(const char* name, const QList<QWidget*>& widgets) {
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

QAction* TestToolBar::Action(const char* name) const {
    return findChild<QAction*>(QLatin1String(name));
}

void TestToolBar::ShowState() {
    const execution::TestWindowState& w = c_.Window();
    PNavigator_->setVisible(w.PNavigatorVisible);
    PTime_->setVisible(w.PTimeVisible);
    BView_->setChecked(w.BViewDown);
}

} // namespace provixm::gui
