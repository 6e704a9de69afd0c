#include "conversions.h"

#include <QLocale>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>

namespace provixm::link {

QByteArray EncodeCommand(const QByteArray& text) {
    QByteArray out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '-')
            out.append(';');
        else if (c == '.')
            out.append(':');
        else if (c != '*')
            out.append(c);
    }
    return out;
}

namespace {

// Display code of the stand for the bytes 0x30..0x58.
constexpr std::array<unsigned char, 0x59 - 0x30> kIndicator = {
    '0', '1', '2',  '3', '4', '5',  '6', '7', '8', '9', // 0x30..0x39
    'A', 'B', 'C',  'D', 'E', 'F',                      // ':' ';' '<' '=' '>' '?'
    ' ', ',', '-',  'C', 'L', 'U',  'P', 'Y', 'L',      // '@' 'A'..'H'
    'T', 'R', 0xCF, '~', '_', '=',  '*', '@', '=',      // 'I'..'Q' ('K' is Cyrillic П)
    'I', 'R', 'N',  'S', '-', 0xD7, 'H'};               // 'R'..'X' ('W' is Cyrillic Ч)

} // namespace

QByteArray DecodeIndicator(const QByteArray& payload) {
    QByteArray out;
    out.reserve(payload.size());
    for (char ch : payload) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            break;
        if (c >= 0x30 && c <= 0x58)
            out.append(char(kIndicator[c - 0x30]));
        else
            out.append(ch); // "." stays ".", the program's decimal point
    }
    return out;
}

QByteArray FloatToStand(double x) {
    // Round to 7 significant digits first, then write with 7 decimals and strip the end.
    const double rounded = QByteArray::number(x, 'g', 7).toDouble();
    QByteArray t = QByteArray::number(rounded, 'f', 7);
    t.replace(',', '.');
    while (t.size() > 1 && (t.endsWith('0') || t.endsWith('.'))) {
        const bool point = t.endsWith('.');
        t.chop(1);
        if (point)
            break;
    }
    if (t == "-0")
        t = "0";
    return t;
}

QByteArray GeneralText(double x) {
    return QLocale::c().toString(x, 'g', 15).toLatin1();
}

namespace {

// Reads a signed decimal integer that must fit 32 bits, as the stand's reader does.
std::optional<double> readInt32(const QByteArray& s) {
    bool ok = false;
    const qlonglong v = s.toLongLong(&ok);
    if (!ok || v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return double(v);
}

} // namespace

std::optional<double> StandToFloat(const QByteArray& text) {
    QByteArray s;
    s.reserve(text.size());
    for (char c : text) {
        if (c == ' ')
            continue;
        s.append(c == ',' ? '.' : c);
    }
    if (s.isEmpty())
        return 0.0;
    QByteArray digits;
    int lastPoint = 0; // 1-based position of the last ".", 0 when none
    int firstNonZero = 0;
    int points = 0;
    bool strayMinus = false;
    for (int i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            digits.append(c);
            if (c != '0' && firstNonZero == 0)
                firstNonZero = i + 1;
        } else if (c == '.') {
            lastPoint = i + 1;
            ++points;
        } else if (c == '-') {
            strayMinus = strayMinus || i > 0;
        } else {
            return 0.0;
        }
    }
    // A garbled number (".", "-", "1.2.3", "1-2") is not a reading: it must never count as 0.
    if (digits.isEmpty() || points > 1 || strayMinus)
        return std::nullopt;
    if (firstNonZero == 0)
        return 0.0;
    const bool negative = s.startsWith('-');
    if (lastPoint == 0 && (negative || firstNonZero == 1))
        return readInt32(s);
    // The divisor is a 32-bit power of ten: more than 9 places cannot be read.
    const int places = int(s.size()) - lastPoint;
    if (places > 9)
        return std::nullopt;
    bool read = false;
    const double value = digits.toDouble(&read) / std::pow(10.0, places);
    if (!read || !std::isfinite(value))
        return std::nullopt;
    return negative ? -value : value;
}

QByteArray MoveMinusToEnd(const QByteArray& text) {
    const int i = int(text.indexOf('-'));
    if (i < 0)
        return text;
    QByteArray out = text;
    out.remove(i, 1);
    out.append('-');
    return out;
}

} // namespace provixm::link
