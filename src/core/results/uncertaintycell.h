#pragma once

namespace provixm::data {
struct TestPoint;
}
namespace provixm::session {
class Session;
}

namespace provixm::results {

// Shows channel 1..3's expanded uncertainty of an error point in the point table's "U, %"
// column: light yellow when the decision rule in force leaves the point "Условно годен",
// empty when the channel has no budget.
void ShowUncertainty(session::Session& session, const data::TestPoint& point, int channel);

} // namespace provixm::results
