#include "reports/templatesyntax.h"

#include "reports/protocoltemplate.h"

#include <QRegularExpression>
#include <algorithm>

namespace provixm::reports {

namespace {

// The parser reports places as byte offsets into the UTF-8 text.
void Locate(const QByteArray& utf8, qsizetype offset, TemplateSyntaxError& e) {
    offset = std::clamp<qsizetype>(offset, 0, utf8.size());
    const QByteArray before = utf8.left(offset);
    e.line = int(before.count('\n')) + 1;
    const qsizetype lineStart = before.lastIndexOf('\n') + 1;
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
    return what;
}

} // namespace

std::optional<TemplateSyntaxError> TemplateSyntax::Check(const QString& text) {
    ProtocolTemplate t;
    t.setText(text);
    const QString error = t.errorText();
    if (error.isEmpty())
        return std::nullopt;
    TemplateSyntaxError e;
    static const QRegularExpression kAt(QStringLiteral("^(.*?)(?: \"(.*)\")? at (\\d+)$"),
                                        QRegularExpression::DotMatchesEverythingOption);
    const auto m = kAt.match(error);
    if (!m.hasMatch()) {
        e.message = error;
        return e;
    }
    Locate(text.toUtf8(), m.captured(3).toLongLong(), e);
    e.message = Translate(m.captured(1), m.captured(2));
    return e;
}

} // namespace provixm::reports
