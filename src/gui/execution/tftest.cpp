/*
 * Builds the test window once, in the constructor, and from then on redraws it from the core's
 * window state. A tool bar stands above a stack of three pages: the scrolling control page, the
 * point table and the result tabs. Change signals of the window state and of the session both end
 * in ShowState, which sets the panels' visibility and the current page. ShowForMode puts the
 * window on screen, sized for the panels ShowState has just made visible. closeEvent closes the
 * test window in the core and names the parent as the owner of dialogs again.
 */
#include "gui/execution/tftest.h"

#include "core/data/settingkeys.h"
#include "core/execution/standcontroller.h"
#include "gui/binding/binding.h"
#include "gui/execution/manualpanel.h"
#include "gui/execution/programpanel.h"
#include "gui/execution/regimepanel.h"
#include "gui/execution/testtoolbar.h"
#include "gui/models/cellgridmodel.h"
#include "gui/widgets/colourcellgrid.h"
#include "gui/widgets/screenfit.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

namespace provixm::gui {

namespace {

// The page has no parent yet; the stack or tab widget it is added to takes it over. With null
// content the layout stays empty, to be filled later by BuildPointTablePage or SetResultPages.
QWidget* page(const char* name, QWidget* content) {
    auto* w = named(new QWidget, name);
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    if (content)
        column->addWidget(content);
    return w;
}

// The live grid's headers "Сч №1".."Сч №3" and the point table's titles on button face.
void fixedLooks(ColourCellGrid* grid, const QFont& font) {
    // Each look is read, given the new font and written back, so that the rest of it stays as the
    // grid had it.
    for (session::CellLook look :
         {session::CellLook::FixedRowParam, session::CellLook::FixedColParam,
          session::CellLook::TopLeftCorner}) {
        ColourCellGrid::Look l = grid->LookFor(look);
        l.font = font;
        grid->SetLook(look, l);
    }
}

} // namespace

// The pages come before the bindings, because building them creates modeLabel_ and the panels that
// ShowState uses without a null check.
TFTest::TFTest(execution::StandController& controller, QWidget* parent)
    : QWidget(parent), c_(controller) {
    setObjectName(QStringLiteral("FTest"));
    // The system menu, maximise and close; no minimise.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    resize(DesignWidth, DesignHeight);

    toolBar_ = new TestToolBar(c_, this);
    // The core gets the stop while the window is still open; close() then runs closeEvent, which
    // may call FormClose.
    connect(toolBar_, &TestToolBar::closeClicked, this, [this] {
        c_.Run().AStopExecute();
        close();
    });
    // The opener is tested first, so the button does nothing while none is set.
    connect(toolBar_, &TestToolBar::reportRequested, this, [this] {
        if (c_.TestWindow().OpenReportWindow)
            c_.TestWindow().OpenReportWindow();
    });
    // QLabel has no double-click signal, so the window watches the label's events in eventFilter.
    toolBar_->testTimeLabel()->installEventFilter(this);

    // ShowState uses the core's Page directly as the stack index, so the order of adding is fixed:
    // 0 is the control page, 1 the point table, 2 the result tabs.
    pages_ = named(new QStackedWidget, "PControl");
    controlPage_ = BuildControlPage();
    // On a screen smaller than the panels (a large scale factor) they scroll instead of being
    // squeezed until their texts are cut.
    auto* controlScroll = named(new QScrollArea, "TSControl");
    controlScroll->setFrameShape(QFrame::NoFrame);
    // The page fills the viewport while there is room; scroll bars appear once the viewport is
    // smaller than the page's minimum size.
    controlScroll->setWidgetResizable(true);
    controlScroll->setWidget(controlPage_);
    pages_->addWidget(controlScroll);
    pages_->addWidget(BuildPointTablePage());
    pages_->addWidget(BuildGraphicPage());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toolBar_);
    column->addWidget(pages_, 1);

    session::Session& s = c_.Session();
    BindText(modeLabel_, s.TestLmode);
    BindEnabled(this, s.TFTest);
    execution::TestWindowState& w = c_.Window();
    // The signal reports later changes only, so the present caption is also set by hand.
    connect(&w.Caption, &session::TextState::textChanged, this, &QWidget::setWindowTitle);
    setWindowTitle(w.Caption.Text());
    connect(&w, &execution::TestWindowState::changed, this, &TFTest::ShowState);
    connect(&s, &session::Session::stateChanged, this, &TFTest::ShowState);
    // Runs after the connections, so that changes it signals reach the window. The direct
    // ShowState covers a state that signalled nothing.
    c_.TestWindow().FormCreate();
    ShowState();
}

TFTest::~TFTest() = default;

QWidget* TFTest::BuildPointTablePage() {
    pointTable_ = new ColourCellGrid(c_.Session().GridView);
    pointTable_->setFocusPolicy(Qt::NoFocus);
    QFont titles = font();
    titles.setBold(true);
    fixedLooks(pointTable_, titles);
    QWidget* w = page("TSView", nullptr);
    showU_ = named(new QCheckBox(QStringLiteral("U, %")), "CBShowU");
    showU_->setToolTip(
        QStringLiteral("Расширенная неопределенность погрешности (k = 2) по каждому месту"));
    namespace keys = data::settingkeys;
    // The stored choice is restored before toggled is connected, so restoring it does not write it
    // back to the settings. Without a stored value the columns are shown.
    showU_->setChecked(c_.Settings().ReadBool(keys::confMeasure, keys::ShowU, true));
    connect(showU_, &QCheckBox::toggled, this, [this](bool shown) {
        c_.Settings().WriteBool(data::settingkeys::confMeasure, data::settingkeys::ShowU, shown);
        ApplyUncertaintyColumns();
    });
    // The cast relies on page() giving every page a QVBoxLayout.
    auto* column = static_cast<QVBoxLayout*>(w->layout());
    column->addWidget(showU_, 0, Qt::AlignLeft);
    column->addWidget(pointTable_, 1);
    // After the grid has taken a new layout and set its column widths.
    if (auto* model = qobject_cast<CellGridModel*>(pointTable_->model()))
        connect(model, &CellGridModel::gridLayoutChanged, this, &TFTest::ApplyUncertaintyColumns);
    // gridLayoutChanged comes only with later layouts, so the columns of the present one are set
    // here.
    ApplyUncertaintyColumns();
    return w;
}

// Turns grid columns into view columns before hiding them. With one fixed column, grid column 5
// would be view column 4.
void TFTest::ApplyUncertaintyColumns() {
    if (!pointTable_ || !showU_)
        return;
    // The model shows the grid's fixed column as the vertical header, one column less.
    const int fixed = c_.Session().GridView.FixedCols();
    for (int c = 1; c <= 3; ++c)
        pointTable_->setColumnHidden(session::Session::uncertaintyColumn(c) - fixed,
                                     !showU_->isChecked());
}

// The program and manual panels share one group box, and ShowState decides which of them is seen.
// The box has the stretch, so it takes the spare height.
QWidget* TFTest::BuildControlPage() {
    auto* TSControl = named(new QWidget, "TSControlPanel");
    auto* column = new QVBoxLayout(TSControl);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(2);
    regimePanel_ = new RegimePanel(c_);
    column->addWidget(regimePanel_);

    sourceParameters_ = named(new QGroupBox(QStringLiteral("Параметры источника")), "GBParam");
    auto* params = new QVBoxLayout(sourceParameters_);
    params->setContentsMargins(4, 2, 4, 4);
    programPanel_ = new ProgramPanel(c_);
    manualPanel_ = new ManualPanel(c_);
    params->addWidget(programPanel_);
    params->addWidget(manualPanel_);
    column->addWidget(sourceParameters_, 1);
    column->addWidget(BuildResultPanel());
    return TSControl;
}

// Also creates modeLabel_, which the constructor binds afterwards.
QWidget* TFTest::BuildResultPanel() {
    auto* Panel1 = named(new QWidget, "Panel1");
    // The fixed vertical policy holds the panel at its hinted height, leaving extra height to the
    // source parameters.
    Panel1->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* column = new QVBoxLayout(Panel1);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    resultGroup_ = named(new QGroupBox(QStringLiteral("Результат ")), "GroupBox6");
    auto* box = new QVBoxLayout(resultGroup_);
    box->setContentsMargins(2, 0, 2, 2);
    liveResultGrid_ = new ColourCellGrid(c_.Session().GridTest);
    // A display: no focus, no clicks, no scrolling.
    liveResultGrid_->setFocusPolicy(Qt::NoFocus);
    liveResultGrid_->setAttribute(Qt::WA_TransparentForMouseEvents);
    liveResultGrid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    liveResultGrid_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QFont headers(QStringLiteral("Arial"));
    headers.setPointSize(14);
    headers.setBold(true);
    fixedLooks(liveResultGrid_, headers);
    // Both layouts are 92 pixels of cells: two rows of 46 or one of 92, with their lines.
    liveResultGrid_->setFixedHeight(94 + 2 * liveResultGrid_->frameWidth());
    box->addWidget(liveResultGrid_);
    column->addWidget(resultGroup_, 1);

    auto* PError = named(new QFrame, "PError");
    PError->setFixedHeight(22);
    PError->setFrameShape(QFrame::Panel);
    PError->setFrameShadow(QFrame::Raised);
    auto* text = named(new QLabel, "PErrorText");
    text->setStyleSheet(QStringLiteral("color: #800000; font-weight: bold;"));
    BindText(text, c_.Session().PError);
    modeLabel_ = named(new QLabel, "Lmode");
    modeLabel_->setFrameShape(QFrame::Panel);
    modeLabel_->setFrameShadow(QFrame::Sunken);
    modeLabel_->installEventFilter(this);
    auto* row = new QHBoxLayout(PError);
    row->setContentsMargins(4, 1, 1, 1);
    row->addWidget(text, 1);
    row->addWidget(modeLabel_);
    column->addWidget(PError);
    return Panel1;
}

// The tabs start empty; SetResultPages finds them by position, results at 0 and chart at 1.
QWidget* TFTest::BuildGraphicPage() {
    resultTabs_ = named(new QTabWidget, "PCResult");
    resultTabs_->addTab(page("TSResult", nullptr), QStringLiteral("Результат"));
    resultTabs_->addTab(page("TabSheet2", nullptr), QStringLiteral("Диаграма"));
    return page("TSGraphic", resultTabs_);
}

// A null argument leaves its page as it is. New content must not already sit on its page, since
// the old widgets are deleted before it is added.
void TFTest::SetResultPages(QWidget* results, QWidget* chart) {
    int index = 0;
    for (QWidget* content : {results, chart}) {
        // The index advances before the null check, so with null results the chart still goes to
        // tab 1.
        QWidget* p = resultTabs_->widget(index++);
        if (!content)
            continue;
        // takeAt only detaches the item, and deleting an item does not delete its widget, so both
        // are deleted.
        while (QLayoutItem* item = p->layout()->takeAt(0)) {
            delete item->widget();
            delete item;
        }
        p->layout()->addWidget(content);
    }
}

// State flows one way, from the core to the widgets, so this can run on each change signal. It
// works on a hidden window too, which ShowForMode needs before it measures the panels.
void TFTest::ShowState() {
    const execution::TestWindowState& w = c_.Window();
    toolBar_->showState();
    regimePanel_->ShowState();
    programPanel_->setVisible(w.PMistakeVisible);
    manualPanel_->setVisible(w.PHandVisible);
    liveResultGrid_->setVisible(w.GridTestVisible);
    pages_->setCurrentIndex(w.Page);
}

void TFTest::ShowForMode(session::WorkingMode mode) {
    emit dialogOwnerChanged(this);
    ShowState();
    // A window already on screen keeps its size and state whatever the mode, and only comes to the
    // front.
    if (isVisible()) {
        raise();
        activateWindow();
        return;
    }
    if (mode == session::WorkingMode::AutoVerification) {
        showMaximized();
    } else {
        // Normal state first: leaving a maximised state afterwards would bring back the size
        // the window had before it was maximised.
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        // A hidden window's layouts keep the size hints of the panels the last mode showed,
        // which would clamp the design size: they are taken afresh first.
        for (QWidget* w : findChildren<QWidget*>())
            w->updateGeometry();
        for (QLayout* l : findChildren<QLayout*>())
            l->invalidate();
        // Lays out at once instead of waiting for the event loop, so the size hints read next are
        // current.
        layout()->activate();
        // The design size, or wider where the mode's panels need it (the whole program grid);
        // maximised as in automatic verification when the screen has no room for that.
        const QSize wanted = QSize(DesignWidth, DesignHeight)
                                 .expandedTo(QSize(controlPage_->sizeHint().width(),
                                                   toolBar_->sizeHint().height() +
                                                       controlPage_->minimumSizeHint().height()));
        const QSize room = ScreenFit::Room(this);
        // Either dimension alone is enough to maximise. A control page hinting 1000 wide with a
        // minimum height of 560, under a tool bar of 60, wants 1000 by 620; a room of 1024 by 600
        // is too low for it.
        if (wanted.width() > room.width() || wanted.height() > room.height()) {
            showMaximized();
        } else {
            // Size and place are set before show(), so the window does not appear elsewhere first.
            resize(wanted);
            ScreenFit::Centre(this);
            show();
        }
    }
    raise();
    activateWindow();
}

// IsOpen keeps FormClose from running for a test window the core does not hold open. The owner
// changes after FormClose, so the parent takes over dialogs only then.
void TFTest::closeEvent(QCloseEvent* event) {
    if (c_.TestWindow().IsOpen())
        c_.TestWindow().FormClose();
    emit dialogOwnerChanged(parentWidget());
    event->accept();
}

// Without a parent nothing happens, not even the signal. A window that is not maximised becomes
// 150 pixels narrower than the main window, 850 beside 1000, and keeps its height.
void TFTest::ToggleTrafficLog() {
    QWidget* main = parentWidget();
    if (!main)
        return;
    if (!isMaximized())
        resize(main->width() - 150, height());
    emit trafficLogToggled();
}

// Returning true consumes the double click on the two labels; all other events take the normal
// path.
bool TFTest::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick &&
        (watched == toolBar_->testTimeLabel() || watched == modeLabel_)) {
        ToggleTrafficLog();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace provixm::gui
