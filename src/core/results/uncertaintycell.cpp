/*
 * Fills one uncertainty cell of the point table from a budget already stored in the record;
 * nothing is computed here but the verdict that picks the colour.
 */
#include "core/results/uncertaintycell.h"

#include "core/data/testpoint.h"
#include "core/results/resultsteps.h"
#include "core/results/verdict.h"
#include "core/session/session.h"

namespace provixm::results {

void ShowUncertainty(session::Session& s, const data::TestPoint& point, int channel) {
    const int p = point.PNumPoint1;
    if (!s.PointResults.Contains(p))
        return;
    const session::PointRecord& r = s.PointResults[p];
    const auto& u = r.Uncertainty[channel - 1];
    const int column = session::Session::uncertaintyColumn(channel);
    if (!u) {
        // Writing the blank cell also removes an earlier figure and its yellow.
        s.GridView.SetCell(column, p, QString(), session::kWhite);
        return;
    }
    // The Individual rules passed here make no difference for an error point, whose judgement
    // depends only on the decision rule.
    const PointOutcome o =
        Verdict::judgePoint(point, &r, channel, VerdictRules::Individual, s.DecisionRule);
    s.GridView.SetCell(column, p, ResultFormat(u->Expanded),
                       o.Conditional ? session::kLightYellow : session::kWhite);
}

} // namespace provixm::results
