#include "gui/binding/fieldnumberedit.h"

#include "core/data/dataset.h"
#include "core/data/fieldinput.h"

#include <QDoubleValidator>
#include <QLocale>
#include <algorithm>

namespace provixm::gui {

namespace {

// Digits, "." and a leading "-" where the range has negative numbers. A number beyond the
// range's far end is refused: typing more digits only takes it further away.
class RangeValidator : public QDoubleValidator {
public:
    using QDoubleValidator::QDoubleValidator;

    State validate(QString& input, int& pos) const override {
        if (bottom() >= 0 && input.startsWith(QLatin1Char('-')))
            return Invalid;
        const State state = QDoubleValidator::validate(input, pos);
        if (state == Invalid)
            return Invalid;
        bool ok = false;
        const double value = locale().toDouble(input, &ok);
        if (ok && ((value >= 0 && value > top()) || (value < 0 && value < bottom())))
            return Invalid;
        return state;
    }
};

} // namespace

FieldNumberEdit::FieldNumberEdit(data::Dataset& dataset, const data::FieldRule& rule,
                                 QWidget* parent)
    : QLineEdit(parent), dataset_(dataset), rule_(rule) {
    // Up to the range's ends; a range above 0 is typed from 0, so that "5" may become 50.
    auto* validator =
        new RangeValidator(std::min(0.0, rule.minimum), rule.maximum, rule.decimals, this);
    // "," is the C locale's group separator: refused, so that a comma is never typed.
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    validator->setLocale(c);
    validator->setNotation(QDoubleValidator::StandardNotation);
    setValidator(validator);
    validator_ = validator;
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    connect(this, &QLineEdit::returnPressed, this, &FieldNumberEdit::Commit);
    connect(&dataset_, &data::Dataset::currentRowChanged, this, &FieldNumberEdit::ShowField);
    connect(&dataset_, &data::Dataset::posted, this, &FieldNumberEdit::ShowField);
    connect(&dataset_, &QAbstractItemModel::modelReset, this, &FieldNumberEdit::ShowField);
    connect(&dataset_, &QAbstractItemModel::dataChanged, this, [this] {
        if (!hasFocus())
            ShowField();
    });
    ShowField();
}

void FieldNumberEdit::SetRange(double minimum, double maximum) {
    rule_ = rule_.Within(minimum, maximum);
    validator_->setRange(std::min(0.0, minimum), maximum, rule_.decimals);
}

QString FieldNumberEdit::Format(double value) const {
    return rule_.Format(value);
}

std::optional<double> FieldNumberEdit::Value() const {
    bool ok = false;
    const double value = QLocale::c().toDouble(text().trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

void FieldNumberEdit::ShowField() {
    const QVariant value =
        dataset_.currentRow() >= 0 ? dataset_.value(QLatin1String(rule_.column)) : QVariant();
    const QString shown = value.isNull() ? QString() : Format(value.toDouble());
    if (text() != shown)
        setText(shown);
}

void FieldNumberEdit::Commit() {
    // The validator lets through only what the rule takes; a refusal leaves the stored value.
    if (dataset_.currentRow() >= 0)
        data::FieldInput::Set(dataset_, rule_, text());
    ShowField();
}

void FieldNumberEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    Commit();
    emit left();
}

} // namespace provixm::gui
