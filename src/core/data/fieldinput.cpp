/*
 * Turns typed text into a number that fits a field's rule and stores it in a dataset. Set calls
 * Parse, which reads the text through Number and leaves rounding, clamping and the range check to
 * the rule.
 */
#include "core/data/fieldinput.h"

#include "core/data/dataset.h"

#include <QLocale>
#include <cmath>

namespace provixm::data {

FieldInput FieldInput::Parse(const FieldRule& rule, const QString& input) {
    const QString text = input.trimmed();
    FieldInput r;
    if (text.isEmpty()) {
        // EmptyText::Null matches neither branch: the result has no value and no error, which Set
        // stores as null.
        if (rule.empty == EmptyText::Zero)
            r.value = 0;
        else if (rule.empty == EmptyText::Refused)
            r.error = QStringLiteral("Поле \"%1\" не заполнено").arg(rule.Caption());
        return r;
    }
    if (text.contains(QLatin1Char(','))) {
        r.error = QStringLiteral("Поле \"%1\": десятичный разделитель - точка (\"%2\")")
                      .arg(rule.Caption(), text);
        return r;
    }
    const std::optional<double> v = Number(text);
    if (!v) {
        r.error = QStringLiteral("Поле \"%1\": введите число").arg(rule.Caption());
        return r;
    }
    // Rounding comes before the check: for a field of 0 to 120 without decimals that refuses,
    // "120.4" becomes 120 and passes, while "121" is refused.
    const double settled = rule.Settle(*v);
    if (const QString why = rule.Check(settled); !why.isEmpty()) {
        r.error = why;
        return r;
    }
    r.value = settled;
    return r;
}

std::optional<double> FieldInput::Number(const QString& text) {
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double v = c.toDouble(text.trimmed(), &ok);
    // QLocale also reads "inf" and "nan" as numbers, hence the finite test.
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

QString FieldInput::Set(Dataset& dataset, const FieldRule& rule, const QString& text) {
    const FieldInput in = Parse(rule, text);
    if (!in.Ok())
        return in.error;
    if (dataset.currentRow() < 0)
        return QStringLiteral("Поле \"%1\": нет строки для записи").arg(rule.Caption());
    const QString column = QLatin1String(rule.column);
    const QVariant stored = dataset.value(column);
    const QVariant typed = in.value ? QVariant(*in.value) : QVariant();
    // An unchanged value is not written, which spares the row the edit state. Null and 0 count as
    // different, so a typed 0 replaces a null.
    const bool same = typed.isNull() ? stored.isNull()
                                     : !stored.isNull() && stored.toDouble() == typed.toDouble();
    if (!same && !dataset.setValue(column, typed))
        return dataset.lastError();
    return QString();
}

} // namespace provixm::data
