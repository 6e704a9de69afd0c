/*
 * Puts the test program grid beside a side panel showing the current point, and keeps both in step
 * with the core. The constructor builds the model, the view and the side panel, then connects the
 * core's change signals to ShowPoint, which reads the point and the manual row afresh. Input goes
 * the other way: box clicks reach the session or the manual row at once, while the typed energy
 * and the storing of the row wait for loss of focus, caught by eventFilter. BuildSidePanel must
 * run before the first ShowPoint, which writes through the widget pointers set there.
 */
#include "gui/execution/programpanel.h"

#include "core/data/fieldcatalog.h"
#include "core/data/handrow.h"
#include "core/data/testbuf.h"
#include "core/execution/programgrid.h"
#include "core/execution/standcontroller.h"
#include "gui/binding/binding.h"
#include "gui/execution/programgridview.h"

#include <QCheckBox>
#include <QDoubleValidator>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace provixm::gui {

namespace {

QLineEdit* display(const char* name) {
    auto* edit = named(new QLineEdit, name);
    edit->setReadOnly(true);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edit->setFixedWidth(76);
    return edit;
}

// Formats in the C locale, so the decimal sign is a dot whatever the system language: 5 with three
// decimals gives "5.000". A missing value gives empty text, not a zero.
QString number(const std::optional<double>& value, int decimals) {
    return value ? QLocale::c().toString(*value, 'f', decimals) : QString();
}

QGroupBox* group(const QString& title) {
    auto* g = new QGroupBox(title);
    return g;
}

QFormLayout* form(QWidget* owner) {
    auto* f = new QFormLayout(owner);
    f->setContentsMargins(6, 2, 6, 4);
    f->setVerticalSpacing(2);
    f->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return f;
}

} // namespace

ProgramPanel::ProgramPanel(execution::StandController& controller, QWidget* parent)
    : QFrame(parent), c_(controller),
      grid_(new execution::ProgramGrid(controller.Data(), controller.Window(), this)) {
    setObjectName(QStringLiteral("PMistake"));
    gridView_ = new ProgramGridView(c_, *grid_);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    row->addWidget(gridView_, 1);
    row->addWidget(BuildSidePanel());
    BindEnabled(this, c_.Session().PMistake);

    data::TestBuf& buf = c_.Data().ADOTestBuf();
    // A new current point, changed or reset points and a moved or stored manual row all lead to
    // the same full refresh. The signals' arguments are dropped, since ShowPoint asks for the
    // current rows itself.
    connect(&c_.Session().Points, &session::TestPoints::currentChanged, this,
            &ProgramPanel::ShowPoint);
    connect(&buf, &QAbstractItemModel::modelReset, this, &ProgramPanel::ShowPoint);
    connect(&buf, &QAbstractItemModel::dataChanged, this, &ProgramPanel::ShowPoint);
    data::Dataset& hand = c_.Data().ADOHand();
    connect(&hand, &data::Dataset::currentRowChanged, this, &ProgramPanel::ShowPoint);
    connect(&hand, &data::Dataset::posted, this, &ProgramPanel::ShowPoint);
    ShowPoint();
}

ProgramPanel::~ProgramPanel() = default;

QWidget* ProgramPanel::BuildSidePanel() {
    // Two columns of two groups, so that the panel keeps to the grid's height.
    auto* PParam = named(new QWidget, "PParam");
    auto* column = new QGridLayout(PParam);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);

    QGroupBox* given = group(QStringLiteral("Заданные параметры"));
    QFormLayout* f = form(given);
    voltageDisplay_ = display("DBVoltM");
    currentDisplay_ = display("DBTokM");
    angleDisplay_ = display("DBAngleM");
    f->addRow(QStringLiteral("U, В"), voltageDisplay_);
    f->addRow(QStringLiteral("I, А"), currentDisplay_);
    f->addRow(QStringLiteral("φ"), angleDisplay_);
    column->addWidget(given, 0, 0);

    QGroupBox* extra = group(QStringLiteral("Доп параметры"));
    auto* boxes = new QVBoxLayout(extra);
    boxes->setContentsMargins(6, 2, 6, 4);
    boxes->setSpacing(2);
    externalSyncBox_ = named(new QCheckBox(QStringLiteral("Внеш. синхр")), "DBFregOutA");
    fictiveInputBox_ = named(new QCheckBox(QStringLiteral("Ввод фиктивного")), "DBFictiveA");
    boxes->addWidget(externalSyncBox_);
    boxes->addWidget(fictiveInputBox_);
    column->addWidget(extra, 1, 0);
    session::Session& s = c_.Session();
    BindEnabled(externalSyncBox_, s.DBFregOutA);
    BindEnabled(fictiveInputBox_, s.DBFictiveA);
    // The session holds this box's state: it is copied once here and then followed by signal. The
    // way back uses clicked, which setChecked does not emit, so a change coming from the core is
    // not sent to it again.
    fictiveInputBox_->setChecked(s.DBFictiveA.Checked());
    connect(&s.DBFictiveA, &session::ControlState::checkedChanged, fictiveInputBox_,
            &QCheckBox::setChecked);
    connect(fictiveInputBox_, &QCheckBox::clicked, this,
            [this](bool on) { c_.Session().DBFictiveA.SetChecked(on); });
    // Writes 1 or 0 to PFregIn of the manual row, then tells the grid. The row is not posted here;
    // that waits until the box loses focus.
    connect(externalSyncBox_, &QCheckBox::clicked, this, [this](bool on) {
        c_.Data().ADOHand().setValue(QStringLiteral("PFregIn"), int(on));
        grid_->DBFregOutAClick(on);
    });
    // Leaving either box stores the manual row.
    externalSyncBox_->installEventFilter(this);
    fictiveInputBox_->installEventFilter(this);

    QGroupBox* energy = group(QStringLiteral("Количество энергии"));
    auto* energyRow = new QHBoxLayout(energy);
    energyRow->setContentsMargins(6, 2, 6, 4);
    energyEdit_ = named(new QLineEdit, "DBEditEh2");
    energyEdit_->setFixedWidth(76);
    energyEdit_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    const data::FieldRule& energyRule = data::FieldCatalog::Rule(data::Field::PointEnergy);
    // Limits typing to 0 up to the catalogue's maximum and number of decimals. A validator still
    // lets unfinished text, such as an empty field, stand, so DBEditEh2Exit decides when the field
    // is left.
    auto* validator = new QDoubleValidator(0, energyRule.maximum, energyRule.decimals, energyEdit_);
    QLocale cLocale = QLocale::c();
    // The comma is the C locale's group separator. With it rejected, "1,5" cannot be typed and the
    // dot is the only separator left.
    cLocale.setNumberOptions(QLocale::RejectGroupSeparator);
    validator->setLocale(cLocale);
    validator->setNotation(QDoubleValidator::StandardNotation);
    energyEdit_->setValidator(validator);
    energyEdit_->installEventFilter(this);
    energyRow->addWidget(energyEdit_);
    energyRow->addWidget(new QLabel(QStringLiteral("кВт(кВар)*ч")));
    column->addWidget(energy, 0, 1);

    QGroupBox* tariff = group(QStringLiteral("Тариф"));
    auto* tariffRow = new QHBoxLayout(tariff);
    tariffRow->setContentsMargins(6, 2, 6, 4);
    tariffDisplay_ = display("DBEditEh1");
    tariffRow->addWidget(tariffDisplay_);
    tariffRow->addStretch(1);
    column->addWidget(tariff, 1, 1, Qt::AlignTop);
    column->setRowStretch(2, 1);
    return PParam;
}

// Watches FocusOut because a line edit withholds editingFinished while its validator does not
// accept the text. The event is passed on, so the widgets still do their own focus handling.
bool ProgramPanel::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        if (watched == energyEdit_) {
            // A refused entry is replaced by the energy the grid holds; an accepted one stays as
            // typed.
            if (!grid_->DBEditEh2Exit(energyEdit_->text()))
                energyEdit_->setText(grid_->currentEnergyText());
        } else if (watched == externalSyncBox_ || watched == fictiveInputBox_) {
            c_.Data().postHand();
        }
    }
    return QFrame::eventFilter(watched, event);
}

void ProgramPanel::ShowPoint() {
    const data::TestBuf& buf = c_.Data().ADOTestBuf();
    const int row = buf.currentRow();
    // Voltage shows one decimal, current three and the angle none; a missing value leaves its
    // field blank.
    voltageDisplay_->setText(number(buf.PU(row), 1));
    currentDisplay_->setText(number(buf.PI(row), 3));
    angleDisplay_->setText(number(buf.PAngle(row), 0));
    const data::TestPoint* point = buf.current();
    tariffDisplay_->setText(point ? point->PTarif : QString());
    // A refresh can arrive while the operator is typing, and must not overwrite the unfinished
    // entry.
    if (!energyEdit_->hasFocus())
        energyEdit_->setText(grid_->currentEnergyText());
    const data::Dataset& hand = c_.Data().ADOHand();
    // Without a current manual row there is nothing to read, so the box keeps its last state.
    if (hand.currentRow() >= 0)
        externalSyncBox_->setChecked(data::HandRow::FromDataset(hand, hand.currentRow()).PFregIn);
}

} // namespace provixm::gui
