#pragma once

#include "core/reports/protocoloutput.h"

#include <functional>

class QPrinter;
class QTextDocument;

namespace provixm::reports_render {

// Prints protocols on a QPrinter (a real printer or its PDF format). The preview is the front
// end's: it is handed the laid-out document; without one the preview fails.
class PrinterOutput : public reports::ProtocolOutput {
public:
    explicit PrinterOutput(QPrinter& printer);

    void setPreview(std::function<reports::OutputResult(QTextDocument&)> preview) {
        preview_ = std::move(preview);
    }

    reports::OutputResult print(const QString& html) override;
    reports::OutputResult preview(const QString& html) override;

private:
    QPrinter& printer_;
    std::function<reports::OutputResult(QTextDocument&)> preview_;
};

} // namespace provixm::reports_render
