/*
 * Builds four groups of editors, nearly all of them on the manual row, and shows that row again
 * when it changes. Typing in the current, power factor and angle editors puts the value into the
 * row first and then has HandEditor work from it. Number editors store the row when left, through
 * HandField, while the phase, load and sync boxes store it at once. ShowRow goes the other way,
 * from the row to the boxes, and the handlers listen to signals of user action, so showing a row
 * does not write it back.
 */
#include "gui/execution/manualpanel.h"

#include "core/execution/standcontroller.h"
#include "gui/binding/binding.h"
#include "gui/binding/fieldnumberedit.h"
#include "gui/execution/handfield.h"
#include "gui/execution/pendingmark.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace provixm::gui {

namespace {

// Hands back the form through `form` so that the caller can add rows; the form already belongs to
// the returned box.
QGroupBox* group(const char* name, const QString& title, QFormLayout*& form) {
    auto* g = named(new QGroupBox(title), name);
    form = new QFormLayout(g);
    form->setContentsMargins(8, 4, 8, 6);
    form->setVerticalSpacing(6);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return g;
}

// The stretch at the end takes the spare width, so the widgets stay together at the left.
QWidget* row(const QList<QWidget*>& widgets) {
    auto* w = new QWidget;
    auto* r = new QHBoxLayout(w);
    r->setContentsMargins(0, 0, 0, 0);
    r->setSpacing(6);
    for (QWidget* x : widgets)
        r->addWidget(x);
    r->addStretch(1);
    return w;
}

// Changes the background in a copy of the widget's own palette, which keeps text colours set
// elsewhere, such as the pending mark's. The disabled colours are left alone, so a disabled editor
// still looks disabled.
void paint(QWidget* edit, const QColor& colour) {
    QPalette palette = edit->palette();
    for (const QPalette::ColorGroup g : {QPalette::Active, QPalette::Inactive})
        palette.setColor(g, QPalette::Base, colour);
    edit->setPalette(palette);
}

} // namespace

ManualPanel::ManualPanel(execution::StandController& controller, QWidget* parent)
    : QFrame(parent), c_(controller) {
    setObjectName(QStringLiteral("PHand"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(BuildVoltage(), 0, Qt::AlignTop);
    layout->addWidget(BuildCurrent(), 0, Qt::AlignTop);
    layout->addWidget(BuildPowerFactor(), 0, Qt::AlignTop);
    layout->addWidget(BuildFrequency(), 0, Qt::AlignTop);
    layout->addStretch(1);

    // The row can change by moving to another one, by a store, by a reset or by a single value,
    // and each of these has its own signal.
    data::Dataset& hand = c_.Data().ADOHand();
    connect(&hand, &data::Dataset::currentRowChanged, this, &ManualPanel::ShowRow);
    connect(&hand, &data::Dataset::posted, this, &ManualPanel::ShowRow);
    connect(&hand, &QAbstractItemModel::modelReset, this, &ManualPanel::ShowRow);
    connect(&hand, &QAbstractItemModel::dataChanged, this, &ManualPanel::ShowRow);
    // The lower limit of the current percentage belongs to the window state and can move while the
    // panel is open. ShowField follows the new range so that the editor shows its field under that
    // range.
    connect(&c_.Window(), &execution::TestWindowState::changed, this, [this] {
        currentPercentEdit_->SetRange(c_.Window().DBPerTokMinimum, currentPercentEdit_->Maximum());
        currentPercentEdit_->ShowField();
    });
    // Comes after the Build methods, because ShowRow uses the boxes and editors they create.
    ShowRow();
}

FieldNumberEdit* ManualPanel::Field(const char* name, data::Field field) {
    return HandField(c_, name, field, 76);
}

// Registers the box with its column so that ShowRow can set it later. The array has room for six,
// three from the voltage group and three from the current group; a further phase needs a larger
// array. The column's pointer is kept as it is, so it must stay valid as long as the panel, as a
// string literal does.
QCheckBox* ManualPanel::Phase(const char* name, const char* column, const QString& caption) {
    auto* box = named(new QCheckBox(caption), name);
    phases_[phaseCount_++] = {box, column};
    MarkPending(box, c_, QLatin1String(column));
    // `clicked` is not emitted by setChecked, so ShowRow can set the box without storing the row
    // again.
    connect(box, &QCheckBox::clicked, this, [this, column](bool on) {
        c_.Data().ADOHand().setValue(QLatin1String(column), int(on));
        c_.Hand().postManualFields();
    });
    return box;
}

// An editor without a value puts a null into the row, not 0, so a field that is being cleared
// stays distinct from a typed zero.
void ManualPanel::Typed(FieldNumberEdit* edit) {
    const std::optional<double> value = edit->Value();
    c_.Data().ADOHand().setValue(QLatin1String(edit->Rule().column),
                                 value ? QVariant(*value) : QVariant());
}

QWidget* ManualPanel::BuildVoltage() {
    QFormLayout* f = nullptr;
    QGroupBox* g = group("GBVoltage", QStringLiteral("Напряжение"), f);
    f->addRow(QStringLiteral("Uном, В"), Field("DBVoltage", data::Field::HandVoltage));
    f->addRow(QStringLiteral("U, %"), Field("DBperVoltage", data::Field::HandPerU));
    f->addRow(QStringLiteral("Фазы"), row({Phase("DBPhaseUA", "PPhaseUA", QStringLiteral("A")),
                                           Phase("DBPhaseUB", "PPhaseUB", QStringLiteral("B")),
                                           Phase("DBPhaseUC", "PPhaseUC", QStringLiteral("C"))}));
    return g;
}

QWidget* ManualPanel::BuildCurrent() {
    QFormLayout* f = nullptr;
    QGroupBox* g = group("GBCurrent", QStringLiteral("Ток"), f);
    currentEdit_ = Field("DBTok", data::Field::HandTok);
    currentPercentEdit_ = Field("DBPerTok", data::Field::HandPerI);
    // Set here as well, since the handler in the constructor runs just on later changes of the
    // window state.
    currentPercentEdit_->SetRange(c_.Window().DBPerTokMinimum, currentPercentEdit_->Maximum());
    // `textEdited` comes from the operator's typing and not from setText. The value enters the row
    // before the colour is asked for, and both editors are repainted whichever one was typed in.
    for (FieldNumberEdit* edit : {currentEdit_, currentPercentEdit_})
        connect(edit, &QLineEdit::textEdited, this, [this, edit] {
            Typed(edit);
            PaintCurrent();
        });
    f->addRow(QStringLiteral("Iном, А"), currentEdit_);
    f->addRow(QStringLiteral("I, %"), currentPercentEdit_);
    f->addRow(QStringLiteral("Фазы"), row({Phase("DBPhaseIA", "PPhaseIA", QStringLiteral("A")),
                                           Phase("DBPhaseIB", "PPhaseIB", QStringLiteral("B")),
                                           Phase("DBPhaseIC", "PPhaseIC", QStringLiteral("C"))}));
    return g;
}

QWidget* ManualPanel::BuildPowerFactor() {
    QFormLayout* f = nullptr;
    QGroupBox* g = group("GBKM", QStringLiteral("Коэффициент мощности"), f);
    powerFactorEdit_ = Field("DBkm", data::Field::HandKM);
    loadCharacterBox_ = named(new QComboBox, "DBLC");
    // The position in this list is the value stored in PLC: 0 for "*", 1 for "L", 2 for "C".
    // Reordering the items would change the meaning of stored rows.
    loadCharacterBox_->addItems({QStringLiteral("*"), QStringLiteral("L"), QStringLiteral("C")});
    loadCharacterBox_->setFixedWidth(76);
    MarkPending(loadCharacterBox_, c_, QStringLiteral("PLC"));
    angleEdit_ = Field("DBAngle", data::Field::HandAngle);
    execution::HandEditor& hand = c_.Hand();
    // Each side follows the other only while the operator works in it.
    connect(powerFactorEdit_, &QLineEdit::textEdited, this, [this, &hand] {
        Typed(powerFactorEdit_);
        hand.DBkmChange();
    });
    // `activated` reports a choice by the operator, even of the same item. The new PLC goes into
    // the row before DBkmChange, and the row is stored at once because no number editor is left
    // here.
    connect(loadCharacterBox_, &QComboBox::activated, this, [this, &hand](int lc) {
        c_.Data().ADOHand().setValue(QStringLiteral("PLC"), lc);
        hand.DBkmChange();
        hand.postManualFields();
    });
    connect(angleEdit_, &QLineEdit::textEdited, this, [this, &hand] {
        Typed(angleEdit_);
        hand.DBAngleChange();
    });
    f->addRow(QStringLiteral("cos φ"), powerFactorEdit_);
    f->addRow(QStringLiteral("Нагрузка"), loadCharacterBox_);
    f->addRow(QStringLiteral("φ, град"), angleEdit_);
    return g;
}

QWidget* ManualPanel::BuildFrequency() {
    QFormLayout* f = nullptr;
    QGroupBox* g = group("GBFreq", QStringLiteral("Частота"), f);
    frequencyEdit_ = Field("DBFreg", data::Field::HandFreq);
    externalSyncBox_ = named(new QCheckBox(QStringLiteral("Внеш. синхр.")), "DBFregOut");
    fictiveInputBox_ = named(new QCheckBox(QStringLiteral("Ввод фиктивного")), "DBFictive");
    execution::HandEditor& hand = c_.Hand();
    BindEnabled(frequencyEdit_, hand.DBFreg);
    BindEnabled(externalSyncBox_, c_.Window().DBFregOut);
    MarkPending(externalSyncBox_, c_, QStringLiteral("PFregIn"));
    // The click goes to HandEditor instead of straight into PFregIn, and the row is stored after
    // that call.
    connect(externalSyncBox_, &QCheckBox::clicked, this, [this, &hand](bool on) {
        hand.DBFregOutClick(on);
        hand.postManualFields();
    });
    session::Session& s = c_.Session();
    BindEnabled(fictiveInputBox_, s.DBFictive);
    // This box shows session state, not a column, so ShowRow leaves it out. It takes the present
    // state once and then follows checkedChanged; a click writes back to the session.
    fictiveInputBox_->setChecked(s.DBFictive.Checked());
    connect(&s.DBFictive, &session::ControlState::checkedChanged, fictiveInputBox_,
            &QCheckBox::setChecked);
    connect(fictiveInputBox_, &QCheckBox::clicked, this,
            [this](bool on) { c_.Session().DBFictive.SetChecked(on); });
    f->addRow(QStringLiteral("F, Гц"), frequencyEdit_);
    f->addRow(externalSyncBox_);
    f->addRow(fictiveInputBox_);
    return g;
}

void ManualPanel::PaintCurrent() {
    const session::Rgb c = c_.Hand().currentColour();
    for (QWidget* edit :
         {static_cast<QWidget*>(currentEdit_), static_cast<QWidget*>(currentPercentEdit_)})
        paint(edit, QColor(c.r, c.g, c.b));
}

// Shows the load character, the phases, the sync box and the current colours. The number editors'
// text is not touched here.
void ManualPanel::ShowRow() {
    const data::Dataset& hand = c_.Data().ADOHand();
    // Without a current row there is nothing to read, so the boxes keep what they last showed.
    if (hand.currentRow() < 0)
        return;
    {
        // Keeps the combo box from signalling a change of index that the operator did not make.
        // The clamp keeps the index within the three items: a PLC of 5 shows "C", and a null reads
        // as 0 and shows "*".
        const QSignalBlocker block(loadCharacterBox_);
        loadCharacterBox_->setCurrentIndex(
            std::clamp(hand.value(QStringLiteral("PLC")).toInt(), 0, 2));
    }
    // A null phase reads as 0 and clears the box; any other number than 0 checks it.
    for (int i = 0; i < phaseCount_; ++i)
        phases_[i].first->setChecked(hand.value(QLatin1String(phases_[i].second)).toInt() != 0);
    externalSyncBox_->setChecked(hand.value(QStringLiteral("PFregIn")).toInt() != 0);
    PaintCurrent();
}

} // namespace provixm::gui
