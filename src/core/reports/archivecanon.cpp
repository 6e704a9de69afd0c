/*
 * Turns an archived test into canonical bytes and hashes them. Text writes a version line, the
 * operator and the protocol, then has Row write each table row; Row finds each column's type in
 * the schema and Value picks the form by it. Sha256 digests the finished text and Link ties that
 * digest to the link before. A change to the form of a value changes the digest, so seals already
 * stored would stop matching.
 */
#include "core/reports/archivecanon.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <charconv>
#include <cmath>

namespace provixm::reports {

namespace {

// The leading quote keeps texts apart from null: the text ~ becomes '~ while null is a bare ~. The
// escapes keep a text within its own field and line, so a|b is written 'a\pb and cannot read as
// two values.
QByteArray Escaped(const QString& text) {
    QByteArray out = "'";
    for (const char c : text.toUtf8()) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '|':
            out += "\\p";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

QByteArray Number(double v) {
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "Infinity" : "-Infinity";
    // The shortest form of a double takes at most 24 characters, so to_chars cannot run out of
    // room here. It also ignores the locale, which keeps the point a ".".
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return QByteArray(buf, int(end - buf));
}

QByteArray Row(const char* table, const QVariantList& values) {
    const data::TableDef* def = data::Schema::Table(QLatin1String(table));
    QByteArray line = table;
    for (int i = 0; i < values.size(); ++i) {
        // A value beyond the defined columns, or of a table the schema does not know, is written
        // as text.
        const data::ColumnType type =
            def && i < int(def->columns.size()) ? def->columns[i].type : data::ColumnType::Text;
        line += '|' + ArchiveCanon::Value(values[i], type);
    }
    return line + '\n';
}

} // namespace

QByteArray ArchiveCanon::Value(const QVariant& value, data::ColumnType type) {
    using T = data::ColumnType;
    if (value.isNull())
        return "~";
    switch (type) {
    case T::AutoInc:
    case T::Integer:
    case T::Smallint:
    case T::Word:
        return QByteArray::number(qint64(std::llround(value.toDouble())));
    case T::Boolean: {
        const QString t = value.toString().trimmed().toLower();
        // The words are tested before the number because "t" and "true" do not convert to one; 1,
        // "1" and "t" all give 1.
        const bool on =
            t == QLatin1String("t") || t == QLatin1String("true") ||
            (t != QLatin1String("f") && t != QLatin1String("false") && value.toDouble() != 0);
        return on ? "1" : "0";
    }
    case T::Float:
        return Number(value.toDouble());
    case T::DateTime: {
        // The ISO parser gets a T in place of the blank: 2024-01-05 10:20:30 is written
        // 2024-01-05T10:20:30.000.
        QDateTime at = value.typeId() == QMetaType::QDateTime
                           ? value.toDateTime()
                           : QDateTime::fromString(value.toString().trimmed().replace(' ', 'T'),
                                                   Qt::ISODateWithMs);
        // An unreadable moment goes in as its raw text, so a change to it still changes the hash.
        if (!at.isValid())
            return Escaped(value.toString());
        return at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")).toUtf8();
    }
    case T::Text:
        break;
    }
    return Escaped(value.toString());
}

QByteArray ArchiveCanon::Text(const SealedContent& content) {
    QByteArray text = "provixm-seal 1\n";
    text += "operator|" + Escaped(content.operatorName) + '\n';
    text += "protocol|" + Value(content.protocol, data::ColumnType::Integer) + '\n';
    text += Row("TMeasure", content.measure);
    for (const QVariantList& p : content.places)
        text += Row("TPositionCH", p);
    for (const QVariantList& r : content.results)
        text += Row("TResult", r);
    return text;
}

QString ArchiveCanon::Sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString ArchiveCanon::Link(const QString& previous, const QString& contentHash) {
    return Sha256(previous.toLatin1() + '\n' + contentHash.toLatin1());
}

} // namespace provixm::reports
