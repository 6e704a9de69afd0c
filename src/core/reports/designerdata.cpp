/*
 * Picks the preview data for the template designer: one finished point in the session is enough to
 * have the assembly build the selection, and otherwise, or when that build throws, the
 * demonstration test stands in.
 */
#include "core/reports/designerdata.h"

#include "core/reports/demoreportdata.h"
#include "core/reports/reportassembly.h"
#include "core/session/session.h"

#include <exception>

namespace provixm::reports {

bool DesignerData::HasTest(const session::Session& session) {
    for (int p = 0; p < session.PointResults.Size(); ++p)
        if (session.PointResults[p].PointDone)
            return true;
    return false;
}

ReportData DesignerData::For(const session::Session& session, const ReportAssembly& assembly,
                             const ReportSelection& selection) {
    if (HasTest(session)) {
        // Local to this branch, so anything a throwing Build had already added is dropped.
        ReportData data;
        try {
            assembly.Build(selection, data);
            return data;
        } catch (const std::exception&) {
            // A test whose data cannot be built is previewed as the demonstration.
        }
    }
    return DemoReportData::All(DemoPoints);
}

} // namespace provixm::reports
