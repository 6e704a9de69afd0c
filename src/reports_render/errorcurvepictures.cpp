#include "reports_render/errorcurvepictures.h"

#include "reports/errorcurvedata.h"
#include "reports_render/errorcurvepainter.h"

#include <QBuffer>
#include <QRegularExpression>
#include <QTextDocument>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace provixm::reports_render {

namespace {

const QRegularExpression& ImgTag() {
    static const QRegularExpression re(QStringLiteral("<img\\b[^>]*>"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

QString Attribute(const QString& tag, const QString& name) {
    const QRegularExpression re(QStringLiteral("\\b%1\\s*=\\s*[\"']?([^\"'\\s>]*)").arg(name),
                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(tag);
    return m.hasMatch() ? m.captured(1) : QString();
}

std::optional<reports::ErrorCurve> CurveOf(const QString& source) {
    const QString& scheme = reports::ErrorCurveData::Scheme;
    if (!source.startsWith(scheme))
        return std::nullopt;
    return reports::ErrorCurve::fromText(source.mid(scheme.size()));
}

} // namespace

QList<ErrorCurvePictures::Picture> ErrorCurvePictures::Find(const QString& html) {
    QList<Picture> found;
    if (!html.contains(reports::ErrorCurveData::Scheme))
        return found;
    auto it = ImgTag().globalMatch(html);
    while (it.hasNext()) {
        const QString tag = it.next().captured(0);
        const QString source = Attribute(tag, QStringLiteral("src"));
        if (!source.startsWith(reports::ErrorCurveData::Scheme))
            continue;
        if (std::any_of(found.begin(), found.end(),
                        [&](const Picture& p) { return p.source == source; }))
            continue;
        QSize size = ErrorCurvePainter::DefaultSize;
        bool ok = false;
        const int width = Attribute(tag, QStringLiteral("width")).toInt(&ok);
        if (ok && width >= 100 && width <= 2000)
            size.setWidth(width);
        const int height = Attribute(tag, QStringLiteral("height")).toInt(&ok);
        if (ok && height >= 80 && height <= 2000)
            size.setHeight(height);
        found.append({source, size});
    }
    return found;
}

void ErrorCurvePictures::AddTo(QTextDocument& doc, const QString& html) {
    for (const Picture& p : Find(html))
        if (const auto curve = CurveOf(p.source))
            doc.addResource(QTextDocument::ImageResource, QUrl(p.source),
                            ErrorCurvePainter::Picture(*curve, p.size, PrintScale));
}

QString ErrorCurvePictures::Embed(const QString& html) {
    QString out = html;
    for (const Picture& p : Find(html)) {
        const auto curve = CurveOf(p.source);
        if (!curve)
            continue;
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ErrorCurvePainter::Picture(*curve, p.size, 2.0).save(&buffer, "PNG");
        out.replace(p.source,
                    QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()));
    }
    return out;
}

} // namespace provixm::reports_render
