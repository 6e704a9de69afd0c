/*
 * Exports protocol HTML as a PDF to the path given at construction and turns the renderer's
 * success or failure into an output result.
 */
#include "reports_render/pdffileoutput.h"

#include "reports_render/protocolrenderer.h"

namespace provixm::reports_render {

reports::OutputResult PdfFileOutput::print(const QString& html) {
    return ProtocolRenderer::Export(html, path_, ProtocolRenderer::Format::Pdf)
               ? reports::OutputResult::Done
               : reports::OutputResult::Failed;
}

reports::OutputResult PdfFileOutput::preview(const QString&) {
    return reports::OutputResult::Failed;
}

} // namespace provixm::reports_render
