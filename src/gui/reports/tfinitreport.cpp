/*
 * Builds the modal report window and ties its widgets to ReportControl, which holds the state.
 * Operator actions go from the widgets to control_, and its stateChanged signal brings them back
 * through mirror(), which rewrites the widgets from the control. Handlers listen to signals that
 * only the operator's own input raises, so mirror() does not feed its changes back into the
 * control. Showing and closing the window are passed on as FormShow() and FormClose(), and the
 * control can refuse a close. The template designer and the protocol data dialog are opened from
 * here as nested modal dialogs.
 */
#include "gui/reports/tfinitreport.h"

#include "core/execution/standcontroller.h"
#include "core/reports/designerdata.h"
#include "core/reports/regimemeasurekind.h"
#include "gui/binding/binding.h"
#include "gui/designer/templatedesigner.h"
#include "gui/reports/reporticons.h"
#include "gui/reports/tfprotocolsetup.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

namespace provixm::gui {

namespace {

QFrame* panel(const char* name, QWidget* parent) {
    auto* p = named(new QFrame(parent), name);
    p->setFrameShape(QFrame::StyledPanel);
    p->setFrameShadow(QFrame::Raised);
    return p;
}

} // namespace

// control_ is built from folder_ and output_, so both must stay declared before it in the class:
// members are initialised in declaration order, whatever the order written here.
TFInitReport::TFInitReport(execution::StandController& c, const QString& workingDir,
                           QWidget* parent)
    : QDialog(parent), c_(c), folder_(workingDir), output_(this),
      control_(c.Session(), folder_, c.Settings(), output_, this),
      assembly_(c.Session(), c.Data()) {
    setObjectName(QStringLiteral("FInitReport"));
    setWindowTitle(QStringLiteral("Работа с данными"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    assembly_.Install(control_);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildToolBar());
    layout->addWidget(buildNumbers());
    layout->addWidget(buildTemplates());
    statusLabel_ = named(new QLabel(this), "LStatus");
    statusLabel_->setContentsMargins(8, 2, 8, 2);
    layout->addWidget(statusLabel_);
    // The window takes its size from the layout's hint, so it shrinks or grows when mirror() hides
    // or shows widgets, and the operator cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(&control_, &reports::ReportControl::stateChanged, this, &TFInitReport::mirror);
    // The first call fills the widgets from the control. It must come after the three build
    // methods, because mirror() uses the pointers they set without checking them.
    mirror();
}

QToolButton* TFInitReport::button(const char* name, QAction* action, const QString& hint) {
    auto* b = named(new QToolButton, name);
    b->setDefaultAction(action);
    // setDefaultAction() copies the action's tool tip to the button, so the button's own hint has
    // to be set after it. The button has no parent until the caller adds it to a layout.
    b->setToolTip(hint);
    b->setIconSize(QSize(32, 32));
    b->setAutoRaise(true);
    return b;
}

QWidget* TFInitReport::buildToolBar() {
    const auto action = [this](const char* name, const QIcon& icon, const QString& hint) {
        auto* a = named(new QAction(icon, hint, this), name);
        a->setToolTip(hint);
        addAction(a);
        return a;
    };
    printAction_ = action("APrint", ReportIcons::Print(), QStringLiteral("Печать"));
    previewAction_ =
        action("APreeView", ReportIcons::Preview(), QStringLiteral("Предварительный просмотр"));
    designAction_ = action("ADesign", ReportIcons::Design(), QStringLiteral("Дезайнер отчетов"));
    archiveAction_ =
        action("ADateInBase", ReportIcons::Save(), QStringLiteral("Сохранить в базу данных"));
    selectAllAction_ =
        action("ASelectAll", ReportIcons::SelectAll(), QStringLiteral("Отметить все"));
    deselectAllAction_ = action("ADeSelectAll", ReportIcons::DeSelectAll(), QString());
    // The enabled state of this action is bound to the session's ADateInBase; mirror() only
    // decides whether its button is visible.
    BindEnabled(archiveAction_, c_.Session().ADateInBase);
    signAction_ = action("ASign", ReportIcons::Sign(), QStringLiteral("Подписать"));
    connect(signAction_, &QAction::triggered, this, [this] { control_.sign(); });

    connect(printAction_, &QAction::triggered, this, [this] { control_.Print(); });
    connect(previewAction_, &QAction::triggered, this, [this] { control_.Preview(); });
    connect(designAction_, &QAction::triggered, this, &TFInitReport::openDesigner);
    connect(archiveAction_, &QAction::triggered, this, [this] { control_.DateInBase(); });
    connect(selectAllAction_, &QAction::triggered, this, [this] { control_.SelectAll(); });
    connect(deselectAllAction_, &QAction::triggered, this, [this] { control_.DeSelectAll(); });

    QFrame* bar = panel("Panel2", this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    row->addWidget(button("SpeedButton2", printAction_, QStringLiteral("Печать")));
    row->addWidget(
        button("SpeedButton3", previewAction_, QStringLiteral("Предварительный просмотр")));
    row->addWidget(button("SpeedButton4", designAction_, QStringLiteral("Дизайнер отчетов")));
    archiveButton_ =
        button("SpeedButton7", archiveAction_, QStringLiteral("Сохранить в базу данных"));
    row->addWidget(archiveButton_);
    signButton_ = button("BSign", signAction_, QStringLiteral("Подписать"));
    row->addWidget(signButton_);
    // The stretch pushes the buttons added after it to the right edge of the bar.
    row->addStretch(1);
    selectAllButton_ = button("SpeedButton6", selectAllAction_, QStringLiteral("Отметить все"));
    deselectAllButton_ = button("SpeedButton5", deselectAllAction_, QString());
    row->addWidget(selectAllButton_);
    row->addWidget(deselectAllButton_);
    auto* setup =
        new QAction(ReportIcons::ProtocolData(), QStringLiteral("Данные для протокола"), this);
    connect(setup, &QAction::triggered, this, &TFInitReport::openProtocolSetup);
    row->addWidget(button("SpeedButton8", setup, QStringLiteral("Данные для протокола")));
    return bar;
}

QWidget* TFInitReport::buildNumbers() {
    QFrame* p = panel("Panel3", this);
    auto* grid = new QGridLayout(p);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->addWidget(named(new QLabel(QStringLiteral("Номера счетчиков"), p), "Label2"), 0, 0, 1, 2);
    // Channels are numbered from 1 in the control and in object names but from 0 in the arrays, so
    // channel 3 is "ENUM3" and meterNumberEdits_[2]. The lambdas copy n, since the loop variable
    // is gone when they run.
    for (int n = 1; n <= 3; ++n) {
        auto* edit = new QLineEdit(p);
        edit->setObjectName(QStringLiteral("ENUM%1").arg(n));
        edit->setMinimumWidth(180);
        // textEdited, unlike textChanged, is not emitted by setText(), and clicked below is not
        // emitted by setChecked(). This keeps mirror() from calling back into the control.
        connect(edit, &QLineEdit::textEdited, this,
                [this, n](const QString& text) { control_.setMeterNumber(n, text); });
        auto* box = new QCheckBox(QStringLiteral("Канал %1").arg(n), p);
        box->setObjectName(QStringLiteral("CBnum%1").arg(n));
        connect(box, &QCheckBox::clicked, this,
                [this, n](bool on) { control_.setChannelChecked(n, on); });
        meterNumberEdits_[n - 1] = edit;
        channelBoxes_[n - 1] = box;
        grid->addWidget(edit, n, 0);
        grid->addWidget(box, n, 1);
    }
    grid->setColumnStretch(0, 1);
    return p;
}

QWidget* TFInitReport::buildTemplates() {
    QFrame* p = panel("Panel1", this);
    auto* grid = new QGridLayout(p);
    grid->setContentsMargins(8, 6, 8, 6);
    grid->addWidget(named(new QLabel(QStringLiteral("Шаблон отчета"), p), "Label1"), 0, 0, 1, 2);
    templateBox_ = named(new QComboBox(p), "CBReport");
    templateBox_->setEditable(false);
    templateBox_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    templateBox_->setMinimumContentsLength(20);
    connect(templateBox_, &QComboBox::activated, this,
            [this](int index) { control_.setSelectedIndex(index); });
    auto* refresh = named(new QToolButton(p), "SpeedButton1");
    refresh->setIcon(ReportIcons::Refresh());
    refresh->setToolTip(QStringLiteral("Обновить список"));
    refresh->setAutoRaise(true);
    connect(refresh, &QToolButton::clicked, this, [this] { control_.Refresh(); });
    grid->addWidget(templateBox_, 1, 0);
    grid->addWidget(refresh, 1, 1);
    grid->setColumnStretch(0, 1);
    return p;
}

void TFInitReport::mirror() {
    const bool boxes = control_.boxesVisible();
    deselectAllButton_->setVisible(boxes);
    selectAllButton_->setVisible(boxes);
    archiveButton_->setVisible(boxes);
    signButton_->setVisible(boxes);
    signAction_->setEnabled(control_.signEnabled());
    for (int n = 1; n <= 3; ++n) {
        QLineEdit* edit = meterNumberEdits_[n - 1];
        QCheckBox* box = channelBoxes_[n - 1];
        edit->setEnabled(control_.channelEnabled(n));
        // setText() moves the cursor to the end, so an unchanged text is left alone; otherwise
        // typing in the middle of a number would lose its place whenever the control reports a
        // change.
        if (edit->text() != control_.meterNumber(n))
            edit->setText(control_.meterNumber(n));
        box->setVisible(boxes);
        box->setEnabled(control_.channelEnabled(n));
        box->setChecked(control_.channelChecked(n));
    }
    QStringList shown;
    for (int i = 0; i < templateBox_->count(); ++i)
        shown << templateBox_->itemText(i);
    // Keeps the combo box silent while its list and index are rewritten. The list is rebuilt only
    // when it differs from the control's.
    const QSignalBlocker block(templateBox_);
    if (shown != control_.templates()) {
        templateBox_->clear();
        templateBox_->addItems(control_.templates());
    }
    // clear() and addItems() move the current index themselves, so the control's index is applied
    // last.
    templateBox_->setCurrentIndex(control_.selectedIndex());
    statusLabel_->setText(control_.statusText());
}

// The control gets the session's measure kind before FormShow() runs. The move comes last, when
// the size is settled: on a free area of 1920 by 1040 a window of 400 by 300 goes to (959 - 199,
// 519 - 149), which is (760, 370).
void TFInitReport::showEvent(QShowEvent* event) {
    control_.setMeasureKind(reports::MeasureKindOf(c_.Session()));
    control_.FormShow();
    QDialog::showEvent(event);
    // The window opens in the middle of the screen, wherever the test window is.
    if (const QScreen* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
}

// accept(), reject(), Escape and the title bar's close button all end here in QDialog, so one
// check covers them. When mayClose() is false the window simply stays open; otherwise FormClose()
// runs while it is still visible.
void TFInitReport::done(int result) {
    if (!control_.mayClose())
        return;
    control_.FormClose();
    QDialog::done(result);
}

void TFInitReport::openDesigner() {
    // The designer gets a function, not ready data, so each call builds the data from the session
    // and the selection as they are at that moment.
    TemplateDesigner designer(
        folder_,
        [this] {
            return reports::DesignerData::For(c_.Session(), assembly_, control_.selection());
        },
        this);
    designer.Open(control_.selectedTemplate());
    // Emitted before exec(), which blocks until the designer closes. The designer lives on the
    // stack, so receivers must not keep the pointer.
    emit designerOpened(&designer);
    designer.exec();
}

void TFInitReport::openProtocolSetup() {
    // Permission comes first; without it the dialog is not even created.
    if (!TFProtocolSetup::permitted(c_.Data(), this))
        return;
    TFProtocolSetup dialog(c_.Data(), this);
    dialog.exec();
}

} // namespace provixm::gui
