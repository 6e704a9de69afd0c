/*
 * Lays protocol HTML out anew for each call, then paints it on the printer or hands it to the
 * preview function.
 */
#include "reports_render/printeroutput.h"

#include "reports_render/protocolrenderer.h"

#include <QPrinter>
#include <QTextDocument>

namespace provixm::reports_render {

// Only a reference is kept, so the printer must outlive this object.
PrinterOutput::PrinterOutput(QPrinter& printer) : printer_(printer) {}

reports::OutputResult PrinterOutput::print(const QString& html) {
    const auto doc = ProtocolRenderer::Layout(html);
    return ProtocolRenderer::Paint(*doc, printer_) ? reports::OutputResult::Done
                                                   : reports::OutputResult::Failed;
}

reports::OutputResult PrinterOutput::preview(const QString& html) {
    if (!preview_)
        return reports::OutputResult::Failed;
    // The document lives only for this call; the preview function must not keep the reference.
    const auto doc = ProtocolRenderer::Layout(html);
    return preview_(*doc);
}

} // namespace provixm::reports_render
