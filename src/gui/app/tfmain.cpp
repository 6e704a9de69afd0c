/*
 * Builds the main window's widgets, ties them to the session's fields and passes what the operator
 * does on to the controller or out as signals. Nothing is connected to the stand while the window
 * is being built: the first showing queues FormShow, which checks the database, asks for the port
 * name and connects. From then on the link's messages flow into the traffic log, and the bound
 * fields drive the actions, the error text and the mode label. The first close ends this by
 * telling the core and closing the port.
 */
#include "gui/app/tfmain.h"

#include "core/execution/standcontroller.h"
#include "core/link/trafficlines.h"
#include "gui/app/configpanel.h"
#include "gui/app/toolicons.h"
#include "gui/binding/binding.h"
#include "gui/resources/programicons.h"
#include "gui/widgets/screenfit.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace provixm::gui {

namespace {

QAction* action(QObject* parent, const char* name, const QString& caption) {
    auto* a = new QAction(caption, parent);
    a->setObjectName(QLatin1String(name));
    return a;
}

void hint(QAction* a, const QString& text) {
    a->setToolTip(text);
    a->setStatusTip(text);
}

} // namespace

TFMain::TFMain(execution::StandController& controller, QWidget* parent)
    : QMainWindow(parent), c_(controller) {
    setObjectName(QStringLiteral("FMain"));
    setWindowTitle(QStringLiteral("ProvixM"));
    // The actions come first: the menus and the tool bar share these pointers, which are null
    // until BuildActions has run.
    BuildActions();
    BuildMenus();

    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(BuildToolBar());
    auto* middle = new QHBoxLayout;
    middle->setContentsMargins(0, 0, 0, 0);
    middle->setSpacing(0);
    auto* PTest = new QWidget;
    PTest->setObjectName(QStringLiteral("PTest"));
    auto* testLayout = new QVBoxLayout(PTest);
    testLayout->setContentsMargins(8, 6, 8, 6);
    panel_ = new ConfigPanel(c_, PTest);
    testLayout->addWidget(panel_);
    // On a screen smaller than the panel (a large scale factor) the panel scrolls instead of
    // being cut off.
    configScroll_ = new QScrollArea;
    configScroll_->setObjectName(QStringLiteral("PTestScroll"));
    configScroll_->setFrameShape(QFrame::NoFrame);
    // Lets the panel grow with the window; without it the panel would keep its own size inside the
    // scroll area.
    configScroll_->setWidgetResizable(true);
    configScroll_->setWidget(PTest);
    // The stretch gives spare width to the panel, while the log keeps its fixed 136 pixels and
    // takes them from the panel when shown.
    middle->addWidget(configScroll_, 1);
    trafficLog_ = new QPlainTextEdit;
    trafficLog_->setObjectName(QStringLiteral("Memo1"));
    trafficLog_->setReadOnly(true);
    trafficLog_->setFixedWidth(136);
    trafficLog_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    trafficLog_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The log is for a look at the link, not an archive: old lines go.
    trafficLog_->setMaximumBlockCount(10000);
    trafficLog_->hide();
    middle->addWidget(trafficLog_);
    column->addLayout(middle, 1);
    column->addWidget(BuildStatusLine());
    setCentralWidget(central);

    link::StandLink& link = c_.Link();
    // The window is the context object of both connections, so they end with it. The link belongs
    // to the controller, which ProvixmApp destroys after the windows.
    connect(&link, &link::StandLink::messageReceived, this,
            [this](int type, const QByteArray& payload) {
                AppendTraffic(link::MessageTrafficLine(type, payload));
            });
    connect(&link, &link::StandLink::commandTransmitted, this,
            [this](const QByteArray& command, const QByteArray& key) {
                AppendTraffic(link::TransmitTrafficLine(command, key));
            });

    // Runs once the widgets and the link's connections exist. ShowState follows, so the panel
    // shows the state as FormCreate leaves it.
    c_.MainWindowLife().FormCreate();
    panel_->ShowState();

    // A first fit, so that the window has a size before it is shown; showEvent repeats it.
    FitToScreen();
}

// The widest part sets the width and the stacked parts add up to the height. Tool bar and status
// line have fixed heights (52 and 22), so height() is right even before the first layout. With a
// menu bar of 24 and a panel of 600 the result is 24 + 52 + 600 + 22 = 698. The traffic log is not
// counted, so showing it may make the panel scroll.
QSize TFMain::ContentMinimum() const {
    // The panel's own minimum, not the scroll area's: the size at which nothing scrolls.
    const QSize panel = configScroll_->widget()->minimumSizeHint();
    return {std::max(panel.width(), statusPanel_->minimumSizeHint().width()),
            menuBar()->sizeHint().height() + toolPanel_->height() + panel.height() +
                statusPanel_->height()};
}

void TFMain::FitToScreen() {
    // Example with a menu bar 24 high: the design is 863 x 550. For content of 900 x 700 and room
    // of 1280 x 680, both the minimum and the opening size become 900 x 680, and the panel
    // scrolls.
    const QSize design(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    const QSize content = ContentMinimum();
    const QSize room = ScreenFit::Room(this);
    // The minimum is cut to the room as well: Qt does not size a widget below its minimum, so an
    // uncut one would push the window past the screen.
    setMinimumSize(content.boundedTo(room));
    resize(design.expandedTo(content).boundedTo(room));
    // Comes last, since the centred position depends on the final size.
    ScreenFit::Centre(this);
}

TFMain::~TFMain() = default;

void TFMain::BuildActions() {
    session::Session& s = c_.Session();
    manualModeAction_ = action(this, "AHand", QStringLiteral("Ручной режим"));
    hint(manualModeAction_, QStringLiteral("Режим ручной проверки"));
    manualModeAction_->setIcon(ProgramIcons::AHand());
    adjustmentModeAction_ = action(this, "AAutoRegul", QStringLiteral("Режим регулировки"));
    hint(adjustmentModeAction_, QStringLiteral("Режим регулировки"));
    adjustmentModeAction_->setIcon(ProgramIcons::AAutoRegul());
    verificationModeAction_ =
        action(this, "AAutoMistake", QStringLiteral("Режим автоматической поверки"));
    hint(verificationModeAction_, QStringLiteral("Режим автоматической поверки"));
    verificationModeAction_->setIcon(ProgramIcons::AAutoMistake());
    // Menu entries and tool buttons share these actions, so one binding for each mode greys out
    // both.
    BindEnabled(manualModeAction_, s.AHand);
    BindEnabled(adjustmentModeAction_, s.AAutoRegul);
    BindEnabled(verificationModeAction_, s.AAutoMistake);
    // The result of StartMode is not needed here: a refused mode emits no signal, so the test
    // window is not asked for.
    connect(manualModeAction_, &QAction::triggered, this,
            [this] { StartMode(session::WorkingMode::Manual); });
    connect(adjustmentModeAction_, &QAction::triggered, this,
            [this] { StartMode(session::WorkingMode::Adjustment); });
    connect(verificationModeAction_, &QAction::triggered, this,
            [this] { StartMode(session::WorkingMode::AutoVerification); });

    // This action and the refresh below are not bound to a session field, so they do not wait for
    // the stand.
    databaseAction_ = action(this, "ABase", QStringLiteral("База данных"));
    databaseAction_->setIcon(ToolIcons::Database());
    connect(databaseAction_, &QAction::triggered, this, [this] {
        // The database editor is installed beside the program.
        c_.MainWindowLife().ABaseExecute(QCoreApplication::applicationDirPath());
    });
    refreshAction_ = action(this, "ARefr", QStringLiteral("Обновить данные"));
    refreshAction_->setIcon(ToolIcons::Refresh());
    refreshAction_->setShortcut(QKeySequence(Qt::Key_F5));
    connect(refreshAction_, &QAction::triggered, this,
            [this] { c_.MainWindowLife().ARefrExecute(); });
}

void TFMain::BuildMenus() {
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("MainMenu1"));
    checkMenu_ = bar->addMenu(QStringLiteral("&Проверка"));
    checkMenu_->setObjectName(QStringLiteral("MCheck"));
    checkMenu_->addAction(manualModeAction_);
    checkMenu_->addAction(adjustmentModeAction_);
    checkMenu_->addAction(verificationModeAction_);
    // The menu opens with the mode actions, once the stand has reported its mode.
    BindEnabled(checkMenu_->menuAction(), c_.Session().AHand);
    // The menu as a whole follows AHand alone; the other two entries keep their own bindings
    // inside it.
    BindEnabled(checkMenu_, c_.Session().AHand);

    QMenu* dataMenu = bar->addMenu(QStringLiteral("Данные"));
    dataMenu->setObjectName(QStringLiteral("MData"));
    dataMenu->addAction(databaseAction_);
    dataMenu->addAction(refreshAction_);

    QMenu* service = bar->addMenu(QStringLiteral("&Сервис"));
    service->setObjectName(QStringLiteral("MService"));
    QAction* MSetup = action(this, "MSetup", QStringLiteral("Поледовательный порт"));
    // The target is itself a signal: the click is passed outwards, and ProvixmApp, which owns the
    // port dialog, opens it.
    connect(MSetup, &QAction::triggered, this, &TFMain::portDialogRequested);
    service->addAction(MSetup);
    QAction* N2 = action(this, "N2", QStringLiteral("Данные для протокола"));
    connect(N2, &QAction::triggered, this, &TFMain::protocolSetupRequested);
    service->addAction(N2);

    QAction* N4 = action(this, "N4", QStringLiteral("О программе"));
    connect(N4, &QAction::triggered, this, &TFMain::aboutRequested);
    // Added to the bar itself and not to a menu, so one click asks for the box at once.
    bar->addAction(N4);
}

QWidget* TFMain::BuildToolBar() {
    auto* PMenu = new QFrame;
    toolPanel_ = PMenu;
    PMenu->setObjectName(QStringLiteral("PMenu"));
    PMenu->setFixedHeight(52);
    PMenu->setFrameShape(QFrame::StyledPanel);
    PMenu->setFrameShadow(QFrame::Raised);
    auto* row = new QHBoxLayout(PMenu);
    row->setContentsMargins(1, 1, 1, 1);
    row->setSpacing(0);
    int number = 1;
    // The order here sets both the place and the object name: SpeedButton1 is manual, SpeedButton2
    // adjustment, SpeedButton3 verification.
    for (QAction* a : {manualModeAction_, adjustmentModeAction_, verificationModeAction_}) {
        auto* button = new QToolButton;
        button->setObjectName(QStringLiteral("SpeedButton%1").arg(number++));
        // The button takes icon, tool tip and enabled state from the action and triggers it when
        // clicked, so it needs no connection of its own.
        button->setDefaultAction(a);
        button->setFixedSize(50, 50);
        button->setIconSize(QSize(34, 34));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        row->addWidget(button);
    }
    row->addStretch(1);
    return PMenu;
}

QWidget* TFMain::BuildStatusLine() {
    auto* PError = new QFrame;
    statusPanel_ = PError;
    PError->setObjectName(QStringLiteral("PError"));
    PError->setFixedHeight(22);
    PError->setFrameShape(QFrame::Panel);
    PError->setFrameShadow(QFrame::Raised);
    // The stand's error in bold maroon; the mode label at the right end of the line.
    errorLabel_ = new QLabel;
    errorLabel_->setObjectName(QStringLiteral("PErrorText"));
    errorLabel_->setStyleSheet(QStringLiteral("color: #800000; font-weight: bold;"));
    BindText(errorLabel_, c_.Session().PError);
    modeLabel_ = new QLabel;
    modeLabel_->setObjectName(QStringLiteral("Lmode"));
    modeLabel_->setFrameShape(QFrame::Panel);
    modeLabel_->setFrameShadow(QFrame::Sunken);
    // 195 pixels, or the longest caption where the desktop's font is wider.
    const QString longest = QStringLiteral("Режим: Новый реактивный - 3х. проводный  ");
    // The width is fixed so that a change of mode does not shift the line. A caption 210 pixels
    // wide gives 210 + 8 = 218; one of 180 gives 188, so 195 is used.
    modeLabel_->setFixedWidth(
        std::max(195, modeLabel_->fontMetrics().horizontalAdvance(longest) + 8));
    BindText(modeLabel_, c_.Session().Lmode);
    auto* row = new QHBoxLayout(PError);
    row->setContentsMargins(4, 1, 1, 1);
    row->setSpacing(4);
    row->addWidget(errorLabel_, 1);
    // The logged-in user, once the database file holds accounts.
    if (const QString user = c_.Data().user().statusText(); !user.isEmpty()) {
        // Read once, while the window is built. ProvixmApp::Create therefore completes the login
        // before it makes this window; a later change of user would not appear here.
        auto* LUser = new QLabel(user);
        LUser->setObjectName(QStringLiteral("LUser"));
        LUser->setFrameShape(QFrame::Panel);
        LUser->setFrameShadow(QFrame::Sunken);
        row->addWidget(LUser);
    }
    row->addWidget(modeLabel_);
    return PError;
}

void TFMain::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Qt sends a show event again after the window was hidden; the flag keeps the refit and the
    // opening of the port to the first one.
    if (shown_)
        return;
    shown_ = true;
    // The window manager's frame is known now: the window is fitted to the screen with it.
    FitToScreen();
    // The port is opened once the window is on the screen, so a box about it has its owner.
    QMetaObject::invokeMethod(this, &TFMain::FormShow, Qt::QueuedConnection);
}

void TFMain::FormShow() {
    c_.MainWindowLife().CheckDatabaseForWork();
    // The name is asked for only now because ProvixmApp sets the function after constructing the
    // window. When none was set an empty name is passed on, since calling an empty std::function
    // throws.
    const QString port = portName_ ? portName_() : QString();
    emit formShown(c_.Connect(port));
}

void TFMain::closeEvent(QCloseEvent* event) {
    // A window can be closed more than once, so the flag lets the shutdown run a single time.
    // FormClose goes before the port is closed, so the core's own closing work comes first. The
    // event is not refused here: no question can keep the window open.
    if (!closed_) {
        closed_ = true;
        c_.MainWindowLife().FormClose();
        c_.Port().Close();
    }
    QMainWindow::closeEvent(event);
}

// Shared by the actions and by ProvixmApp's offer of an unfinished test, so both take the same
// path. The core decides first; on false nothing is emitted. The test window lives in the same
// thread, so its slot has already run when true is returned.
bool TFMain::StartMode(session::WorkingMode mode) {
    if (!c_.TestWindow().StartMode(session::ToNumber(mode)))
        return false;
    emit testWindowRequested(mode);
    return true;
}

void TFMain::SetMemoVisible(bool visible) {
    trafficLog_->setVisible(visible);
}

void TFMain::ToggleMemo() {
    // isVisible is also false while the main window itself is hidden, so a toggle at that time
    // turns the log on.
    SetMemoVisible(!trafficLog_->isVisible());
}

void TFMain::AppendTraffic(const QString& line) {
    // Lines that arrive while the log is hidden are dropped, not kept for later: a reopened log
    // continues below its old lines with a gap between.
    if (trafficLog_->isVisible())
        trafficLog_->appendPlainText(line);
}

} // namespace provixm::gui
