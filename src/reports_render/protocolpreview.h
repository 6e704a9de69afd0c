#pragma once

#include "core/reports/reportdata.h"
#include "core/reports/templatesyntax.h"

#include <QImage>
#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

class QTextDocument;

namespace provixm::reports_render {

// The template designer's preview of a template with a test's data: its syntax error, or the
// protocol's HTML, text and pictures of its A4 pages as they print. Made with QTextDocument and
// QImage only, so any thread may make it and the window's thread stays free while it is made.
class ProtocolPreview {
public:
    // The template's syntax error; nothing else is made then.
    std::optional<reports::TemplateSyntaxError> fault;
    // The template parses but gives no protocol with these data.
    bool failed = false;
    QString html;
    QString text;
    // The pictures of the pages from `first` on, without their footers: only the protocol up
    // to them is laid out, so they come before the page count is known.
    int first = 0;
    QList<QImage> pages;

    // Renders `templateText` with `data` and paints the pages `first` to `last` (those in
    // view). `superseded` is asked between the steps: once it holds (a newer text waits), the
    // work stops and no preview is returned. The protocol is kept in `document` for laying out
    // and painting the rest later, on the same thread.
    static std::optional<ProtocolPreview> Render(const QString& templateText,
                                                 const reports::ReportData& data, int first,
                                                 int last, const std::function<bool()>& superseded,
                                                 std::unique_ptr<QTextDocument>* document);
};

} // namespace provixm::reports_render
