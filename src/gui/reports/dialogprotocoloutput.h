#pragma once

#include "core/reports/protocoloutput.h"
#include "reports_render/protocolrenderer.h"

#include <functional>

class QPrintPreviewDialog;
class QWidget;

namespace provixm::gui {

// The report window's printer and preview: the printer chosen in QPrintDialog (any installed
// printer or a PDF file), and QPrintPreviewDialog with zoom, pages, page set-up and printing,
// plus export of the prepared protocol to PDF, HTML and ODF.
class DialogProtocolOutput : public reports::ProtocolOutput {
public:
    using Format = reports_render::ProtocolRenderer::Format;

    explicit DialogProtocolOutput(QWidget* parent);

    reports::OutputResult print(const QString& html) override;
    reports::OutputResult preview(const QString& html) override;

    // The file an export goes to; by default the operator picks it in a file dialog. Empty:
    // no export.
    void setExportPath(std::function<QString(Format)> choose) { choose_ = std::move(choose); }
    // Called with the preview dialog before it is shown; tests drive it from here.
    void setPreviewShown(std::function<void(QPrintPreviewDialog&)> shown) {
        shown_ = std::move(shown);
    }

private:
    QString askPath(Format format) const;
    void exportTo(QWidget* owner, const QString& html, Format format) const;

    QWidget* parent_;
    std::function<QString(Format)> choose_;
    std::function<void(QPrintPreviewDialog&)> shown_;
};

} // namespace provixm::gui
