/*
 * Shows the regime buttons beside a stack of pages, one page per regime plus a blank one, and
 * passes the operator's choices to the core. The constructor builds the buttons and pages, and
 * ShowState then copies the core's state into them. A regime click goes to the core first and is
 * followed by ShowState, so the screen shows what the core decided rather than what was clicked.
 * The other choices write their index straight to the session. One number links button, regime and
 * page, so their orders must agree.
 */
#include "gui/execution/regimepanel.h"

#include "core/execution/standcontroller.h"
#include "gui/binding/binding.h"
#include "gui/binding/fieldnumberedit.h"
#include "gui/execution/handfield.h"
#include "gui/execution/radiogroup.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace provixm::gui {

namespace {

QFormLayout* form(QWidget* owner) {
    auto* f = new QFormLayout(owner);
    f->setContentsMargins(8, 4, 8, 4);
    f->setVerticalSpacing(4);
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return f;
}

// The panels are laid out from the left, as narrow as their contents.
QWidget* panel(const char* name, const QList<QWidget*>& parts) {
    auto* w = named(new QWidget, name);
    auto* row = new QHBoxLayout(w);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Parts keep their own height at the top of the row, and the stretch after them takes the
    // spare width.
    for (QWidget* part : parts)
        row->addWidget(part, 0, Qt::AlignTop);
    row->addStretch(1);
    return w;
}

const QStringList kSeconds{QStringLiteral("1 секунда"), QStringLiteral("10 секунд")};

} // namespace

RegimePanel::RegimePanel(execution::StandController& controller, QWidget* parent)
    : QFrame(parent), c_(controller) {
    setObjectName(QStringLiteral("PRegim"));
    setFixedHeight(161);
    session::Session& s = c_.Session();

    regimeGroup_ = named(new QGroupBox(QStringLiteral("Режимы работы")), "RGReg");
    auto* column = new QVBoxLayout(regimeGroup_);
    column->setContentsMargins(8, 4, 8, 4);
    column->setSpacing(2);
    // The position in this table is the regime's number. It must match the states array below, the
    // numbers RegimeFromNumber takes and the page order in panels_: tag 3 is RBKalib in both
    // arrays and the page made by BuildCalibrator.
    const std::array<std::pair<const char*, const char*>, 5> regimes{{
        {"RBPower", "Измерение мощности"},
        {"RBMeasureCH", "Определение погрешности счетчика"},
        {"RBMeasureP", "Определение погрешности преобразователя"},
        {"RBKalib", "Калибратор мощности"},
        {"RBEnergy", "Выдача энергии"},
    }};
    const std::array<session::ControlState*, 5> states{&s.RBPower, &s.RBMeasureCH, &s.RBMeasureP,
                                                       &s.RBKalib, &s.RBEnergy};
    for (int tag = 0; tag < 5; ++tag) {
        auto* b =
            named(new QRadioButton(QString::fromUtf8(regimes[tag].second)), regimes[tag].first);
        // The core keeps which button is checked; a click asks it to check this one.
        b->setAutoExclusive(false);
        BindEnabled(b, *states[tag]);
        // setChecked does not emit clicked, so following the core does not ask it to select the
        // regime again.
        connect(states[tag], &session::ControlState::checkedChanged, b, &QRadioButton::setChecked);
        connect(b, &QRadioButton::clicked, this, [this, tag] {
            // Without exclusivity, a click on the checked button unchecks it. ShowState then
            // restores the core's view, also when the core stays with the regime it had.
            c_.Modes().SelectRegime(session::RegimeFromNumber(tag));
            ShowState();
        });
        buttons_[tag] = b;
        column->addWidget(b);
    }
    column->addStretch(1);
    BindEnabled(regimeGroup_, c_.Window().RGReg);

    panels_ = named(new QStackedWidget, "PRegimPanels");
    // Pages are found by index, so these calls must keep the order of the regime table: 0 is
    // power, 4 is energy and 5 the blank page.
    panels_->addWidget(BuildPower());
    panels_->addWidget(BuildMeterError());
    panels_->addWidget(BuildConverter());
    panels_->addWidget(BuildCalibrator());
    panels_->addWidget(BuildEnergy());
    panels_->addWidget(new QWidget); // no regime checked

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(8);
    row->addWidget(regimeGroup_);
    row->addWidget(panels_, 1);
    // Comes last because ShowState writes to widgets that the Build methods create.
    ShowState();
}

FieldNumberEdit* RegimePanel::Field(const char* name, data::Field field) {
    return HandField(c_, name, field, 72);
}

QWidget* RegimePanel::BuildPower() {
    powerTimeChoice_ = named(new RadioGroup(QStringLiteral("Время измерения мощности"),
                                            {QStringLiteral("1   секунда"), kSeconds[1]}),
                             "RGtimePower");
    connect(powerTimeChoice_, &RadioGroup::clicked, this,
            [this](int i) { c_.Session().setRGtimePower(i); });
    return panel("PHPower", {powerTimeChoice_});
}

QWidget* RegimePanel::BuildMeterError() {
    telemetryOutputPanel_ = named(new QWidget, "PRGOut");
    auto* out = new QVBoxLayout(telemetryOutputPanel_);
    out->setContentsMargins(0, 0, 0, 0);
    // Starts without items; ShowState fills it from the core's OutTelemChoices.
    telemetryOutputChoice_ =
        named(new RadioGroup(QStringLiteral("Выход телеметрии счетчика"), {}), "RGOutTelem");
    connect(telemetryOutputChoice_, &RadioGroup::clicked, this, [this](int i) {
        // The session holds the new index before RGOutTelemClick runs.
        c_.Session().setRGOutTelem(i);
        c_.Hand().RGOutTelemClick(i);
    });
    out->addWidget(telemetryOutputChoice_);
    BindEnabled(telemetryOutputPanel_, c_.Window().PRGOut);

    meterErrorParameters_ = named(new QGroupBox(QStringLiteral("Параметры измерения ")), "GBTime");
    QFormLayout* f = form(meterErrorParameters_);
    execution::HandEditor& hand = c_.Hand();
    measuringTimeEdit_ = Field("DBTimeS", data::Field::HandTimeS);
    // Only the upper bound comes from the hand editor. It is read here, followed by signal and
    // read again in ShowState, while the lower bound stays the field's own.
    measuringTimeEdit_->SetRange(measuringTimeEdit_->Minimum(), hand.measuringTimeMaximum());
    connect(&hand, &execution::HandEditor::timeSMaximumChanged, this, [this](int maximum) {
        measuringTimeEdit_->SetRange(measuringTimeEdit_->Minimum(), maximum);
    });
    f->addRow(QStringLiteral("Время, сек\n(Количество оборотов)"), measuringTimeEdit_);
    f->addRow(QStringLiteral("δ,%max"), Field("DBDop", data::Field::HandDop));
    f->addRow(QStringLiteral("δ,%min"), Field("DBDopMin", data::Field::HandDopMin));
    QWidget* w = panel("PHMistakeCH", {telemetryOutputPanel_, meterErrorParameters_});
    BindEnabled(w, c_.Window().PHMistakeCH);
    return w;
}

QWidget* RegimePanel::BuildConverter() {
    converterTimeChoice_ =
        named(new RadioGroup(QStringLiteral("Время измерения"), kSeconds), "RGTimePreobr");
    connect(converterTimeChoice_, &RadioGroup::clicked, this,
            [this](int i) { c_.Session().setRGTimePreobr(i); });
    converterErrorParameters_ =
        named(new QGroupBox(QStringLiteral("Параметры измерения ")), "GBParamPreobr");
    QFormLayout* f = form(converterErrorParameters_);
    // These edit the same HandDop and HandDopMin fields as the meter page, under different object
    // names.
    f->addRow(QStringLiteral("δ,%max"), Field("DBNumberEditEh2", data::Field::HandDop));
    f->addRow(QStringLiteral("δ,%min"), Field("DBNumberEditEh3", data::Field::HandDopMin));
    QWidget* w = panel("PHMistakePR", {converterTimeChoice_, converterErrorParameters_});
    BindEnabled(w, c_.Window().PHMistakePR);
    return w;
}

QWidget* RegimePanel::BuildCalibrator() {
    shownPowerChoice_ =
        named(new RadioGroup(QStringLiteral("Отображаемая мощность"),
                             {QStringLiteral("Расчетная"), QStringLiteral("Измеренная")}),
              "RGKalib");
    connect(shownPowerChoice_, &RadioGroup::clicked, this,
            [this](int i) { c_.Session().setRGKalib(i); });
    QWidget* w = panel("PHKalib", {shownPowerChoice_});
    BindEnabled(w, c_.Window().PHKalib);
    return w;
}

QWidget* RegimePanel::BuildEnergy() {
    auto* group = named(new QGroupBox(QStringLiteral("Количество энергии")), "EnergyGB");
    auto* row = new QHBoxLayout(group);
    row->setContentsMargins(8, 4, 8, 4);
    FieldNumberEdit* energy = Field("DBkEnergy", data::Field::HandEnergy);
    energy->setFixedWidth(120);
    row->addWidget(energy);
    row->addWidget(new QLabel(QStringLiteral("кВт(кВар)*ч")));
    return panel("PHEnergy", {group});
}

// Call this after the core changes the regime panel, a choice or a group's visibility. The regime
// buttons and the time limit also follow the core by signal, but the page, the choices and the
// visibility are read only here.
void RegimePanel::ShowState() {
    const execution::TestWindowState& w = c_.Window();
    const session::Session& s = c_.Session();
    const std::optional<session::Regime> regime = w.RegimePanel;
    // Regimes 0 to 4 are page numbers as they stand; no regime selects page 5.
    panels_->setCurrentIndex(regime ? session::ToNumber(*regime) : 5);
    const std::array<const session::ControlState*, 5> states{
        &s.RBPower, &s.RBMeasureCH, &s.RBMeasureP, &s.RBKalib, &s.RBEnergy};
    for (int tag = 0; tag < 5; ++tag)
        buttons_[tag]->setChecked(states[tag]->Checked());
    // Items go first, since SetItemIndex can check only a button that exists. SetItems may keep or
    // move the old choice, and the session's index then replaces it.
    telemetryOutputChoice_->SetItems(w.OutTelemChoices);
    telemetryOutputChoice_->SetItemIndex(s.RGOutTelem());
    // Setting an index does not emit clicked, so showing the state writes nothing back to the
    // session.
    powerTimeChoice_->SetItemIndex(s.RGtimePower());
    converterTimeChoice_->SetItemIndex(s.RGTimePreobr());
    shownPowerChoice_->SetItemIndex(s.RGKalib());
    // These hide groups within a page; which page is in front depends on the regime alone.
    converterTimeChoice_->setVisible(w.RGTimePreobrVisible);
    converterErrorParameters_->setVisible(w.GBParamPreobrVisible);
    meterErrorParameters_->setVisible(w.GBTimeVisible);
    measuringTimeEdit_->SetRange(measuringTimeEdit_->Minimum(), c_.Hand().measuringTimeMaximum());
}

} // namespace provixm::gui
