#pragma once

#include <QString>
#include <QVariant>

namespace provixm::reports {

// The text of a report value. Numbers take a pattern such as "0.###" (at most three decimals,
// trailing zeros dropped) or "0.000" (exactly three); without a pattern the shortest form of up
// to 15 significant digits. Date-times take a date pattern ("dd.MM.yyyy"), by default
// "dd.MM.yyyy hh:mm:ss". The decimal point is always ".". An empty value gives an empty text.
QString FormatReportValue(const QVariant& value, const QString& format);

} // namespace provixm::reports
