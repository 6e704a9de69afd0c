#pragma once

#include <QList>
#include <QSize>
#include <QString>

class QTextDocument;

namespace provixm::reports_render {

// The error curve pictures of a protocol: every <img> whose src is an `errorcurve:` source
// (the dataset "Кривая погрешности") is drawn at the size its width and height attributes give
// (ErrorCurvePainter::DefaultSize when missing).
class ErrorCurvePictures {
public:
    // Device pixels per layout pixel of the drawn pictures: 3 gives about 290 dpi on paper.
    static constexpr double PrintScale = 3.0;

    struct Picture {
        QString source;
        QSize size;
    };
    // The curve pictures the HTML asks for, each source once.
    static QList<Picture> Find(const QString& html);

    // Puts the pictures into the document as image resources under their sources.
    static void AddTo(QTextDocument& doc, const QString& html);

    // A picture does not fit below its heading on a page: the heading (the block before the
    // picture's) goes to the next page with it, so that no heading is left alone at a page foot.
    // For a document laid out on pages.
    static void KeepWithHeadings(QTextDocument& doc);

    // The HTML with every curve source replaced by a PNG data URI, for a file that stands alone.
    static QString Embed(const QString& html);
};

} // namespace provixm::reports_render
