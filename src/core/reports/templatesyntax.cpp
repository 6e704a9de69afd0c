/*
 * Checks a template by letting ProtocolTemplate parse it and turning the parser's English error
 * text into a place and a Russian message. Check first looks for a section fault with its own scan
 * of the tags, since that can name the section really at fault. Otherwise it takes the parser's
 * text apart for message, name and byte offset. Describe then formats the result for display.
 */
#include "core/reports/templatesyntax.h"

#include "core/reports/protocoltemplate.h"

#include <QRegularExpression>
#include <algorithm>

namespace provixm::reports {

namespace {

// The parser reports places as byte offsets into the UTF-8 text.
void Locate(const QByteArray& utf8, qsizetype offset, TemplateSyntaxError& e) {
    // The clamp keeps the place inside the text whatever offset the error names.
    offset = std::clamp<qsizetype>(offset, 0, utf8.size());
    const QByteArray before = utf8.left(offset);
    e.line = int(before.count('\n')) + 1;
    // Without an earlier line break lastIndexOf gives -1, so the line starts at 0.
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
    // Decoded before counting, because a Cyrillic letter takes two bytes: after "Тип" the offset
    // is 6 but the column is 4.
    e.column = int(QString::fromUtf8(before.mid(lineStart)).size()) + 1;
}

QString Translate(const QString& what, const QString& name) {
    if (what == QLatin1String("Unclosed tag"))
        return QStringLiteral("тег не закрыт");
    if (what == QLatin1String("Invalid set delimiter tag"))
        return QStringLiteral("неверная смена разделителей");
    if (what == QLatin1String("Unopened section"))
        return QStringLiteral("конец раздела «%1» без его начала").arg(name);
    if (what == QLatin1String("Unclosed section"))
        return QStringLiteral("раздел «%1» не закрыт").arg(name);
    // A message not known here is shown as the parser wrote it.
    return what;
}

// The same for an index into the QString itself, as the tag scan delivers it; no bytes are
// converted.
void Locate(const QString& text, qsizetype index, TemplateSyntaxError& e) {
    const QStringView before = QStringView(text).left(index);
    e.line = int(before.count(QLatin1Char('\n'))) + 1;
    e.column = int(index - (before.lastIndexOf(QLatin1Char('\n')) + 1)) + 1;
}

// The parser closes the innermost section at any section end, whatever its name, and then
// names the outermost section as unclosed; the sections are matched by name here instead.
std::optional<TemplateSyntaxError> SectionFault(const QString& text) {
    // Changed delimiters make the tags unreadable to this scan: the parser's word stands.
    if (text.contains(QStringLiteral("{{=")))
        return std::nullopt;
    // Captures the tag's kind sign and its name without surrounding blanks. The dot also matches
    // line breaks, so a tag may span lines. Comments are matched too, and like plain values they
    // are passed over below.
    static const QRegularExpression kTag(QStringLiteral("\\{\\{([#^/!]?)\\s*(.*?)\\s*\\}\\}"),
                                         QRegularExpression::DotMatchesEverythingOption);
    struct Open {
        QString name;
        qsizetype at;
    };
    // The sections still open, innermost last.
    QList<Open> open;
    TemplateSyntaxError e;
    for (auto it = kTag.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString kind = m.captured(1);
        if (kind == QLatin1String("#") || kind == QLatin1String("^")) {
            open.append({m.captured(2), m.capturedStart()});
        } else if (kind == QLatin1String("/")) {
            if (open.isEmpty()) {
                Locate(text, m.capturedStart(), e);
                e.message = Translate(QStringLiteral("Unopened section"), m.captured(2));
                return e;
            }
            // For {{#A}}{{#B}}{{/A}} the end of A meets B on top, so B is reported at the place
            // where it was opened.
            if (open.last().name != m.captured(2)) {
                Locate(text, open.last().at, e);
                e.message = Translate(QStringLiteral("Unclosed section"), open.last().name);
                return e;
            }
            open.removeLast();
        }
    }
    if (open.isEmpty())
        return std::nullopt;
    // Several sections may still be open at the end of the text; the innermost is reported.
    Locate(text, open.last().at, e);
    e.message = Translate(QStringLiteral("Unclosed section"), open.last().name);
    return e;
}

} // namespace

QString TemplateSyntax::Describe(const TemplateSyntaxError& error) {
    return error.line > 0 ? QStringLiteral("Строка %1, позиция %2: %3")
                                .arg(error.line)
                                .arg(error.column)
                                .arg(error.message)
                          : QStringLiteral("Ошибка шаблона: %1").arg(error.message);
}

std::optional<TemplateSyntaxError> TemplateSyntax::Check(const QString& text) {
    ProtocolTemplate t;
    t.setText(text);
    const QString error = t.errorText();
    if (error.isEmpty())
        return std::nullopt;
    // When the scan finds no fault of its own, the parser's error is used below.
    if (error.contains(QStringLiteral(" section ")))
        if (auto fault = SectionFault(text))
            return fault;
    TemplateSyntaxError e;
    // Splits "Unclosed section "A" at 12" into message, name and offset; the quoted name is
    // optional, so "Unclosed tag at 12" matches with an empty name.
    static const QRegularExpression kAt(QStringLiteral("^(.*?)(?: \"(.*)\")? at (\\d+)$"),
                                        QRegularExpression::DotMatchesEverythingOption);
    const auto m = kAt.match(error);
    // Without an offset the line stays 0, which Describe takes as having no place.
    if (!m.hasMatch()) {
        e.message = error;
        return e;
    }
    // The offset counts UTF-8 bytes, so the text is converted before the place is looked up.
    Locate(text.toUtf8(), m.captured(3).toLongLong(), e);
    e.message = Translate(m.captured(1), m.captured(2));
    return e;
}

} // namespace provixm::reports
