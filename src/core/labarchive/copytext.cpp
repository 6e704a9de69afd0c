/*
 * Appends values to one growing buffer as COPY text. Each add method first calls sep(), which
 * writes the tab before every column but the first, and endRow() starts the count again, so the
 * caller must add values in the order and number of its COPY column list.
 */
#include "core/labarchive/copytext.h"

#include <charconv>
#include <cmath>

namespace provixm::labarchive {

void CopyText::addInt(qint64 v) {
    sep();
    // The longest qint64 takes 20 characters with its sign, so the conversion cannot run out of
    // room.
    char buf[24];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    rows_.append(buf, end - buf);
}

void CopyText::addDouble(double v) {
    sep();
    if (std::isnan(v)) {
        rows_.append("NaN");
        return;
    }
    if (std::isinf(v)) {
        rows_.append(v > 0 ? "Infinity" : "-Infinity");
        return;
    }
    // The shortest text that reads back as the same double, always with "." as the point.
    char buf[32];
    // to_chars writes no terminating zero; the length comes from the returned end.
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    rows_.append(buf, end - buf);
}

void CopyText::addText(const QString& v) {
    sep();
    const QByteArray utf8 = v.toUtf8();
    // Going byte by byte is enough, since UTF-8 uses no ASCII bytes inside longer characters. A
    // text of \N becomes \\N and so is not read as NULL.
    for (const char c : utf8) {
        switch (c) {
        case '\\':
            rows_.append("\\\\", 2);
            break;
        case '\t':
            rows_.append("\\t", 2);
            break;
        case '\n':
            rows_.append("\\n", 2);
            break;
        case '\r':
            rows_.append("\\r", 2);
            break;
        default:
            rows_.append(c);
        }
    }
}

void CopyText::addValue(const QVariant& v, bool boolean) {
    // Tested before the type, so a null stays NULL for boolean columns too instead of becoming f.
    if (v.isNull()) {
        addNull();
        return;
    }
    switch (v.typeId()) {
    case QMetaType::LongLong:
    case QMetaType::Int:
    case QMetaType::ULongLong:
    case QMetaType::UInt:
        if (boolean)
            addBool(v.toLongLong() != 0);
        else
            addInt(v.toLongLong());
        return;
    case QMetaType::Double:
        if (boolean)
            addBool(v.toDouble() != 0);
        else
            addDouble(v.toDouble());
        return;
    default:
        if (boolean)
            addBool(v.toInt() != 0);
        else
            addText(v.toString());
    }
}

} // namespace provixm::labarchive
