#pragma once

#include "core/reports/measurekind.h"

namespace provixm::session {
class Session;
}

namespace provixm::reports {

// The kind of error test the regime buttons of the test window stand at: meter error for
// RBMeasureCH, converter error for RBMeasureP, none for every other regime.
MeasureKind MeasureKindOf(const session::Session& session);

} // namespace provixm::reports
