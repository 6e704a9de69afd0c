/*
 * Formats the template one text block at a time, as QSyntaxHighlighter asks for it. The
 * constructor fills an ordered list of patterns with their formats, and highlightBlock runs the
 * whole list over the line, each setFormat replacing what an earlier rule put there. HTML comments
 * are painted last, over Mustache tags as well, and the block state carries an unclosed comment
 * into the next line.
 */
#include "gui/designer/templatehighlighter.h"

namespace provixm::gui {

namespace {

QTextCharFormat MakeFormat(const QColor& colour, bool bold = false, bool italic = false) {
    QTextCharFormat f;
    f.setForeground(colour);
    if (bold)
        f.setFontWeight(QFont::Bold);
    f.setFontItalic(italic);
    return f;
}

} // namespace

QColor TemplateHighlighter::SectionColour() {
    return QColor(0xa0, 0x30, 0x00);
}
QColor TemplateHighlighter::FieldColour() {
    return QColor(0x00, 0x70, 0x30);
}
QColor TemplateHighlighter::TagColour() {
    return QColor(0x1f, 0x4e, 0x9f);
}

// The order of the list decides overlaps. A tag such as {{ #rows }} also matches the field rule,
// since the character after its braces is a space; the section rule stands later and repaints it.
TemplateHighlighter::TemplateHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {
    // Later rules paint over earlier ones: Mustache tags win over the HTML around them.
    rules_ = {
        {QRegularExpression(QStringLiteral("</?[A-Za-z][A-Za-z0-9]*|/?>")),
         MakeFormat(TagColour(), true)},
        {QRegularExpression(QStringLiteral("\\b[A-Za-z-]+(?==)")),
         MakeFormat(QColor(0x80, 0x40, 0xa0))},
        {QRegularExpression(QStringLiteral("\"[^\"]*\"")), MakeFormat(QColor(0x90, 0x60, 0x00))},
        {QRegularExpression(QStringLiteral("&[A-Za-z#0-9]+;")),
         MakeFormat(QColor(0x70, 0x70, 0x70))},
        {QRegularExpression(QStringLiteral("\\{\\{\\{?[^#^/!{}][^{}]*\\}\\}\\}?")),
         MakeFormat(FieldColour(), true)},
        {QRegularExpression(QStringLiteral("\\{\\{\\s*[#^/][^{}]*\\}\\}")),
         MakeFormat(SectionColour(), true)},
        {QRegularExpression(QStringLiteral("\\{\\{![^{}]*\\}\\}")),
         MakeFormat(QColor(0x80, 0x80, 0x80), false, true)},
    };
    comment_ = MakeFormat(QColor(0x80, 0x80, 0x80), false, true);
}

void TemplateHighlighter::highlightBlock(const QString& text) {
    for (const Rule& rule : rules_) {
        auto it = rule.pattern.globalMatch(text);
        while (it.hasNext()) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), rule.format);
        }
    }
    // HTML comments may span lines: state 1 is "inside a comment".
    static const QRegularExpression open(QStringLiteral("<!--"));
    static const QRegularExpression close(QStringLiteral("-->"));
    // Cleared first, because the loop sets 1 just for a comment left open. An empty line inside a
    // comment starts at 0, finds no end and so passes state 1 on.
    setCurrentBlockState(0);
    qsizetype start = previousBlockState() == 1 ? 0 : text.indexOf(open);
    while (start >= 0) {
        const auto m = close.match(text, start);
        qsizetype length;
        if (!m.hasMatch()) {
            setCurrentBlockState(1);
            length = text.size() - start;
        } else {
            // The closing mark belongs to the comment: in "a <!-- b --> c" start is 2 and the
            // match ends at 12, so 10 characters are painted.
            length = m.capturedEnd() - start;
        }
        setFormat(int(start), int(length), comment_);
        start = text.indexOf(open, start + length);
    }
}

} // namespace provixm::gui
