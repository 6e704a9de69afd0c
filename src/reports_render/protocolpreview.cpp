/*
 * Takes a template through syntax check, rendering, layout and page painting. A syntax error or
 * failed rendering returns a preview that says so, while a superseded run returns nothing.
 */
#include "reports_render/protocolpreview.h"

#include "core/reports/protocoltemplate.h"
#include "reports_render/protocolrenderer.h"

#include <QTextDocument>
#include <exception>

namespace provixm::reports_render {

std::optional<ProtocolPreview> ProtocolPreview::Render(const QString& templateText,
                                                       const reports::ReportData& data, int first,
                                                       int last,
                                                       const std::function<bool()>& superseded,
                                                       std::unique_ptr<QTextDocument>* document) {
    ProtocolPreview preview;
    preview.fault = reports::TemplateSyntax::Check(templateText);
    if (preview.fault)
        return preview;
    if (superseded())
        return std::nullopt;
    // An exception and an empty result count alike: both leave `html` empty and set `failed`.
    std::optional<QString> html;
    try {
        reports::ProtocolTemplate t;
        t.setText(templateText);
        html = t.render(data);
    } catch (const std::exception&) {
        html.reset();
    }
    if (!html) {
        preview.failed = true;
        return preview;
    }
    if (superseded())
        return std::nullopt;
    preview.html = *html;
    std::unique_ptr<QTextDocument> doc = ProtocolRenderer::Layout(preview.html);
    preview.text = doc->toPlainText();
    // From -2 to 1 paints pages 0 and 1, and `first` then tells which page the list begins with. A
    // `last` below it leaves the list empty.
    preview.first = std::max(0, first);
    for (int i = preview.first; i <= last; ++i) {
        if (superseded())
            return std::nullopt;
        preview.pages.append(ProtocolRenderer::PageImage(*doc, i, 0));
    }
    // Handed over only after a complete run; on each earlier return `document` keeps what it held.
    if (document)
        *document = std::move(doc);
    return preview;
}

} // namespace provixm::reports_render
