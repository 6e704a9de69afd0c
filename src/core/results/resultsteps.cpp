/*
 * Holds the arithmetic and formatting that turn a payload into recorded and displayed figures. A
 * handler cuts the number text out of the payload, adds the parsed value to the running sums of a
 * point's record, and formats or colours the outcome. Apart from the record passed to the
 * statistics and the step to the next point, the functions change no shared state.
 */
#include "resultsteps.h"

#include "core/session/session.h"
#include "core/session/testcontrol.h"

#include <charconv>
#include <cmath>

namespace provixm::results {

// "- 0.52" gives "-0.52", while "1e3" gives no value because of the "e". An empty or all-blank
// payload gives an empty text, not nullopt, so callers must test for both. The order of signs and
// points is not checked here.
std::optional<QByteArray> ExtractNumber(const QByteArray& payload, int from) {
    QByteArray s;
    for (qsizetype i = std::max(0, from); i < payload.size(); ++i) {
        const char ch = payload[i];
        if (ch == ' ')
            continue;
        if (ch == '-' || ch == '.' || (ch >= '0' && ch <= '9'))
            s.append(ch);
        else
            return std::nullopt;
    }
    return s;
}

int ChannelByMarkers(const QByteArray& payload, const char* marker1, const char* marker2,
                     const char* marker3) {
    if (payload.contains(marker3))
        return 3;
    if (payload.contains(marker2))
        return 2;
    if (payload.contains(marker1))
        return 1;
    return 0;
}

// Works from running sums, so no list of values is kept. Values 1 and 3 give sum 4, squares 10,
// mean 2 and d = 10/2 - 4 = 1, hence deviation 1. The count must rise before the divisions.
void UpdateStatistics(session::PointRecord& record, int c, long double v) {
    const int i = c - 1;
    record.ValueResult[i] = v;
    record.SumResult[i] += v;
    record.SumSqResult[i] += v * v;
    const int n = ++record.CountResult[i];
    record.MeanResult[i] = record.SumResult[i] / n;
    const long double d = record.SumSqResult[i] / n - record.MeanResult[i] * record.MeanResult[i];
    // Rounding can push d slightly below zero when the values are nearly equal; the square root
    // would then be NaN.
    record.SkoResult[i] = d > 0 ? std::sqrt(d) : 0.0L;
}

session::Rgb ToleranceColour(long double x, const session::StandState& state) {
    return x > state.ErrorMax || x < state.ErrorMin ? session::kLightRed : session::kWhite;
}

QString ResultFormat(long double x) {
    const double v = double(x);
    if (!std::isfinite(v))
        return QString::number(v);
    char buf[64];
    // Seven significant digits first, as the display precision.
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 6);
    double rounded = 0;
    std::from_chars(buf, res.ptr, rounded);
    // The test uses the rounded value: 9999999.6 rounds to 1.000000e+07 and is shown as "1E7".
    if (std::fabs(rounded) >= 1e7) {
        // d.dddddd with trailing zeros dropped, then "E" and the exponent.
        res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::scientific, 6);
        const QByteArray text(buf, res.ptr - buf);
        const qsizetype e = text.indexOf('e');
        QByteArray mantissa = text.left(e);
        while (mantissa.endsWith('0'))
            mantissa.chop(1);
        if (mantissa.endsWith('.'))
            mantissa.chop(1);
        const int exponent = text.mid(e + 1).toInt();
        return QString::fromLatin1(mantissa + 'E' + QByteArray::number(exponent));
    }
    res = std::to_chars(buf, buf + sizeof buf, rounded, std::chars_format::fixed, 3);
    QString text = QString::fromLatin1(buf, res.ptr - buf);
    // A small negative such as -0.0004 would otherwise show a minus sign before zero.
    if (text == QLatin1String("-0.000"))
        text = QStringLiteral("0.000");
    return text;
}

// 0.0625 becomes 62.5, then 62, and returns 0.062 under the default rounding mode.
double RoundMilli(long double x) {
    return double(std::nearbyint(x * 1000.0L) / 1000.0L);
}

void AdvancePoint(session::Session& session, session::TestControl& control) {
    if (session.ANext.Enabled())
        control.ANextExecute();
    else
        control.FinishTest();
}

} // namespace provixm::results
