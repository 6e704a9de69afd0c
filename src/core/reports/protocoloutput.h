#pragma once

#include <QString>

namespace provixm::reports {

// How a print or a preview ended: done, cancelled by the operator (in the printer or preview
// dialog; no error to report), or failed.
enum class OutputResult { Done, Cancelled, Failed };

// Where a prepared protocol goes: the printer and the preview. The front end supplies it (a real
// printer and preview window, or a PDF file for the headless runner and the tests).
class ProtocolOutput {
public:
    virtual ~ProtocolOutput() = default;
    virtual OutputResult print(const QString& html) = 0;
    virtual OutputResult preview(const QString& html) = 0;
};

} // namespace provixm::reports
