/*
 * Carries out the steps asked for after a test in a fixed order: check the selection, save to the
 * archive, print the protocol, stopping at the first one that fails. The later steps share one
 * ReportSelection, and each builds data_ from it through assembly_, so either can run without the
 * other.
 */
#include "core/reports/finishedtestreport.h"

#include "core/reports/protocolmetadata.h"
#include "core/reports/protocoloutput.h"
#include "core/reports/protocoltemplate.h"
#include "core/reports/reportcontrol.h"
#include "core/session/session.h"

namespace provixm::reports {

using session::WorkingMode;

FinishedTestReport::FinishedTestReport(session::Session& session, data::TDM& dm)
    : session_(session), assembly_(session, dm) {}

bool FinishedTestReport::run(const Options& options) {
    ReportSelection selection;
    selection.Numbers = options.Numbers;
    // Places count from 1 and the arrays from 0. With all three boxes checked and place 2 not in
    // use, Checked becomes true, false, true.
    for (int n = 1; n <= 3; ++n)
        selection.Checked[n - 1] = options.Checked[n - 1] && session_.Stend.inUse(n);
    const bool manual = session_.WorkingMode() == WorkingMode::Manual;
    const QString problem = ReportControl::selectionProblem(manual, selection);
    if (!problem.isEmpty()) {
        session_.ui().showMessage(problem);
        return false;
    }
    if (options.Archive && !archive(selection))
        return false;
    if (!options.TemplatePath.isEmpty() && !protocol(selection, options))
        return false;
    return true;
}

bool FinishedTestReport::archive(const ReportSelection& selection) {
    if (!session_.mayArchive())
        return false;
    assembly_.Build(selection, data_);
    if (!assembly_.WriteArchive(data_))
        return false;
    // Set only after the write has succeeded, so a failed save does not leave the session marked
    // as archived.
    session_.markArchived();
    return true;
}

bool FinishedTestReport::protocol(const ReportSelection& selection, const Options& options) {
    ProtocolTemplate t;
    if (!t.load(options.TemplatePath)) {
        session_.ui().showMessage(ReportControl::NoTemplateFileText);
        return false;
    }
    assembly_.Build(selection, data_);
    std::optional<QString> html = t.render(data_);
    if (html)
        html = ProtocolMetadata::Embed(*html, data_);
    // A template that did not render and a missing Output both end as Failed and share the message
    // below; a cancelled print ends without one.
    const OutputResult result =
        html && options.Output ? options.Output->print(*html) : OutputResult::Failed;
    if (result == OutputResult::Cancelled)
        return false;
    if (result != OutputResult::Done) {
        session_.ui().showMessage(ReportControl::ProtocolFailedText);
        return false;
    }
    assembly_.ProtocolIssued(data_);
    return true;
}

} // namespace provixm::reports
