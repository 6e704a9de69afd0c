#include "gui/app/configpanel.h"

#include "gui/binding/binding.h"
#include "gui/binding/fieldnumberedit.h"
#include "gui/binding/lookupcombo.h"
#include "core/data/fieldcatalog.h"
#include "core/data/handrow.h"
#include "core/data/tiptexts.h"
#include "core/execution/cellcolours.h"
#include "core/execution/standcontroller.h"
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

const QString kPTip = QStringLiteral("PTip");
const QString kPIdentificator = QStringLiteral("PIdentificator");
const QString kPNameTable = QStringLiteral("PNameTable");
const QString kPDescription = QStringLiteral("PDescription");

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

void showCode(QComboBox* box, const QString& text) {
    box->setCurrentIndex(text.isEmpty() ? -1 : box->findText(text, Qt::MatchExactly));
}

QStringList codeTexts(QString (*text)(int), int last) {
    QStringList texts;
    for (int code = 1; code <= last; ++code)
        texts << text(code);
    return texts;
}

} // namespace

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
    layout->setRowStretch(2, 1);
    layout->setColumnStretch(0, 11);
    layout->setColumnStretch(1, 9);

    execution::MainWindowState& main = c_.MainWindow();
    connect(&main, &execution::MainWindowState::changed, this, &ConfigPanel::ShowState);
    connect(&c_.Window(), &execution::TestWindowState::changed, this, &ConfigPanel::ShowPlaces);
    data::Dataset& tip = c_.Data().ADOTipStend1();
    connect(&tip, &data::Dataset::currentRowChanged, this, &ConfigPanel::ShowTypeParameters);
    connect(&tip, &QAbstractItemModel::modelReset, this, &ConfigPanel::ShowTypeParameters);
    data::Dataset& hand = c_.Data().ADOHand();
    connect(&hand, &data::Dataset::currentRowChanged, this, &ConfigPanel::ShowWarmupSwitch);
    connect(&hand, &data::Dataset::posted, this, &ConfigPanel::ShowWarmupSwitch);
    connect(&hand, &QAbstractItemModel::modelReset, this, &ConfigPanel::ShowWarmupSwitch);
    ShowState();
}

QWidget* ConfigPanel::BuildChoices() {
    auto* box = new QWidget;
    auto* form = new QGridLayout(box);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(4);
    execution::MainWindowLifecycle& life = c_.MainWindowLife();

    DBTipF_ =
        named(new LookupCombo(c_.Data().ADOTipStend1(), {kPTip, kPIdentificator}, 150), "DBTipF");
    connect(DBTipF_, &LookupCombo::closedUp, this, [&life] { life.DBTipFCloseUp(); });
    DBLTest_ =
        named(new LookupCombo(c_.Data().ADOTest1(), {kPNameTable, kPDescription}, 150), "DBLTest");
    connect(DBLTest_, &LookupCombo::closedUp, this, [&life] { life.DBLTestCloseUp(); });

    auto* tipLabel = new QLabel(QStringLiteral("Тип прибора"));
    tipLabel->setBuddy(DBTipF_);
    auto* testLabel = new QLabel(QStringLiteral("Проводимый тест"));
    testLabel->setBuddy(DBLTest_);
    form->addWidget(tipLabel, 0, 0);
    form->addWidget(DBTipF_, 1, 0);
    form->addItem(new QSpacerItem(0, 12), 2, 0);
    form->addWidget(testLabel, 3, 0);
    form->addWidget(DBLTest_, 4, 0);
    form->addItem(new QSpacerItem(0, 12), 5, 0);

    LTable_ = named(new QLabel(QStringLiteral("Конфигурация стенда")), "LTable");
    CBUseCh_ = named(new QListWidget, "CBUseCh");
    CBUseCh_->setFlow(QListView::LeftToRight);
    CBUseCh_->setWrapping(false);
    CBUseCh_->setGridSize(QSize(120, 26));
    CBUseCh_->setFixedHeight(32);
    CBUseCh_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CBUseCh_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    CBUseCh_->setSelectionMode(QAbstractItemView::NoSelection);
    CBUseCh_->setFocusPolicy(Qt::TabFocus);
    for (int place = 1; place <= 3; ++place) {
        auto* item = new QListWidgetItem(QStringLiteral("Место %1").arg(place), CBUseCh_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    // A click anywhere on a place ticks it, not only on its small box.
    CBUseCh_->setItemDelegate(new CheckListDelegate(CBUseCh_));
    connect(CBUseCh_, &QListWidget::itemChanged, this, &ConfigPanel::PlaceChanged);
    form->addWidget(LTable_, 6, 0);
    form->addWidget(CBUseCh_, 7, 0);
    return box;
}

QWidget* ConfigPanel::BuildWarmup() {
    auto* group = named(new QGroupBox(QStringLiteral("Тест прогрева")), "GBProgon");
    auto* form = new QFormLayout(group);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    data::Dataset& hand = c_.Data().ADOHand();
    execution::MainWindowLifecycle& life = c_.MainWindowLife();
    CBProgon_ = named(new QCheckBox(QStringLiteral("Включить")), "CBProgon");
    connect(CBProgon_, &QCheckBox::clicked, this, [&life](bool on) { life.CBProgonChanged(on); });
    using data::FieldCatalog;
    DBTimeSProg_ = named(new FieldNumberEdit(hand, FieldCatalog::Rule(data::Field::WarmupSeconds)),
                         "DBTimeSProg");
    DBperUProg_ =
        named(new FieldNumberEdit(hand, FieldCatalog::Rule(data::Field::WarmupPerU)), "DBperUProg");
    DBPerIProg_ =
        named(new FieldNumberEdit(hand, FieldCatalog::Rule(data::Field::WarmupPerI)), "DBPerIProg");
    execution::MainWindowState& main = c_.MainWindow();
    BindEnabled(DBTimeSProg_, main.DBTimeSProg);
    BindEnabled(DBperUProg_, main.DBperUProg);
    BindEnabled(DBPerIProg_, main.DBPerIProg);
    for (FieldNumberEdit* edit : {DBTimeSProg_, DBperUProg_, DBPerIProg_}) {
        edit->setMaximumWidth(90);
        connect(edit, &FieldNumberEdit::left, this, [&life] { life.DBTimeMProgExit(); });
    }
    connect(DBPerIProg_, &QLineEdit::textChanged, this, &ConfigPanel::PaintWarmupCurrent);
    form->addRow(CBProgon_);
    form->addRow(QStringLiteral("Т, сек."), DBTimeSProg_);
    form->addRow(QStringLiteral("% U"), DBperUProg_);
    form->addRow(QStringLiteral("% I"), DBPerIProg_);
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
    EHTipCH_ = named(new QCheckBox(QStringLiteral("Включить")), "EHTipCH");
    connect(EHTipCH_, &QCheckBox::clicked, this, [&life](bool on) { life.EHTipCHClick(on); });
    EHCountSec_ = named(new QSpinBox, "EHCountSec");
    EHCountSec_->setRange(1, 30);
    EHCountSec_->setValue(1);
    EHCountSec_->setMaximumWidth(90);
    EHCountSec_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BindEnabled(EHCountSec_, main.EHCountSec);
    connect(EHCountSec_, &QSpinBox::valueChanged, this,
            [&life](int seconds) { life.EHCountSecChange(seconds); });
    form->addRow(EHTipCH_);
    form->addRow(QStringLiteral("Время, сек"), EHCountSec_);
    return group;
}

QWidget* ConfigPanel::BuildTypeParameters() {
    auto* group = named(new QGroupBox(QStringLiteral("Параметры прибора")), "GroupBox1");
    auto* form = new QFormLayout(group);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    DBinstrument_ = codeBox("DBinstrument", codeTexts(&data::InstrumentText, 2));
    DBComboBoxEh3_ = codeBox("DBComboBoxEh3", codeTexts(&data::PanelPhaseText, 3));
    DBComboBoxEh2_ = codeBox("DBComboBoxEh2", codeTexts(&data::EnergyText, 2));
    DBUnom_ = displayEdit("DBUnom");
    DBInom_ = displayEdit("DBInom");
    DBNumberEditEh1_ = displayEdit("DBNumberEditEh1");
    form->addRow(QStringLiteral("Тип"), DBinstrument_);
    form->addRow(QStringLiteral("Схема включения"), DBComboBoxEh3_);
    form->addRow(QStringLiteral("Энергия"), DBComboBoxEh2_);
    form->addRow(QStringLiteral("Unom, В"), DBUnom_);
    form->addRow(QStringLiteral("Inom, А"), DBInom_);
    form->addRow(QStringLiteral("Imax, А"), DBNumberEditEh1_);

    Notebook1_ = named(new QStackedWidget, "Notebook1");
    auto* meterPage = named(new QWidget, "Параметры запроса");
    auto* meterForm = new QFormLayout(meterPage);
    meterForm->setContentsMargins(0, 0, 0, 0);
    meterForm->setVerticalSpacing(10);
    meterForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBEditEh3_ = displayEdit("DBEditEh3");
    DBComboBoxEh1_ = codeBox("DBComboBoxEh1", data::MeterConstantUnitChoices(1));
    DBComboBoxEh4_ = codeBox("DBComboBoxEh4", data::MeterConstantUnitChoices(2));
    auto* units = new QHBoxLayout;
    units->setContentsMargins(0, 0, 0, 0);
    units->addWidget(DBComboBoxEh1_);
    units->addWidget(DBComboBoxEh4_);
    meterForm->addRow(QStringLiteral("Постоянная счетчика"), DBEditEh3_);
    meterForm->addRow(QStringLiteral("Единица измерения\nпостоянной счетчика"), units);
    auto* converterPage = named(new QWidget, "Условия выбора ");
    auto* converterForm = new QFormLayout(converterPage);
    converterForm->setContentsMargins(0, 0, 0, 0);
    converterForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    DBComboBoxEh5_ = codeBox("DBComboBoxEh5", codeTexts(&data::DiapasonText, 7));
    converterForm->addRow(QStringLiteral("Диапазон выходного\nсигнала"), DBComboBoxEh5_);
    Notebook1_->addWidget(meterPage);
    Notebook1_->addWidget(converterPage);
    form->addRow(Notebook1_);
    // The type's data is shown here and edited only in the database editor; the disabled group
    // keeps its texts dark enough to read.
    group->setEnabled(false);
    QPalette palette = group->palette();
    for (const QPalette::ColorRole role :
         {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        palette.setColor(QPalette::Disabled, role, QColor(0x30, 0x30, 0x30));
    group->setPalette(palette);
    return group;
}

void ConfigPanel::ShowState() {
    const execution::MainWindowState& main = c_.MainWindow();
    DBTipF_->ShowChoice(main.DBTipF.Text());
    DBLTest_->ShowChoice(main.DBLTest.Text());
    LTable_->setVisible(main.CBUseChVisible);
    CBUseCh_->setVisible(main.CBUseChVisible);
    Notebook1_->setCurrentIndex(main.NotebookPage);
    EHTipCH_->setChecked(main.EHTipCH.Checked());
    {
        const QSignalBlocker block(EHCountSec_);
        EHCountSec_->setValue(main.CountSec);
    }
    ShowPlaces();
    ShowTypeParameters();
    ShowWarmupSwitch();
}

void ConfigPanel::ShowPlaces() {
    const QSignalBlocker block(CBUseCh_);
    const std::array<bool, 3>& places = c_.Window().CBUseCh;
    for (int i = 0; i < 3; ++i)
        CBUseCh_->item(i)->setCheckState(places[i] ? Qt::Checked : Qt::Unchecked);
}

void ConfigPanel::PlaceChanged() {
    std::array<bool, 3>& places = c_.Window().CBUseCh;
    for (int i = 0; i < 3; ++i)
        places[i] = CBUseCh_->item(i)->checkState() == Qt::Checked;
}

void ConfigPanel::ShowTypeParameters() {
    const std::optional<data::TipRecord> tip = c_.Data().CurrentTip();
    const data::TypeParameterTexts t = tip && !c_.MainWindow().DBTipF.Text().isEmpty()
                                           ? data::TypeParameters(*tip)
                                           : data::TypeParameterTexts{};
    showCode(DBinstrument_, t.Instrument);
    showCode(DBComboBoxEh3_, t.Phase);
    showCode(DBComboBoxEh2_, t.Energy);
    DBUnom_->setText(t.Unom);
    DBInom_->setText(t.Inom);
    DBNumberEditEh1_->setText(t.Imax);
    DBEditEh3_->setText(t.ReductRate);
    DBComboBoxEh1_->setVisible(t.ActiveUnitSelector);
    DBComboBoxEh4_->setVisible(!t.ActiveUnitSelector);
    showCode(t.ActiveUnitSelector ? DBComboBoxEh1_ : DBComboBoxEh4_, t.ReductRateUnit);
    showCode(DBComboBoxEh5_, t.Diapason);
}

void ConfigPanel::ShowWarmupSwitch() {
    const data::Dataset& hand = c_.Data().ADOHand();
    const bool on =
        hand.currentRow() >= 0 && data::HandRow::FromDataset(hand, hand.currentRow()).PProgon;
    CBProgon_->setChecked(on);
}

void ConfigPanel::PaintWarmupCurrent() {
    const std::optional<data::TipRecord> tip = c_.Data().CurrentTip();
    const std::optional<session::Rgb> colour = execution::WarmupCurrentColour(
        DBPerIProg_->Value(), tip ? tip->PInom : 0, tip ? tip->PImax : 0);
    if (!colour)
        return;
    // The disabled field keeps the look of the other disabled fields.
    QPalette palette = DBPerIProg_->palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Base, QColor(colour->r, colour->g, colour->b));
    DBPerIProg_->setPalette(palette);
}

} // namespace provixm::gui
