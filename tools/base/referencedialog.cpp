/*
 * Shows one reference standard as a form and hands the edited values to a save callback. The
 * constructor fills the fields from the given record; the save button reaches accept(), which has
 * read() turn the text back into a record and passes it on only if the class and the dates could
 * be read. The callback answers with an empty text for success, and just then the dialog closes.
 * Any other answer is shown to the operator and the fields keep what was typed.
 */
#include "referencedialog.h"

#include "core/session/operatorinterface.h"
#include "gui/binding/binding.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <cmath>

namespace provixm::base {

using data::ReferenceStandard;
using data::ReferenceStandards;
using gui::named;

namespace {

const QString kDateFormat = QStringLiteral("dd.MM.yyyy");
const QString kErrorCaption = QStringLiteral("Ошибка");

QLineEdit* edit(const char* name, const QString& text, int maxLength = 100) {
    auto* e = named(new QLineEdit(text), name);
    e->setMaxLength(maxLength);
    return e;
}

// An invalid date becomes an empty field, which read() in turn accepts as a date not given.
QString dateText(const QDate& date) {
    return date.isValid() ? date.toString(kDateFormat) : QString();
}

} // namespace

ReferenceDialog::ReferenceDialog(const ReferenceStandard& shown, Save save,
                                 session::OperatorInterface& ui, QWidget* parent)
    : QDialog(parent), save_(std::move(save)), ui_(ui) {
    setObjectName(QStringLiteral("TFReference"));
    setWindowTitle(shown.Serial.isEmpty() ? QStringLiteral("Новый эталон")
                                          : QStringLiteral("Эталон № %1").arg(shown.Serial));
    name_ = edit("EditRefName", shown.Name);
    kind_ = named(new QComboBox, "CBRefKind");
    for (const QString& kind : ReferenceStandards::Kinds())
        kind_->addItem(ReferenceStandards::KindText(kind), kind);
    // A kind missing from the list gives indexOf -1, which max lifts to 0, so the first entry is
    // selected instead of none.
    kind_->setCurrentIndex(std::max(0, int(ReferenceStandards::Kinds().indexOf(shown.Kind))));
    type_ = edit("EditRefType", shown.Type);
    serial_ = edit("EditRefSerial", shown.Serial, 50);
    // The C locale writes a decimal point whatever the system locale, matching the parsing in
    // read(). A class of zero or below is shown as an empty field.
    class_ =
        edit("EditRefClass",
             shown.AccuracyClass > 0 ? QLocale::c().toString(shown.AccuracyClass) : QString(), 12);
    class_->setPlaceholderText(QStringLiteral("например 0.05"));
    certificate_ = edit("EditRefCertificate", shown.Certificate);
    calibrated_ = edit("EditRefCalibrated", dateText(shown.CalibratedOn), 10);
    validUntil_ = edit("EditRefValidUntil", dateText(shown.ValidUntil), 10);
    for (QLineEdit* date : {calibrated_, validUntil_})
        date->setPlaceholderText(QStringLiteral("ДД.ММ.ГГГГ"));
    lab_ = edit("EditRefLab", shown.Lab);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Наименование"), name_);
    form->addRow(QStringLiteral("Вид"), kind_);
    form->addRow(QStringLiteral("Тип"), type_);
    form->addRow(QStringLiteral("Заводской номер"), serial_);
    form->addRow(QStringLiteral("Класс точности (МДП, %)"), class_);
    form->addRow(QStringLiteral("Свидетельство о поверке №"), certificate_);
    form->addRow(QStringLiteral("Дата поверки"), calibrated_);
    form->addRow(QStringLiteral("Действительно до"), validUntil_);
    form->addRow(QStringLiteral("Поверяющая лаборатория"), lab_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Save)->setText(QStringLiteral("Сохранить"));
    buttons->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("BRefSave"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Отмена"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BRefCancel"));
    // QDialog::accept is virtual, so this connection runs the override below and not the base
    // version, which would close without saving.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    setMinimumWidth(460);
}

// Starts from a fresh record, so members without a field here, such as Retired, hold their
// defaults and not the shown values. The first unreadable field gets the message and the focus,
// and nothing is returned.
std::optional<ReferenceStandard> ReferenceDialog::read() {
    ReferenceStandard s;
    s.Name = name_->text().trimmed();
    s.Kind = kind_->currentData().toString();
    s.Type = type_->text().trimmed();
    s.Serial = serial_->text().trimmed();
    s.Certificate = certificate_->text().trimmed();
    s.Lab = lab_->text().trimmed();
    // Empty fields are named by the store's own check; what cannot be read is named here.
    const QString classText = class_->text().trimmed();
    // An empty class counts as readable and leaves AccuracyClass at its default for the store's
    // check.
    bool number = classText.isEmpty();
    if (!classText.isEmpty())
        s.AccuracyClass = QLocale::c().toDouble(classText, &number);
    // "abc" fails the conversion; "0" converts but is not above zero. Writing the test as !(x > 0)
    // also refuses NaN, which x <= 0 would let through.
    if (!number || (!classText.isEmpty() && !(s.AccuracyClass > 0))) {
        ui_.showError(QStringLiteral("Класс точности \"%1\" — положительное число с точкой, "
                                     "например 0.05")
                          .arg(classText),
                      kErrorCaption);
        class_->setFocus();
        return std::nullopt;
    }
    for (auto [edit, date] :
         {std::pair{calibrated_, &s.CalibratedOn}, {validUntil_, &s.ValidUntil}}) {
        *date = ReferenceStandards::ParseDate(edit->text());
        // Only a field with text in it can fail here; an empty one passes on as an invalid date.
        if (!edit->text().trimmed().isEmpty() && !date->isValid()) {
            ui_.showError(QStringLiteral("Дата \"%1\" не распознана: введите ДД.ММ.ГГГГ")
                              .arg(edit->text().trimmed()),
                          kErrorCaption);
            edit->setFocus();
            return std::nullopt;
        }
    }
    return s;
}

void ReferenceDialog::accept() {
    const std::optional<ReferenceStandard> s = read();
    if (!s)
        return;
    // The callback does the writing before the dialog closes, so a refusal can still be corrected
    // in the same fields.
    if (const QString refused = save_(*s); !refused.isEmpty()) {
        QString text = refused;
        // Indexing the first character is allowed because the branch is entered only for a
        // non-empty text.
        text[0] = text[0].toUpper();
        ui_.showError(text, kErrorCaption);
        return;
    }
    QDialog::accept();
}

} // namespace provixm::base
