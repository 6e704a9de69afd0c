#pragma once

#include <QString>

namespace provixm::data {

// What an empty text stores in a field.
enum class EmptyText {
    Null, // nothing: the field stays unset
    Zero, // 0, which stands for "not set" where 0 is outside the typed range
    Refused,
};

// What a typed number beyond the field's range becomes.
enum class OutsideRange {
    Clamp,  // brought to the nearer end (the editors of the windows)
    Refuse, // refused with a message (files, options, forms that are saved at once)
};

// The rule of one number an operator, a file or an option can set: where it is stored, how it
// is named, its range, its decimals and what an empty text means. Every editor and every check
// of the same value reads the same rule.
struct FieldRule {
    const char* table = "";
    const char* column = "";
    const char* caption = "";
    double minimum = 0;
    double maximum = 0;
    int decimals = 0;
    EmptyText empty = EmptyText::Null;
    OutsideRange outside = OutsideRange::Refuse;
    // The minimum itself is not allowed (a class or a constant must be above 0).
    bool aboveMinimum = false;

    QString Caption() const { return QString::fromUtf8(caption); }
    // The same rule with a range that follows another choice (the regime, the telemetry output).
    FieldRule Within(double low, double high) const;
    // Finite and within the range.
    bool Contains(double value) const;
    // Rounded to the field's decimals; brought into the range when the rule clamps.
    double Settle(double value) const;
    // "Поле "<caption>": значение <v> вне пределов <low> … <high>", empty when it fits.
    QString Check(double value) const;
    // A value read from a store where an empty field was kept as 0: 0 passes when empty means 0.
    QString CheckStored(double value) const;
    // The value with the field's decimals and "." as the decimal point.
    QString Format(double value) const;
};

} // namespace provixm::data
