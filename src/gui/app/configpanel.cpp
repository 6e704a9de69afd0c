/*
 * Builds the test configuration group in four parts and keeps its widgets in step with the
 * controller's state. Signals of the window states and datasets call the Show methods, which read
 * the core afresh; the operator's actions go the other way, to the main window's life cycle or,
 * for the places, to the test window state. The Build methods have to run before ShowState,
 * because the Show methods use the widget pointers they set. Values shown from the core must not
 * come back as operator input, so the switches listen to clicked, and the places and the delay are
 * written with their signals blocked.
 */
#include "gui/app/configpanel.h"

#include "core/data/fieldcatalog.h"
#include "core/data/handrow.h"
#include "core/data/tiptexts.h"
#include "core/execution/cellcolours.h"
#include "core/execution/standcontroller.h"
#include "gui/binding/binding.h"
#include "gui/binding/fieldnumberedit.h"
#include "gui/binding/lookupcombo.h"
#include "gui/widgets/checklistdelegate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace provixm::gui {

namespace {

// Field names handed to the two lookup boxes in pairs: the first two for the meter type, the last
// two for the test program.
const QString kPTip = QStringLiteral("PTip");
const QString kPIdentificator = QStringLiteral("PIdentificator");
const QString kPNameTable = QStringLiteral("PNameTable");
const QString kPDescription = QStringLiteral("PDescription");

// A combo box picks its first item by itself when items are added to an empty one. Setting the
// index back to -1 keeps the first text from looking like a real value before a type is shown.
QComboBox* codeBox(const char* name, const QStringList& texts) {
    auto* box = named(new QComboBox, name);
    box->addItems(texts);
    box->setCurrentIndex(-1);
    return box;
}

QLineEdit* displayEdit(const char* name) {
    auto* edit = named(new QLineEdit, name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return edit;
}

// An empty text clears the box, and so does a text that is not in its list, because findText then
// returns -1.
void showCode(QComboBox* box, const QString& text) {
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text, Qt::MatchExactly));
}

// Codes start at 1 while item indexes start at 0, so a code's text stands at index code - 1: with
// last = 3 the list holds the texts of codes 1, 2 and 3 at indexes 0, 1 and 2.
QStringList codeTexts(QString (*text)(int), int last) {
    QStringList texts;
    for (int code = 1; code <= last; ++code)
        texts << text(code);
    return texts;
}

} // namespace

// The controller is kept by reference and must outlive the panel.
ConfigPanel::ConfigPanel(execution::StandController& controller, QWidget* parent)
    : QGroupBox(QStringLiteral("Конфигурация теста"), parent), c_(controller) {
    setObjectName(QStringLiteral("GBCofigPov"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(10, 8, 10, 10);
    layout->setHorizontalSpacing(14);
    layout->setVerticalSpacing(14);
    layout->addWidget(BuildChoices(), 0, 0);
    auto* options = new QHBoxLayout;
    options->setSpacing(10);
    options->addWidget(BuildWarmup(), 1);
    options->addWidget(BuildDelay(), 1);
    layout->addLayout(options, 1, 0);
    // The type's parameters beside both, so that the groups end on one line.
    layout->addWidget(BuildTypeParameters(), 0, 1, 2, 1);
    // Row 2 holds no widget and takes the spare height, so the filled rows stay together at the
    // top. The columns share spare width 11 to 9.
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 11);
    layout->setColumnStretch(1, 9);

    execution::MainWindowState& main = c_.MainWindow();
    connect(&main, &execution::MainWindowState::changed, this, &ConfigPanel::ShowState);
    connect(&c_.Window(), &execution::TestWindowState::changed, this, &ConfigPanel::ShowPlaces);
    data::Dataset& tip = c_.Data().ADOTipStend1();
    // The parameters are read from the current row, so they are shown again both when another row
    // becomes current and when the model is reset, after which the rows shown before no longer
    // count.
    connect(&tip, &data::Dataset::currentRowChanged, this, &ConfigPanel::ShowTypeParameters);
    connect(&tip, &QAbstractItemModel::modelReset, this, &ConfigPanel::ShowTypeParameters);
    data::Dataset& hand = c_.Data().ADOHand();
    connect(&hand, &data::Dataset::currentRowChanged, this, &ConfigPanel::ShowWarmupSwitch);
    // The posted signal is needed besides the row change, because the warm-up flag can change
    // while the same row stays current.
    connect(&hand, &data::Dataset::posted, this, &ConfigPanel::ShowWarmupSwitch);
    connect(&hand, &QAbstractItemModel::modelReset, this, &ConfigPanel::ShowWarmupSwitch);
    ShowState();
}

// The widget is returned without a parent; the constructor's layout takes it in and gives it one.
// The other Build methods work the same way.
QWidget* ConfigPanel::BuildChoices() {
    auto* box = new QWidget;
    auto* form = new QGridLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(4);
    // The lambdas below capture this reference, which stands for the controller's object and not
    // for a local one, so they can still use it after the method has returned.
    execution::MainWindowLifecycle& life = c_.MainWindowLife();

    meterTypeBox_ =
        named(new LookupCombo(c_.Data().ADOTipStend1(), {kPTip, kPIdentificator}, 150), "DBTipF");
    // Only the closing of the list is reported; the chosen row is not passed along. The test
    // program box below does the same.
    connect(meterTypeBox_, &LookupCombo::closedUp, this, [&life] { life.DBTipFCloseUp(); });
    programBox_ =
        named(new LookupCombo(c_.Data().ADOTest1(), {kPNameTable, kPDescription}, 150), "DBLTest");
    connect(programBox_, &LookupCombo::closedUp, this, [&life] { life.DBLTestCloseUp(); });

    auto* tipLabel = new QLabel(QStringLiteral("Тип прибора"));
    tipLabel->setBuddy(meterTypeBox_);
    auto* testLabel = new QLabel(QStringLiteral("Проводимый тест"));
    testLabel->setBuddy(programBox_);
    form->addWidget(tipLabel, 0, 0);
    form->addWidget(meterTypeBox_, 1, 0);
    form->addItem(new QSpacerItem(0, 12), 2, 0);
    form->addWidget(testLabel, 3, 0);
    form->addWidget(programBox_, 4, 0);
    form->addItem(new QSpacerItem(0, 12), 5, 0);

    placesLabel_ = named(new QLabel(QStringLiteral("Конфигурация стенда")), "LTable");
    placesList_ = named(new QListWidget, "CBUseCh");
    // The places lie side by side in cells 120 pixels wide, 360 in all. With wrapping and both
    // scroll bars off, a narrower list would hide part of the row.
    placesList_->setFlow(QListView::LeftToRight);
    placesList_->setWrapping(false);
    placesList_->setGridSize(QSize(120, 26));
    placesList_->setFixedHeight(32);
    placesList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    placesList_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    placesList_->setSelectionMode(QAbstractItemView::NoSelection);
    placesList_->setFocusPolicy(Qt::TabFocus);
    for (int place = 1; place <= 3; ++place) {
        // The item at index i stands for place i + 1. ShowPlaces and PlaceChanged rely on this
        // order when they copy to and from the array of three flags.
        auto* item = new QListWidgetItem(QStringLiteral("Место %1").arg(place), placesList_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // A click anywhere on a place ticks it, not only on its small box.
    placesList_->setItemDelegate(new CheckListDelegate(placesList_));
    // Connected only after the loop, because setting an item's check state emits itemChanged as
    // well, and PlaceChanged reads all three items, which do not exist until the loop has ended.
    connect(placesList_, &QListWidget::itemChanged, this, &ConfigPanel::PlaceChanged);
    form->addWidget(placesLabel_, 6, 0);
    form->addWidget(placesList_, 7, 0);
    return box;
}

QWidget* ConfigPanel::BuildWarmup() {
    auto* group = named(new QGroupBox(QStringLiteral("Тест прогрева")), "GBProgon");
    auto* form = new QFormLayout(group);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    data::Dataset& hand = c_.Data().ADOHand();
    execution::MainWindowLifecycle& life = c_.MainWindowLife();
    warmupSwitch_ = named(new QCheckBox(QStringLiteral("Включить")), "CBProgon");
    // Listens to clicked and not to toggled: ShowWarmupSwitch calls setChecked, which emits
    // toggled but not clicked, so showing the stored flag does not report it as a new choice.
    connect(warmupSwitch_, &QCheckBox::clicked, this,
            [&life](bool on) { life.CBProgonChanged(on); });
    using data::FieldCatalog;
    warmupSecondsEdit_ = named(
        new FieldNumberEdit(hand, FieldCatalog::Rule(data::Field::WarmupSeconds)), "DBTimeSProg");
    warmupVoltageEdit_ =
        named(new FieldNumberEdit(hand, FieldCatalog::Rule(data::Field::WarmupPerU)), "DBperUProg");
    warmupCurrentEdit_ =
        named(new FieldNumberEdit(hand, FieldCatalog::Rule(data::Field::WarmupPerI)), "DBPerIProg");
    execution::MainWindowState& main = c_.MainWindow();
    // The switch does not enable these fields directly; they follow the main window state, so the
    // core decides when they can be edited.
    BindEnabled(warmupSecondsEdit_, main.DBTimeSProg);
    BindEnabled(warmupVoltageEdit_, main.DBperUProg);
    BindEnabled(warmupCurrentEdit_, main.DBPerIProg);
    for (FieldNumberEdit* edit : {warmupSecondsEdit_, warmupVoltageEdit_, warmupCurrentEdit_}) {
        edit->setMaximumWidth(90);
        // The three fields share one handler, which is not told which of them was left.
        connect(edit, &FieldNumberEdit::left, this, [&life] { life.DBTimeMProgExit(); });
    }
    // textChanged is emitted for typed text and for text set by code, so the colour follows both.
    connect(warmupCurrentEdit_, &QLineEdit::textChanged, this, &ConfigPanel::PaintWarmupCurrent);
    form->addRow(warmupSwitch_);
    form->addRow(QStringLiteral("Т, сек."), warmupSecondsEdit_);
    form->addRow(QStringLiteral("% U"), warmupVoltageEdit_);
    form->addRow(QStringLiteral("% I"), warmupCurrentEdit_);
    // Gives the first colour by a direct call, since the text the field already holds was set
    // before the connection above was made.
    PaintWarmupCurrent();
    return group;
}

QWidget* ConfigPanel::BuildDelay() {
    auto* group = named(new QGroupBox(QStringLiteral("Задержка перед измерением")), "GBDelay");
    auto* form = new QFormLayout(group);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    execution::MainWindowLifecycle& life = c_.MainWindowLife();
    execution::MainWindowState& main = c_.MainWindow();
    delaySwitch_ = named(new QCheckBox(QStringLiteral("Включить")), "EHTipCH");
    connect(delaySwitch_, &QCheckBox::clicked, this, [&life](bool on) { life.EHTipCHClick(on); });
    delaySecondsBox_ = named(new QSpinBox, "EHCountSec");
    // The spin box keeps its value inside this range: a count of 45 set from the core would be
    // shown as 30.
    delaySecondsBox_->setRange(1, 30);
    delaySecondsBox_->setValue(1);
    delaySecondsBox_->setMaximumWidth(90);
    delaySecondsBox_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BindEnabled(delaySecondsBox_, main.EHCountSec);
    // Connected after the range and the first value are set. A new spin box stands at 0, so
    // setRange already moves it to 1, and an earlier connection would report that to the core as
    // the operator's choice.
    connect(delaySecondsBox_, &QSpinBox::valueChanged, this,
            [&life](int seconds) { life.EHCountSecChange(seconds); });
    form->addRow(delaySwitch_);
    form->addRow(QStringLiteral("Время, сек"), delaySecondsBox_);
    return group;
}

QWidget* ConfigPanel::BuildTypeParameters() {
    auto* group = named(new QGroupBox(QStringLiteral("Параметры прибора")), "GroupBox1");
    auto* form = new QFormLayout(group);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    instrumentBox_ = codeBox("DBinstrument", codeTexts(&data::InstrumentText, 2));
    connectionBox_ = codeBox("DBComboBoxEh3", codeTexts(&data::PanelPhaseText, 3));
    energyBox_ = codeBox("DBComboBoxEh2", codeTexts(&data::EnergyText, 2));
    nominalVoltageEdit_ = displayEdit("DBUnom");
    nominalCurrentEdit_ = displayEdit("DBInom");
    maximumCurrentEdit_ = displayEdit("DBNumberEditEh1");
    form->addRow(QStringLiteral("Тип"), instrumentBox_);
    form->addRow(QStringLiteral("Схема включения"), connectionBox_);
    form->addRow(QStringLiteral("Энергия"), energyBox_);
    form->addRow(QStringLiteral("Unom, В"), nominalVoltageEdit_);
    form->addRow(QStringLiteral("Inom, А"), nominalCurrentEdit_);
    form->addRow(QStringLiteral("Imax, А"), maximumCurrentEdit_);

    typeKindPages_ = named(new QStackedWidget, "Notebook1");
    auto* meterPage = named(new QWidget, "Параметры запроса");
    auto* meterForm = new QFormLayout(meterPage);
    meterForm->setContentsMargins(0, 0, 0, 0);
    meterForm->setVerticalSpacing(10);
    meterForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    meterConstantEdit_ = displayEdit("DBEditEh3");
    // The two unit boxes stand side by side in one row, but ShowTypeParameters leaves just one of
    // them visible, depending on the type shown.
    activeUnitBox_ = codeBox("DBComboBoxEh1", data::MeterConstantUnitChoices(1));
    reactiveUnitBox_ = codeBox("DBComboBoxEh4", data::MeterConstantUnitChoices(2));
    auto* units = new QHBoxLayout;
    units->setContentsMargins(0, 0, 0, 0);
    units->addWidget(activeUnitBox_);
    units->addWidget(reactiveUnitBox_);
    meterForm->addRow(QStringLiteral("Постоянная счетчика"), meterConstantEdit_);
    meterForm->addRow(QStringLiteral("Единица измерения\nпостоянной счетчика"), units);
    auto* converterPage = named(new QWidget, "Условия выбора ");
    auto* converterForm = new QFormLayout(converterPage);
    converterForm->setContentsMargins(0, 0, 0, 0);
    converterForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    outputRangeBox_ = codeBox("DBComboBoxEh5", codeTexts(&data::DiapasonText, 7));
    converterForm->addRow(QStringLiteral("Диапазон выходного\nсигнала"), outputRangeBox_);
    // The order of adding fixes the page numbers: the meter's page is 0 and the converter's page
    // is 1. ShowState uses NotebookPage directly as this index, so the order must not change.
    typeKindPages_->addWidget(meterPage);
    typeKindPages_->addWidget(converterPage);
    form->addRow(typeKindPages_);
    // The type's data is shown here and edited only in the database editor; the disabled group
    // keeps its texts dark enough to read.
    group->setEnabled(false);
    // Qt passes the group's palette on to its child widgets, so the colours are set once here, and
    // only for the disabled state.
    QPalette palette = group->palette();
    for (const QPalette::ColorRole role :
         {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x30, 0x30, 0x30));
    group->setPalette(palette);
    return group;
}

// Runs once from the constructor and again on each change of the main window state, so it must be
// able to run repeatedly without sending anything back to the core.
void ConfigPanel::ShowState() {
    const execution::MainWindowState& main = c_.MainWindow();
    meterTypeBox_->ShowChoice(main.DBTipF.Text());
    programBox_->ShowChoice(main.DBLTest.Text());
    placesLabel_->setVisible(main.CBUseChVisible);
    placesList_->setVisible(main.CBUseChVisible);
    typeKindPages_->setCurrentIndex(main.NotebookPage);
    delaySwitch_->setChecked(main.EHTipCH.Checked());
    {
        // Unlike the check boxes, the spin box is connected by valueChanged, which setValue emits
        // too. Without the blocker the count just read would go back to EHCountSecChange; the
        // inner braces end the blocking right after the write.
        const QSignalBlocker block(delaySecondsBox_);
        delaySecondsBox_->setValue(main.CountSec);
    }
    // These three read other sources than the main window state, but the type's parameters also
    // depend on the DBTipF text, so they have to be shown again when that state changes.
    ShowPlaces();
    ShowTypeParameters();
    ShowWarmupSwitch();
}

void ConfigPanel::ShowPlaces() {
    // Each setCheckState that changes an item would otherwise run PlaceChanged halfway through the
    // loop. With an empty list and places 1 and 2 in use, the first tick would send {true, false,
    // false} to the core and lose place 2. The view still repaints, as it follows the model, whose
    // signals are not blocked.
    const QSignalBlocker block(placesList_);
    const std::array<bool, 3>& places = c_.Window().CBUseCh();
    for (int i = 0; i < 3; ++i)
        placesList_->item(i)->setCheckState(places[i] ? Qt::Checked : Qt::Unchecked);
}

// Collects all three places whichever one was clicked, so the core gets the whole set: with places
// 1 and 3 ticked it is {true, false, true}.
void ConfigPanel::PlaceChanged() {
    std::array<bool, 3> places{};
    for (int i = 0; i < 3; ++i)
        places[i] = placesList_->item(i)->checkState() == Qt::Checked;
    c_.Window().SetCBUseCh(places);
}

void ConfigPanel::ShowTypeParameters() {
    const std::optional<data::TipRecord> tip = c_.Data().currentTip();
    // The dataset can have a current row although no type is chosen in the main window, so both
    // are checked. If either is missing, the default texts are used in place of that row's data.
    const data::TypeParameterTexts t = tip && !c_.MainWindow().DBTipF.Text().isEmpty()
                                           ? data::TypeParameters(*tip)
                                           : data::TypeParameterTexts{};
    showCode(instrumentBox_, t.Instrument);
    showCode(connectionBox_, t.Phase);
    showCode(energyBox_, t.Energy);
    nominalVoltageEdit_->setText(t.Unom);
    nominalCurrentEdit_->setText(t.Inom);
    maximumCurrentEdit_->setText(t.Imax);
    meterConstantEdit_->setText(t.ReductRate);
    // Exactly one unit box is visible at a time. The hidden one keeps its last selection, which is
    // replaced when a type that needs it is shown.
    activeUnitBox_->setVisible(t.ActiveUnitSelector);
    reactiveUnitBox_->setVisible(!t.ActiveUnitSelector);
    showCode(t.ActiveUnitSelector ? activeUnitBox_ : reactiveUnitBox_, t.ReductRateUnit);
    showCode(outputRangeBox_, t.Diapason);
}

void ConfigPanel::ShowWarmupSwitch() {
    const data::Dataset& hand = c_.Data().ADOHand();
    // The row is checked first because a negative number means there is no current row to read;
    // the switch is then shown unticked.
    const bool on =
        hand.currentRow() >= 0 && data::HandRow::FromDataset(hand, hand.currentRow()).PProgon;
    warmupSwitch_->setChecked(on);
}

void ConfigPanel::PaintWarmupCurrent() {
    const std::optional<data::TipRecord> tip = c_.Data().currentTip();
    // Without a current type both the nominal and the maximum current are passed as 0.
    const std::optional<session::Rgb> colour = execution::WarmupCurrentColour(
        warmupCurrentEdit_->Value(), tip ? tip->PInom : 0, tip ? tip->PImax : 0);
    // No colour returned means no repainting: the field keeps the palette it has.
    if (!colour)
        return;
    // The disabled field keeps the look of the other disabled fields.
    QPalette palette = warmupCurrentEdit_->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Base, QColor(colour->r, colour->g, colour->b));
    warmupCurrentEdit_->setPalette(palette);
}

} // namespace provixm::gui
