/*
 * Writes and reads the check code as four fields separated by "|". Only the stand's name is
 * escaped, and parse accepts a text only if all of its fields pass the checks.
 */
#include "core/reports/protocolcheckcode.h"

#include <QRegularExpression>
#include <QStringList>

namespace provixm::reports {

namespace {

const QString kMark = QStringLiteral("ProvixM");

QString Escaped(QString s) {
    // The backslash must be doubled first, or the one in "\p" would be doubled too. A|B\C becomes
    // A\pB\\C.
    return s.replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('|'), QLatin1String("\\p"));
}

QString Unescaped(const QString& s) {
    QString out;
    // One pass from left to right takes each escape as a pair, so "\\p" gives "\p" and not a
    // backslash with a bar.
    for (int i = 0; i < s.size(); ++i) {
        if (s[i] == QLatin1Char('\\') && i + 1 < s.size()) {
            out += s[i + 1] == QLatin1Char('p') ? QLatin1Char('|') : s[i + 1];
            ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

} // namespace

QString ProtocolCheckCode::text() const {
    return QStringList{kMark, Escaped(stand), QString::number(measure), hash}.join(
        QLatin1Char('|'));
}

std::optional<ProtocolCheckCode> ProtocolCheckCode::parse(const QString& text) {
    // Bars in the name are escaped, so a plain split yields exactly four parts for a valid code.
    const QStringList parts = text.trimmed().split(QLatin1Char('|'));
    if (parts.size() != 4 || parts[0] != kMark)
        return std::nullopt;
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    bool number = false;
    ProtocolCheckCode code{Unescaped(parts[1]), parts[2].toLongLong(&number), parts[3]};
    if (!number || code.measure <= 0 || !hex.match(code.hash).hasMatch() || code.stand.isEmpty())
        return std::nullopt;
    return code;
}

} // namespace provixm::reports
