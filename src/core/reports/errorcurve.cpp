/*
 * Turns an error curve into one line of text and back. toText writes compact JSON and encodes it
 * as Base64; fromText undoes the two steps in reverse and checks the shape of what it finds. The
 * two share the key names, the element order within the arrays and the encoding options, so a
 * change to one needs the same change in the other.
 */
#include "core/reports/errorcurve.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace provixm::reports {

namespace {

// The URL alphabet replaces + and / with - and _, and dropping the = padding leaves only
// characters an attribute can hold unescaped.
constexpr auto kBase64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QJsonArray Numbers(std::initializer_list<double> xs) {
    QJsonArray a;
    for (double x : xs)
        a.append(x);
    return a;
}

} // namespace

QString ErrorCurve::currentCaption() const {
    return base == CurrentBase::In ? QStringLiteral("I, % In") : QStringLiteral("I, % Ib");
}

bool ErrorCurve::isEmpty() const {
    // A series that has limits but no measured value still counts as empty.
    for (const Series& s : series)
        if (!s.values.isEmpty())
            return false;
    return true;
}

QString ErrorCurve::toText() const {
    QJsonArray all;
    for (const Series& s : series) {
        QJsonArray values;
        for (const Value& v : s.values) {
            // A value is [current, error], with a third element only when there is an uncertainty;
            // a limit is [current, upper, lower].
            QJsonArray a = Numbers({v.current, v.error});
            if (v.uncertainty)
                a.append(*v.uncertainty);
            values.append(a);
        }
        QJsonArray limits;
        for (const Limit& l : s.limits)
            limits.append(Numbers({l.current, l.upper, l.lower}));
        all.append(QJsonObject{{"pf", s.label}, {"v", values}, {"l", limits}});
    }
    const QJsonObject root{{"base", base == CurrentBase::In ? "In" : "Ib"}, {"series", all}};
    return QString::fromLatin1(
        QJsonDocument(root).toJson(QJsonDocument::Compact).toBase64(kBase64));
}

std::optional<ErrorCurve> ErrorCurve::fromText(const QString& text) {
    // Without the abort option the decoder would skip foreign characters and carry on with the
    // rest.
    const auto decoded = QByteArray::fromBase64Encoding(
        text.toLatin1(), kBase64 | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject root = doc.object();
    ErrorCurve curve;
    const QString base = root.value("base").toString();
    // A missing base reads as an empty string and is refused here, whereas a missing series list
    // simply gives a curve without series.
    if (base != QLatin1String("Ib") && base != QLatin1String("In"))
        return std::nullopt;
    curve.base = base == QLatin1String("In") ? CurrentBase::In : CurrentBase::Ib;
    for (const QJsonValue& sv : root.value("series").toArray()) {
        const QJsonObject so = sv.toObject();
        Series s;
        s.label = so.value("pf").toString();
        for (const QJsonValue& vv : so.value("v").toArray()) {
            const QJsonArray a = vv.toArray();
            // One malformed entry rejects the whole text, so a caller never gets a partly read
            // curve. Entries keep their stored order; nothing is sorted here.
            if (a.size() < 2 || !a[0].isDouble() || !a[1].isDouble())
                return std::nullopt;
            Value v{a[0].toDouble(), a[1].toDouble(), std::nullopt};
            if (a.size() > 2 && a[2].isDouble())
                v.uncertainty = a[2].toDouble();
            s.values.append(v);
        }
        for (const QJsonValue& lv : so.value("l").toArray()) {
            const QJsonArray a = lv.toArray();
            if (a.size() < 3 || !a[0].isDouble() || !a[1].isDouble() || !a[2].isDouble())
                return std::nullopt;
            s.limits.append({a[0].toDouble(), a[1].toDouble(), a[2].toDouble()});
        }
        curve.series.append(s);
    }
    return curve;
}

} // namespace provixm::reports
