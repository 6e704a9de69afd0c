/*
 * Applies one field's rule to a number: Settle rounds and clamps it, Check words the refusal, and
 * Contains decides for both checks whether it fits.
 */
#include "core/data/fieldrule.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

namespace provixm::data {

namespace {

QString number(double v) {
    return QLocale::c().toString(v, 'g', 15);
}

} // namespace

// `low` must not exceed `high`, as Settle hands both to std::clamp.
FieldRule FieldRule::Within(double low, double high) const {
    FieldRule r = *this;
    r.minimum = low;
    r.maximum = high;
    return r;
}

bool FieldRule::Contains(double value) const {
    if (!std::isfinite(value) || value > maximum)
        return false;
    return aboveMinimum ? value > minimum : value >= minimum;
}

double FieldRule::Settle(double value) const {
    const double scale = std::pow(10.0, decimals);
    const double rounded = std::round(value * scale) / scale;
    // With an excluded minimum the nearer end may itself be forbidden, so such a value is left for
    // Check to refuse. Clamping follows rounding: with one decimal and a minimum of 0.0001, 0.01
    // rounds to 0 and ends as 0.0001.
    if (outside != OutsideRange::Clamp || aboveMinimum)
        return rounded;
    return std::clamp(rounded, minimum, maximum);
}

QString FieldRule::Check(double value) const {
    if (Contains(value))
        return QString();
    return QStringLiteral("Поле \"%1\": значение %2 вне пределов %3 … %4")
        .arg(Caption(), number(value), number(minimum), number(maximum));
}

// A frequency stored as 0 passes here although its range starts at 46.
QString FieldRule::CheckStored(double value) const {
    if (empty == EmptyText::Zero && value == 0)
        return QString();
    return Check(value);
}

QString FieldRule::Format(double value) const {
    return QLocale::c().toString(value, 'f', decimals);
}

} // namespace provixm::data
