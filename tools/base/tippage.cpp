/*
 * Edits the catalogue of device types: a searchable list on the left picks a record, and the form
 * on the right shows it. tips_ holds the records last read and current_ the one in the form, with
 * PIndex 0 standing for a type not yet stored. Choosing a row leads through listRowChanged() to
 * showRecord(); saving goes back through readForm() to the store, after which refresh() reads
 * everything again. Adding and copying only fill the form, and nothing is written until save().
 * Saving and deleting ask the user's rights first when a user is set.
 */
#include "tippage.h"

#include "core/catalog/tipstore.h"
#include "core/data/fieldcatalog.h"
#include "core/data/fieldinput.h"
#include "core/data/tiptexts.h"
#include "core/session/operatorinterface.h"
#include "gui/binding/binding.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QSqlDatabase>
#include <QVBoxLayout>

namespace provixm::base {

using gui::named;

namespace {

const QString kErrorCaption = QStringLiteral("Ошибка");

// Ten significant digits without trailing zeros, with a point in every locale: 0.05 gives "0.05"
// and 5 gives "5".
QString number(double v) {
    return QLocale::c().toString(v, 'g', 10);
}

// A combo box of codes: each entry's text with its code as data.
QComboBox* codeCombo(const char* name, const QList<std::pair<int, QString>>& entries) {
    auto* box = named(new QComboBox, name);
    for (const auto& [code, text] : entries)
        box->addItem(text, code);
    return box;
}

// A code the box does not have gives findData -1, which clears the choice; code() then reads it
// back as 0.
void chooseCode(QComboBox* box, int code) {
    box->setCurrentIndex(box->findData(code));
}

int code(const QComboBox* box) {
    return box->currentIndex() < 0 ? 0 : box->currentData().toInt();
}

} // namespace

TipPage::TipPage(const QString& connection, session::OperatorInterface& ui, QWidget* parent)
    : QWidget(parent), connection_(connection), ui_(ui) {
    setObjectName(QStringLiteral("TipPage"));
    // The widgets must exist first, because refresh() fills the list and loads a record into the
    // form.
    buildForm();
    refresh();
}

void TipPage::buildForm() {
    search_ = named(new QLineEdit, "ESearch");
    search_->setPlaceholderText(QStringLiteral("Поиск по типу, идентификатору, изготовителю"));
    search_->setClearButtonEnabled(true);
    list_ = named(new QListWidget, "LBTip");
    auto* left = new QVBoxLayout;
    left->addWidget(search_);
    left->addWidget(list_);

    tip_ = named(new QLineEdit, "EPTip");
    tip_->setMaxLength(20);
    ident_ = named(new QLineEdit, "EPIdentificator");
    ident_->setMaxLength(20);
    maker_ = named(new QLineEdit, "EPMaker");
    maker_->setMaxLength(50);
    instrument_ =
        codeCombo("CBInstrument", {{1, data::InstrumentText(1)}, {2, data::InstrumentText(2)}});
    phase_ = codeCombo(
        "CBPhase",
        {{1, data::PanelPhaseText(1)}, {2, data::PanelPhaseText(2)}, {3, data::PanelPhaseText(3)}});
    energy_ = codeCombo("CBEnergy", {{1, data::EnergyText(1)}, {2, data::EnergyText(2)}});
    classT_ = named(new QLineEdit, "EPClassT");
    unom_ = named(new QLineEdit, "EPUnom");
    inom_ = named(new QLineEdit, "EPInom");
    imax_ = named(new QLineEdit, "EPImax");
    reductRate_ = named(new QLineEdit, "EPReductRate");
    // Left empty here: its entries depend on the energy, and energyChanged() fills them. Unlike
    // the other boxes it works by position and carries no codes.
    reductUnit_ = named(new QComboBox, "CBIdentReductRate");
    QList<std::pair<int, QString>> ranges;
    for (int d = 1; d <= 7; ++d)
        ranges.append({d, data::DiapasonText(d)});
    diapason_ = codeCombo("CBDiapason", ranges);

    auto* device = new QGroupBox(QStringLiteral("Прибор"));
    auto* deviceForm = new QFormLayout(device);
    deviceForm->addRow(QStringLiteral("Тип"), tip_);
    deviceForm->addRow(QStringLiteral("Идентификатор"), ident_);
    deviceForm->addRow(QStringLiteral("Изготовитель"), maker_);
    deviceForm->addRow(QStringLiteral("Вид прибора"), instrument_);
    deviceForm->addRow(QStringLiteral("Схема включения"), phase_);
    deviceForm->addRow(QStringLiteral("Энергия"), energy_);
    deviceForm->addRow(QStringLiteral("Класс точности"), classT_);

    auto* nominal = new QGroupBox(QStringLiteral("Номинальные значения"));
    auto* nominalForm = new QFormLayout(nominal);
    nominalForm->addRow(QStringLiteral("Unom, В"), unom_);
    nominalForm->addRow(QStringLiteral("Inom, А"), inom_);
    nominalForm->addRow(QStringLiteral("Imax, А"), imax_);

    // instrumentChanged() looks up this box and the converter's box by object name and uses the
    // result unchecked, so the names must stay the same in both places.
    auto* meter = named(new QGroupBox(QStringLiteral("Счетчик")), "GBMeter");
    auto* meterForm = new QFormLayout(meter);
    meterForm->addRow(QStringLiteral("Постоянная счетчика"), reductRate_);
    meterForm->addRow(QStringLiteral("Единица постоянной"), reductUnit_);
    auto* converter = named(new QGroupBox(QStringLiteral("Преобразователь")), "GBConverter");
    auto* converterForm = new QFormLayout(converter);
    converterForm->addRow(QStringLiteral("Диапазон выходного сигнала"), diapason_);

    auto* add = named(new QPushButton(QStringLiteral("Добавить")), "BAdd");
    auto* copy = named(new QPushButton(QStringLiteral("Копировать")), "BCopy");
    save_ = named(new QPushButton(QStringLiteral("Сохранить")), "BSave");
    auto* remove = named(new QPushButton(QStringLiteral("Удалить")), "BDelete");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(copy);
    buttons->addStretch();
    buttons->addWidget(save_);
    buttons->addWidget(remove);

    auto* right = new QVBoxLayout;
    right->addWidget(device);
    right->addWidget(nominal);
    right->addWidget(meter);
    right->addWidget(converter);
    right->addStretch();
    right->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 2);
    layout->addLayout(right, 3);

    // The signals are connected only after the boxes are filled and the layout is in place, so
    // building the form does not run the handlers on a half-made page.
    connect(search_, &QLineEdit::textChanged, this, &TipPage::fillList);
    connect(list_, &QListWidget::currentRowChanged, this, &TipPage::listRowChanged);
    connect(energy_, &QComboBox::currentIndexChanged, this, &TipPage::energyChanged);
    connect(instrument_, &QComboBox::currentIndexChanged, this, &TipPage::instrumentChanged);
    connect(add, &QPushButton::clicked, this, &TipPage::addNew);
    connect(copy, &QPushButton::clicked, this, &TipPage::copyCurrent);
    connect(save_, &QPushButton::clicked, this, &TipPage::save);
    connect(remove, &QPushButton::clicked, this, &TipPage::removeCurrent);
}

// If reading fails, the old list and form stay as they were after the message.
void TipPage::refresh() {
    QString error;
    const auto list = catalog::TipStore(QSqlDatabase::database(connection_)).list(&error);
    if (!list) {
        ui_.showError(error, kErrorCaption);
        return;
    }
    tips_ = *list;
    // The key is remembered so that the same type is loaded again, now with its stored values.
    // When no listed row has it, the first row is taken; when the list is empty, the form is left
    // alone.
    const int key = current_.PIndex;
    fillList();
    if (!choose(key) && list_->count() > 0)
        list_->setCurrentRow(0);
}

// Keeps the types whose name, identifier or maker contains the search text, ignoring case; an
// empty search keeps all of them.
void TipPage::fillList() {
    const QString filter = search_->text().trimmed();
    // Clearing and refilling would otherwise emit currentRowChanged and reload the form, losing
    // unsaved typing while the operator searches.
    const QSignalBlocker block(list_);
    list_->clear();
    for (const data::TipRecord& t : tips_) {
        if (!filter.isEmpty() && !t.PTip.contains(filter, Qt::CaseInsensitive) &&
            !t.PIdentificator.contains(filter, Qt::CaseInsensitive) &&
            !t.PMaker.contains(filter, Qt::CaseInsensitive))
            continue;
        auto* item = new QListWidgetItem(QStringLiteral("%1    %2").arg(t.PTip, t.PIdentificator));
        // With a filter the row number no longer matches the position in tips_, so each item
        // carries its record's key.
        item->setData(Qt::UserRole, t.PIndex);
        list_->addItem(item);
        // Marks the form's type again if it passed the filter; with signals blocked the form is
        // not reloaded.
        if (t.PIndex == current_.PIndex)
            list_->setCurrentItem(item);
    }
}

bool TipPage::choose(int key) {
    // Key 0 belongs to an unsaved type and is never matched.
    for (int i = 0; i < list_->count(); ++i)
        if (list_->item(i)->data(Qt::UserRole).toInt() == key && key != 0) {
            list_->setCurrentRow(i);
            // Called directly because fillList() may already have made this row current, in which
            // case setCurrentRow() emits nothing and the form would keep old values.
            listRowChanged(i);
            return true;
        }
    return false;
}

void TipPage::listRowChanged(int row) {
    // The row is -1 when the list has no current item.
    if (row < 0)
        return;
    const int key = list_->item(row)->data(Qt::UserRole).toInt();
    for (const data::TipRecord& t : tips_)
        if (t.PIndex == key)
            showRecord(t);
}

void TipPage::showRecord(const data::TipRecord& t) {
    // The whole record is kept, so readForm() can carry over the key and any members the form does
    // not show.
    current_ = t;
    tip_->setText(t.PTip);
    ident_->setText(t.PIdentificator);
    maker_->setText(t.PMaker);
    chooseCode(instrument_, t.PInstrument);
    chooseCode(phase_, t.PPhase);
    chooseCode(energy_, t.PEnergy);
    // Called directly since choosing the same energy again emits no signal. It must run before the
    // unit is set below, because it rebuilds the unit entries.
    energyChanged();
    classT_->setText(number(t.PClassT));
    unom_->setText(number(t.PUnom));
    inom_->setText(number(t.PInom));
    imax_->setText(number(t.PImax));
    reductRate_->setText(number(t.PReductRate));
    // The stored unit becomes a position in the box here; readForm() turns the position back
    // through MeterConstantUnitOrder.
    reductUnit_->setCurrentIndex(data::MeterConstantUnitIndex(t.PIdentReductRate));
    chooseCode(diapason_, t.PDiapason);
    // Also called directly, for the case where the instrument code did not change and no signal
    // came.
    instrumentChanged();
}

void TipPage::energyChanged() {
    // clear() drops the choice and addItems() may select the first entry, so the position is read
    // before and put back after. A position of -1 thus stays unchosen.
    const int unit = reductUnit_->currentIndex();
    reductUnit_->clear();
    // Every energy code except 2, including 0 for nothing chosen, gets the choices of energy 1.
    reductUnit_->addItems(data::MeterConstantUnitChoices(code(energy_) == 2 ? 2 : 1));
    reductUnit_->setCurrentIndex(unit);
}

void TipPage::instrumentChanged() {
    // A meter is described by its constant, a converter by its output range.
    const bool converter = code(instrument_) == 2;
    findChild<QGroupBox*>(QStringLiteral("GBMeter"))->setEnabled(!converter);
    findChild<QGroupBox*>(QStringLiteral("GBConverter"))->setEnabled(converter);
}

std::optional<data::TipRecord> TipPage::readForm() {
    // Starting from current_ keeps the key, which tells the store which record is meant.
    data::TipRecord t = current_;
    t.PTip = tip_->text();
    t.PIdentificator = ident_->text();
    t.PMaker = maker_->text();
    t.PInstrument = code(instrument_);
    t.PPhase = code(phase_);
    t.PEnergy = code(energy_);
    using data::Field;
    // Pairs each number field with its parsing rule and its place in t. The last column says
    // whether an unreadable entry stops the reading; the meter constant is not required when the
    // instrument code is 2.
    const struct {
        QLineEdit* edit;
        Field field;
        double* target;
        bool used;
    } numbers[] = {{classT_, Field::TipClass, &t.PClassT, true},
                   {unom_, Field::TipUnom, &t.PUnom, true},
                   {inom_, Field::TipInom, &t.PInom, true},
                   {imax_, Field::TipImax, &t.PImax, true},
                   {reductRate_, Field::TipReductRate, &t.PReductRate, t.PInstrument != 2}};
    for (const auto& n : numbers) {
        const data::FieldInput in =
            data::FieldInput::Parse(data::FieldCatalog::Rule(n.field), n.edit->text());
        // The first required field that cannot be read ends the reading with a message and the
        // focus. An unreadable constant of a converter is stored as 0 instead, and so is an
        // accepted entry without a value.
        if (!in.Ok() && n.used) {
            ui_.showError(in.error, kErrorCaption);
            n.edit->setFocus();
            return std::nullopt;
        }
        *n.target = in.Ok() ? in.value.value_or(0) : 0;
    }
    // The same order array serves both energies, so a position must mean the same unit code in
    // either list of choices.
    const int unit = reductUnit_->currentIndex();
    // A meter without a chosen unit is refused by the check; a converter has no constant.
    t.PIdentReductRate =
        unit >= 0 ? data::MeterConstantUnitOrder[std::size_t(unit)] : (t.PInstrument == 2 ? 0 : -1);
    // The output range belongs to converters; a meter gets 0 whatever the disabled box still
    // shows.
    t.PDiapason = t.PInstrument == 2 ? code(diapason_) : 0;
    return t;
}

bool TipPage::save() {
    // Rights are asked before the form is read; without a user the check is skipped.
    if (user_ && !user_->permit(data::Action::EditMeterTypes, ui_))
        return false;
    const std::optional<data::TipRecord> t = readForm();
    if (!t)
        return false;
    QString error;
    catalog::TipStore store(QSqlDatabase::database(connection_));
    // Set before the write so that the store has the name to record the change under.
    store.setActor(actor());
    const int key = store.save(*t, &error);
    // The store returns the record's key, and 0 means the save was refused.
    if (key == 0) {
        ui_.showError(error, kErrorCaption);
        return false;
    }
    // Must precede refresh(), which looks for this key. A new type goes from 0 to, say, 57, and
    // refresh() then selects row 57's item by key and reloads the form from the stored record.
    current_.PIndex = key;
    refresh();
    // Emitted after refresh(), so a listener already finds the new list and key in the page.
    emit typesChanged();
    emit saved(QStringLiteral("Тип прибора «%1» сохранен").arg(t->PTip));
    return true;
}

void TipPage::addNew() {
    // These starting values appear in the form only; leaving for another row discards them.
    data::TipRecord t;
    t.PInstrument = 1;
    t.PPhase = 3;
    t.PEnergy = 1;
    t.PClassT = 1;
    t.PIdentReductRate = 1;
    list_->clearSelection();
    showRecord(t);
    tip_->setFocus();
}

void TipPage::copyCurrent() {
    // Copies what the form shows now, unsaved edits included, so an unreadable number stops the
    // copy too.
    std::optional<data::TipRecord> t = readForm();
    if (!t)
        return;
    // Without the reset the copy would keep the source's key and saving would address the original
    // record.
    t->PIndex = 0;
    // The suffix takes 6 characters and the field holds 20, so identifiers of up to 14 characters
    // keep it whole. One of 16 makes 22 and loses the last two letters of the suffix; one of 20
    // comes out unchanged.
    t->PIdentificator = (t->PIdentificator + QStringLiteral(" копия")).left(20);
    list_->clearSelection();
    showRecord(*t);
    ident_->setFocus();
}

bool TipPage::removeCurrent() {
    if (user_ && !user_->permit(data::Action::EditMeterTypes, ui_))
        return false;
    // A type never stored has nothing to delete.
    if (current_.PIndex == 0)
        return false;
    catalog::TipStore store(QSqlDatabase::database(connection_));
    store.setActor(actor());
    QString error;
    // The number of archived tests that refer to the type only extends the question; it does not
    // forbid the deletion.
    const int archived = store.archiveReferences(current_.PIndex, &error);
    QString question = QStringLiteral("Удалить тип \"%1\"?").arg(current_.PTip);
    if (archived > 0)
        question += QStringLiteral("\nНа него ссылаются испытания архива: %1. Они останутся в "
                                   "архиве с копией данных типа.")
                        .arg(archived);
    if (!ui_.askYesNo(question, QStringLiteral("Подтверждение"), session::MessageIcon::Question))
        return false;
    if (!store.remove(current_.PIndex, &error)) {
        ui_.showError(error, kErrorCaption);
        return false;
    }
    // Forgets the deleted record before refresh(), which then has no key to return to and loads
    // the first listed type, if there is one.
    current_ = {};
    refresh();
    emit typesChanged();
    return true;
}

} // namespace provixm::base
