/*
 * Collects a protocol's title, author and subject from the report datasets and carries them inside
 * its HTML. Embed calls FromData and writes the result as three meta tags; Parse later finds those
 * tags and restores the fields. The two must agree on the tag names, the attribute order and the
 * escaping, because Parse matches the exact form that Meta writes.
 */
#include "core/reports/protocolmetadata.h"

#include <QRegularExpression>
#include <QStringList>

namespace provixm::reports {

namespace {

const char* const kTitle = "provixm-title";
const char* const kAuthor = "provixm-author";
const char* const kSubject = "provixm-subject";

QString Meta(const char* name, const QString& content) {
    // The two-argument arg() fills both places in one step, so a "%1" inside the content is not
    // taken for a placeholder. Escaping turns quotes into &quot;, which keeps the content from
    // ending its attribute early.
    return QStringLiteral("<meta name=\"%1\" content=\"%2\">")
        .arg(QLatin1String(name), content.toHtmlEscaped());
}

// &amp; has to come last. The text "&lt;" is stored as "&amp;lt;"; decoding the ampersand first
// would leave "&lt;" for the later steps to turn into "<".
QString Unescaped(QString s) {
    return s.replace(QLatin1String("&quot;"), QLatin1String("\""))
        .replace(QLatin1String("&#39;"), QLatin1String("'"))
        .replace(QLatin1String("&lt;"), QLatin1String("<"))
        .replace(QLatin1String("&gt;"), QLatin1String(">"))
        .replace(QLatin1String("&amp;"), QLatin1String("&"));
}

// Gives an empty string when the dataset is absent or has no rows, so callers need only one test.
// The name is decoded as UTF-8 because the dataset names are Cyrillic.
QString First(const ReportData& data, const char* dataset, const char* field) {
    const ReportDataset* d = data.find(QString::fromUtf8(dataset));
    return d && d->rowCount() > 0 ? d->value(0, field).toString().trimmed() : QString();
}

} // namespace

ProtocolMetadata ProtocolMetadata::FromData(const ReportData& data) {
    ProtocolMetadata m;
    const QString number = First(data, "Данные для протокола", "NumProtocol");
    m.title = number.isEmpty() ? QStringLiteral("Протокол поверки")
                               : QStringLiteral("Протокол поверки № %1").arg(number);
    m.author = First(data, "Данные для протокола", "PovProizvel");
    QString tip = First(data, "Тип", "PTip");
    // Only one of the type datasets is needed: the manual one is read when "Тип" gives no name.
    if (tip.isEmpty())
        tip = First(data, "Тип(Ручной)", "PTip");
    QStringList numbers;
    if (const ReportDataset* par = data.find(QStringLiteral("Параметры")))
        for (int r = 0; r < par->rowCount(); ++r)
            numbers << par->value(r, "PNumber").toString().trimmed();
    for (int n = 1; numbers.isEmpty() && n <= 3; ++n)
        numbers << First(data, QStringLiteral("Номер%1").arg(n).toUtf8().constData(), "PNumber");
    // Blank numbers and the "-" of a place without a number would otherwise show up in the list.
    numbers.removeAll(QString());
    numbers.removeAll(QStringLiteral("-"));
    m.subject = tip;
    // Type "ABC" with numbers 1 and 2 gives "ABC, № 1, 2"; without a type the subject starts at
    // "№".
    if (!numbers.isEmpty())
        m.subject += (tip.isEmpty() ? QString() : QStringLiteral(", ")) + QStringLiteral("№ ") +
                     numbers.join(QStringLiteral(", "));
    return m;
}

QString ProtocolMetadata::Embed(const QString& html, const ReportData& data) {
    const ProtocolMetadata m = FromData(data);
    const QString tags =
        Meta(kTitle, m.title) + Meta(kAuthor, m.author) + Meta(kSubject, m.subject);
    static const QRegularExpression head(QStringLiteral("<head[^>]*>"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch at = head.match(html);
    if (!at.hasMatch())
        return tags + html;
    QString out = html;
    // Inserted right after the opening tag, which leaves the rest of the template's head as it
    // was.
    out.insert(at.capturedEnd(), tags);
    return out;
}

ProtocolMetadata ProtocolMetadata::Parse(const QString& html) {
    static const QRegularExpression meta(
        QStringLiteral("<meta name=\"(provixm-[a-z]+)\" content=\"([^\"]*)\">"));
    ProtocolMetadata m;
    for (auto it = meta.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch found = it.next();
        const QString value = Unescaped(found.captured(2));
        if (found.captured(1) == QLatin1String(kTitle))
            m.title = value;
        else if (found.captured(1) == QLatin1String(kAuthor))
            m.author = value;
        else if (found.captured(1) == QLatin1String(kSubject))
            m.subject = value;
    }
    return m;
}

} // namespace provixm::reports
