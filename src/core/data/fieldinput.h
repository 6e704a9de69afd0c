#pragma once

#include "core/data/fieldrule.h"

#include <QString>
#include <optional>

namespace provixm::data {

class Dataset;

// A text typed for a field, read by the field's rule.
struct FieldInput {
    // The number to store; none for an empty text whose rule keeps the field unset.
    std::optional<double> value;
    // Why the text was refused; empty when it was taken.
    QString error;

    bool Ok() const { return error.isEmpty(); }

    // Reads a text with "." as the only decimal point (as the stand's own numbers are written):
    // an empty text follows the rule's empty rule, a number is rounded to the rule's decimals and
    // clamped or refused at the ends of its range as the rule says.
    static FieldInput Parse(const FieldRule& rule, const QString& text);
    // A finite number written with "." as the only decimal point and no group separators
    // ("1,000" is not a thousand); none otherwise. Every program reads typed numbers so.
    static std::optional<double> Number(const QString& text);
    // Parses the text and writes the result into the rule's column of the dataset's current
    // row; the error when it was refused (nothing is written then).
    static QString Set(Dataset& dataset, const FieldRule& rule, const QString& text);
};

} // namespace provixm::data
