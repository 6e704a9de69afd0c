#pragma once

#include <QString>

namespace provixm::reports {

// Where a prepared protocol goes: the printer and the preview. The front end supplies it (a real
// printer and preview window, or a PDF file for the headless runner and the tests).
class ProtocolOutput {
public:
    virtual ~ProtocolOutput() = default;
    // Prints the protocol; false when it could not be printed.
    virtual bool print(const QString& html) = 0;
    // Shows the protocol in the preview; false when it could not be shown.
    virtual bool preview(const QString& html) = 0;
};

} // namespace provixm::reports
