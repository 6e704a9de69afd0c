#pragma once

#include "core/reports/protocoloutput.h"

#include <QString>

namespace provixm::reports_render {

// "Prints" protocols into a PDF/A file, as the headless runner writes them; there is no preview.
class PdfFileOutput : public reports::ProtocolOutput {
public:
    explicit PdfFileOutput(QString path) : path_(std::move(path)) {}

    reports::OutputResult print(const QString& html) override;
    reports::OutputResult preview(const QString& html) override;

private:
    QString path_;
};

} // namespace provixm::reports_render
