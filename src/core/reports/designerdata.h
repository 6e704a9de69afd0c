#pragma once

#include "core/reports/reportdata.h"
#include "core/reports/reportselection.h"

namespace provixm::session {
class Session;
}

namespace provixm::reports {

class ReportAssembly;

// The data the template designer previews with: the current test's when a point of it has been
// measured, else the demonstration test's, so a template can be drawn before any test.
class DesignerData {
public:
    // Points of the demonstration test.
    static constexpr int DemoPoints = 12;

    static bool HasTest(const session::Session& session);
    static ReportData For(const session::Session& session, const ReportAssembly& assembly,
                          const ReportSelection& selection);
};

} // namespace provixm::reports
