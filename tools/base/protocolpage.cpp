/*
 * Shows and saves two single-row tables, the protocol data and the manual and warm-up parameters,
 * each with its own button. refresh fills both forms from the store. saveProtocol builds its row
 * wholly from the widgets, while saveHand goes through readHand, which starts from hand_, the row
 * last loaded or saved, and stops at the first refused field. Both saves test the user's right
 * first and emit saved only after the store has accepted the row.
 */
#include "protocolpage.h"

#include "core/catalog/headerstore.h"
#include "core/data/audittrail.h"
#include "core/data/fieldcatalog.h"
#include "core/data/fieldinput.h"
#include "core/session/operatorinterface.h"
#include "gui/binding/binding.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QVBoxLayout>

namespace provixm::base {

using gui::named;

namespace {

const QString kErrorCaption = QStringLiteral("Ошибка");

QLineEdit* textEdit(const char* name) {
    auto* e = named(new QLineEdit, name);
    e->setMaxLength(50);
    return e;
}

} // namespace

ProtocolPage::ProtocolPage(const QString& connection, session::OperatorInterface& ui,
                           QWidget* parent)
    : QWidget(parent), connection_(connection), ui_(ui) {
    setObjectName(QStringLiteral("ProtocolPage"));

    auto* protocol = new QGroupBox(QStringLiteral("Данные для протокола"));
    auto* pf = new QFormLayout(protocol);
    numProtocol_ = named(new QSpinBox, "DBNumProtocol");
    // The spin box holds typed and loaded numbers to the catalog's range, so saveProtocol needs no
    // range check of its own.
    const data::FieldRule& number = data::FieldCatalog::Rule(data::Field::ProtocolNumber);
    numProtocol_->setRange(int(number.minimum), int(number.maximum));
    autoInc_ =
        named(new QCheckBox(QStringLiteral("Увеличивать номер после просмотра")), "DBAutoInc");
    poveritel_ = textEdit("DBPrPoveritel");
    proizvel_ = textEdit("DBPovProizvel");
    ustanovki_ = textEdit("DBNumUstanovki");
    svid_ = textEdit("DBSvidOPoverke");
    svidFrom_ = textEdit("DBSvidFrom");
    svidTo_ = textEdit("DBSvidTo");
    pf->addRow(QStringLiteral("Номер протокола"), numProtocol_);
    pf->addRow(QString(), autoInc_);
    pf->addRow(QStringLiteral("Поверитель"), poveritel_);
    pf->addRow(QStringLiteral("Поверку произвел"), proizvel_);
    pf->addRow(QStringLiteral("Номер установки"), ustanovki_);
    pf->addRow(QStringLiteral("Свидетельство о поверке"), svid_);
    pf->addRow(QStringLiteral("Действительно с"), svidFrom_);
    pf->addRow(QStringLiteral("Действительно по"), svidTo_);
    auto* saveProtocolButton =
        named(new QPushButton(QStringLiteral("Сохранить данные протокола")), "BSaveProtocol");
    pf->addRow(QString(), saveProtocolButton);

    auto* hand = new QGroupBox(QStringLiteral("Ручной режим и прогрев"));
    auto* hf = new QFormLayout(hand);
    using data::Field;
    // Each entry ties a widget's name to the rule that limits it and the HandRow member it fills,
    // in the order of the form's rows. A further double parameter needs only a line here, because
    // refresh and readHand loop over numbers_.
    const struct {
        const char* name;
        Field field;
        double data::HandRow::*member;
    } numberFields[] = {
        {"DBVoltage", Field::HandVoltage, &data::HandRow::PVoltage},
        {"DBTok", Field::HandTok, &data::HandRow::PTok},
        {"DBPerU", Field::HandPerU, &data::HandRow::PPerU},
        {"DBPerI", Field::HandPerI, &data::HandRow::PPerI},
        {"DBKM", Field::HandKM, &data::HandRow::PKM},
        {"DBFreq", Field::HandFreq, &data::HandRow::PFreq},
        {"DBDop", Field::HandDop, &data::HandRow::PDop},
        {"DBDopMin", Field::HandDopMin, &data::HandRow::PDopMin},
        {"DBkEnergy", Field::HandEnergy, &data::HandRow::PkEnergy},
        {"DBPerUProg", Field::WarmupPerU, &data::HandRow::PPerUProgon},
        {"DBPerIProg", Field::WarmupPerI, &data::HandRow::PPerIProgon},
    };
    for (const auto& f : numberFields) {
        auto* e = named(new QLineEdit, f.name);
        numbers_.push_back({f.field, f.member, e});
        hf->addRow(data::FieldCatalog::Rule(f.field).Caption(), e);
        // The time is written as an int, so it cannot join the table of double members; this test
        // places its row right below the energy one.
        if (f.member == &data::HandRow::PkEnergy) {
            timeS_ = named(new QLineEdit, "DBTimeS");
            hf->addRow(data::FieldCatalog::Rule(Field::HandTimeS).Caption(), timeS_);
        }
    }
    timeSProgon_ = named(new QLineEdit, "DBTimeSProg");
    progon_ = named(new QCheckBox(QStringLiteral("Прогрев перед поверкой")), "DBProgon");
    hf->addRow(data::FieldCatalog::Rule(Field::WarmupSeconds).Caption(), timeSProgon_);
    hf->addRow(QString(), progon_);
    auto* saveHandButton =
        named(new QPushButton(QStringLiteral("Сохранить параметры")), "BSaveHand");
    hf->addRow(QString(), saveHandButton);

    auto* layout = new QHBoxLayout(this);
    auto* left = new QVBoxLayout;
    left->addWidget(protocol);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->addWidget(hand);
    right->addStretch();
    layout->addLayout(left, 1);
    layout->addLayout(right, 1);

    connect(saveProtocolButton, &QPushButton::clicked, this, &ProtocolPage::saveProtocol);
    connect(saveHandButton, &QPushButton::clicked, this, &ProtocolPage::saveHand);
    refresh();
}

// A failed read is reported, but the form is still filled, with default values; a read that gives
// no row and no error does the same silently. Edits not yet saved are overwritten.
void ProtocolPage::refresh() {
    catalog::HeaderStore store(QSqlDatabase::database(connection_));
    QString error;
    const data::ProtocolRow p = store.protocol(&error).value_or(data::ProtocolRow{});
    if (!error.isEmpty())
        ui_.showError(error, kErrorCaption);
    autoInc_->setChecked(p.AutoInc);
    numProtocol_->setValue(p.NumProtocol);
    poveritel_->setText(p.PrPoveritel);
    proizvel_->setText(p.PovProizvel);
    ustanovki_->setText(p.NumUstanovki);
    svid_->setText(p.SvidOPoverke);
    svidFrom_->setText(p.SvidFrom);
    svidTo_->setText(p.SvidTo);

    // Cleared so that an error from the first read is not shown a second time for the next one.
    error.clear();
    hand_ = store.hand(&error).value_or(data::HandRow::Defaults());
    if (!error.isEmpty())
        ui_.showError(error, kErrorCaption);
    // The C locale gives a decimal point whatever the system's settings, and ten significant
    // digits hide binary noise: 0.1 + 0.2 shows as 0.3.
    for (const NumberField& f : numbers_)
        f.edit->setText(QLocale::c().toString(hand_.*(f.member), 'g', 10));
    timeS_->setText(QString::number(hand_.PTimeS));
    timeSProgon_->setText(QString::number(hand_.PTimeSProgon));
    progon_->setChecked(hand_.PProgon);
}

bool ProtocolPage::saveProtocol() {
    if (user_ && !user_->permit(data::Action::EditProtocolData, ui_))
        return false;
    data::ProtocolRow p;
    p.AutoInc = autoInc_->isChecked();
    p.NumProtocol = numProtocol_->value();
    p.PrPoveritel = poveritel_->text();
    p.PovProizvel = proizvel_->text();
    p.NumUstanovki = ustanovki_->text();
    p.SvidOPoverke = svid_->text();
    p.SvidFrom = svidFrom_->text();
    p.SvidTo = svidTo_->text();
    QString error;
    catalog::HeaderStore store(QSqlDatabase::database(connection_));
    // With no user set, the change is recorded under the audit trail's NoAccount name.
    store.setActor(user_ ? user_->actorName() : data::AuditTrail::NoAccount);
    if (!store.saveProtocol(p, &error)) {
        ui_.showError(error, kErrorCaption);
        return false;
    }
    emit saved(QStringLiteral("Данные для протокола сохранены"));
    return true;
}

// Gives the form as a row, or nothing as soon as one field is refused. Starting from hand_ means
// that a member with no field here keeps its loaded value.
std::optional<data::HandRow> ProtocolPage::readHand() {
    data::HandRow h = hand_;
    // The form is saved at once, so a number beyond its field's range is refused, not moved.
    const auto read = [this](data::Field field, QLineEdit* edit) -> std::optional<double> {
        // A copy, so refusing numbers out of range applies to this parse alone and the catalog's
        // rule stays as it is.
        data::FieldRule rule = data::FieldCatalog::Rule(field);
        rule.outside = data::OutsideRange::Refuse;
        const data::FieldInput in = data::FieldInput::Parse(rule, edit->text());
        if (!in.Ok()) {
            ui_.showError(in.error, kErrorCaption);
            // Takes the operator to the refused field; the fields after it are not read until the
            // next save.
            edit->setFocus();
            return std::nullopt;
        }
        // Input accepted without a value counts as 0.
        return in.value.value_or(0);
    };
    for (const NumberField& f : numbers_) {
        const std::optional<double> v = read(f.field, f.edit);
        if (!v)
            return std::nullopt;
        h.*(f.member) = *v;
    }
    // The pointers lead into h, so writing through them fills the row directly. The value is read
    // as a double like the others, and int() cuts a fraction: 12.7 would become 12.
    for (const auto& [edit, member, field] :
         {std::tuple{timeS_, &h.PTimeS, data::Field::HandTimeS},
          std::tuple{timeSProgon_, &h.PTimeSProgon, data::Field::WarmupSeconds}}) {
        const std::optional<double> v = read(field, edit);
        if (!v)
            return std::nullopt;
        *member = int(*v);
    }
    h.PProgon = progon_->isChecked();
    return h;
}

bool ProtocolPage::saveHand() {
    if (user_ && !user_->permit(data::Action::EditProtocolData, ui_))
        return false;
    const std::optional<data::HandRow> h = readHand();
    // readHand has already shown the reason, so no second message is needed.
    if (!h)
        return false;
    QString error;
    catalog::HeaderStore store(QSqlDatabase::database(connection_));
    store.setActor(user_ ? user_->actorName() : data::AuditTrail::NoAccount);
    if (!store.saveHand(*h, &error)) {
        ui_.showError(error, kErrorCaption);
        return false;
    }
    // Only a row that the store has accepted becomes the base for the next readHand; after a
    // failed save the old one stays.
    hand_ = *h;
    emit saved(QStringLiteral("Параметры ручного режима сохранены"));
    return true;
}

} // namespace provixm::base
