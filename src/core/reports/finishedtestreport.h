#pragma once

#include "core/reports/reportassembly.h"
#include "core/reports/reportdata.h"

#include <QString>
#include <array>

namespace provixm::data {
class TDM;
}
namespace provixm::session {
class Session;
}

namespace provixm::reports {

class ProtocolOutput;

// What the report window does after a finished test, without the window: check the meter
// numbers, save the test to the archive and print a protocol from a template. The same checks,
// messages and archive flags as the window (ADateInBase, ArchiveSaved); messages go to the
// session's operator interface.
//
// The headless runner, after the test has finished:
//     FinishedTestReport report(session, dm);
//     FinishedTestReport::Options o;
//     o.Numbers = {"N1", "N2", "N3"};          // --numbers
//     o.Archive = true;                        // --archive
//     o.TemplatePath = "Report/protocol.html"; // --protocol
//     QPrinter printer;                        // --pdf: printer.setOutputFormat(PdfFormat) and
//     reports_render::PrinterOutput out(printer); //   setOutputFileName(file)
//     o.Output = &out;
//     const bool ok = report.Run(o);
class FinishedTestReport {
public:
    struct Options {
        // Meter numbers of places 1..3 (ENUM1..3).
        std::array<QString, 3> Numbers;
        // The channel boxes; only places in use can be checked, as in the window.
        std::array<bool, 3> Checked{true, true, true};
        // Save the test to the archive (never for a manual test).
        bool Archive = false;
        // The protocol template file; empty: no protocol.
        QString TemplatePath;
        // Where the protocol is printed (a PDF printer for the runner); required with a template.
        ProtocolOutput* Output = nullptr;
    };

    FinishedTestReport(session::Session& session, data::TDM& dm);

    // The archive save first, then the protocol. True when everything asked for was done;
    // otherwise the first failed step ended the run and the operator has been told why, except
    // for a test already archived or a manual test, which are not saved (false, no message).
    // Printing leaves the protocol number as it is, as printing from the window does.
    bool run(const Options& options);

    // The datasets of the last build.
    const ReportData& reportData() const { return data_; }

private:
    bool archive(const ReportSelection& selection);
    bool protocol(const ReportSelection& selection, const Options& options);

    session::Session& session_;
    ReportAssembly assembly_;
    ReportData data_;
};

} // namespace provixm::reports
