/*
 * Turns a stored value into template text according to its type. FormatReportValue() chooses the
 * branch, and FormatNumber() rounds by the decimal limits that NumberPattern() reads from the
 * format. Numbers and dates follow the C locale, so the text does not change with the system's
 * regional settings.
 */
#include "core/reports/reportformat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <cmath>
#include <optional>

namespace provixm::reports {

namespace {

// Decimals of a number pattern: '0' places are always written, '#' places only when not zero.
struct Decimals {
    int min = 0;
    int max = 0;
};

std::optional<Decimals> NumberPattern(const QString& format) {
    if (format.isEmpty())
        return std::nullopt;
    const int point = format.indexOf(QLatin1Char('.'));
    // Only the first point is accepted; a second one, or a letter as in a date pattern, means this
    // is no number pattern.
    for (int i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        if (c != QLatin1Char('0') && c != QLatin1Char('#') && i != point)
            return std::nullopt;
    }
    Decimals d;
    // A pattern without a point, such as "0", rounds to a whole number.
    if (point < 0)
        return d;
    for (int i = point + 1; i < format.size(); ++i) {
        // A '0' also makes the '#' places before it mandatory: "0.0#" gives min 1 and max 2, but
        // "0.#0" gives 2 and 2.
        if (format[i] == QLatin1Char('0'))
            d.min = d.max + 1;
        ++d.max;
    }
    return d;
}

QString FormatNumber(double x, const QString& format) {
    if (!std::isfinite(x))
        return {};
    const auto pattern = NumberPattern(format);
    if (!pattern)
        return QLocale::c().toString(x, 'g', 15);
    QString s = QString::number(x, 'f', pattern->max);
    // Here max is at least 1, so the point exists. With "0.###", 1.5 becomes "1.500" and is cut
    // back to "1.5"; 2 becomes "2.000", is cut to "2." and then loses the point too.
    if (pattern->max > pattern->min) {
        int keep = s.size();
        const int point = s.indexOf(QLatin1Char('.'));
        const int minEnd = point + 1 + pattern->min;
        while (keep > minEnd && s[keep - 1] == QLatin1Char('0'))
            --keep;
        if (keep == point + 1)
            --keep;
        s.truncate(keep);
    }
    // A value that rounds to zero is written without its sign.
    if (s.startsWith(QLatin1Char('-')) &&
        s.count(QLatin1Char('0')) + 1 + s.count(QLatin1Char('.')) == s.size())
        s.remove(0, 1);
    return s;
}

} // namespace

QString FormatReportValue(const QVariant& value, const QString& format) {
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return FormatNumber(value.toDouble(), format);
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        // An integer goes through double only when the pattern has decimals: 5 with "0.000" gives
        // "5.000". Otherwise its own text is used, which keeps all digits of large 64-bit values.
        return NumberPattern(format) && format.contains(QLatin1Char('.'))
                   ? FormatNumber(value.toDouble(), format)
                   : value.toString();
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::QDateTime:
        return QLocale::c().toString(
            value.toDateTime(), format.isEmpty() ? QStringLiteral("dd.MM.yyyy hh:mm:ss") : format);
    case QMetaType::QDate:
        return QLocale::c().toString(value.toDate(),
                                     format.isEmpty() ? QStringLiteral("dd.MM.yyyy") : format);
    // Text is passed on as stored, whatever the format says.
    default:
        return value.toString();
    }
}

} // namespace provixm::reports
