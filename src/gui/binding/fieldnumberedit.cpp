#include "binding/fieldnumberedit.h"

#include "data/dataset.h"

#include <QDoubleValidator>
#include <QLocale>
#include <algorithm>
#include <cmath>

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

FieldNumberEdit::FieldNumberEdit(data::Dataset& dataset, const QString& column, double minimum,
                                 double maximum, int decimals, QWidget* parent)
    : QLineEdit(parent), dataset_(dataset), column_(column), minimum_(minimum), maximum_(maximum),
      decimals_(decimals) {
    // Up to the range's ends; a range above 0 is typed from 0, so that "5" may become 50.
    auto* validator = new RangeValidator(std::min(0.0, minimum), maximum, decimals, this);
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
    minimum_ = minimum;
    maximum_ = maximum;
    validator_->setRange(std::min(0.0, minimum), maximum, decimals_);
}

QString FieldNumberEdit::Format(double value) const {
    return QLocale::c().toString(value, 'f', decimals_);
}

std::optional<double> FieldNumberEdit::Value() const {
    bool ok = false;
    const double value = QLocale::c().toDouble(text().trimmed(), &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

void FieldNumberEdit::ShowField() {
    const QVariant value = dataset_.currentRow() >= 0 ? dataset_.value(column_) : QVariant();
    const QString shown = value.isNull() ? QString() : Format(value.toDouble());
    if (text() != shown)
        setText(shown);
}

void FieldNumberEdit::Commit() {
    if (dataset_.currentRow() < 0)
        return;
    const QVariant stored = dataset_.value(column_);
    QVariant typed;
    if (const std::optional<double> value = Value()) {
        const double scale = std::pow(10.0, decimals_);
        typed = std::clamp(std::round(*value * scale) / scale, minimum_, maximum_);
    }
    const bool same = typed.isNull() ? stored.isNull()
                                     : !stored.isNull() && stored.toDouble() == typed.toDouble();
    if (!same)
        dataset_.setValue(column_, typed);
    ShowField();
}

void FieldNumberEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    Commit();
    emit left();
}

} // namespace provixm::gui
