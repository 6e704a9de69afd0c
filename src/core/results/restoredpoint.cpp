/*
 * Puts a saved record of a point back into the session: it replaces the stored record, rebuilds
 * the uncertainty budget and redraws the point's row in the point table. Limits and verdicts come
 * from the point passed in, which need not be the current one. A point outside the store is
 * skipped.
 */
#include "core/results/restoredpoint.h"

#include "core/data/testpoint.h"
#include "core/results/resultsteps.h"
#include "core/results/uncertaintybudget.h"
#include "core/results/uncertaintycell.h"
#include "core/session/session.h"

namespace provixm::results {

using data::PointKind;

void ShowRestoredPoint(session::Session& s, const data::TestPoint& point,
                       const session::PointRecord& record) {
    const int p = point.PNumPoint1;
    if (!s.PointResults.Contains(p))
        return;
    s.PointResults[p] = record;
    // The budget follows from the values, so a continued test has it as if never interrupted.
    for (int c = 1; c <= 3; ++c)
        UncertaintyBudget::Update(s, point, s.PointResults[p], c);
    // The colours follow the point's own limits, not those of the point now set up.
    session::StandState limits = s.StandState;
    // This changes a copy, so the session's own limits stay as set. A value of 0.8 at a point with
    // limits 1.0 and -1.0 is judged by these, even if the stand is now set to 0.5.
    limits.ErrorMax = point.PMeasureMax;
    limits.ErrorMin = point.PMeasureMin;
    for (int c = 1; c <= 3; ++c) {
        const int i = c - 1;
        // A count of 0 means nothing was recorded, so a pulse test shows no verdict here rather
        // than "Нет".
        if (!s.Stend.inUse(c) || record.CountResult[i] == 0)
            continue;
        switch (point.PMode) {
        case PointKind::Error:
        case PointKind::WarmUp:
            s.setResultsShown(true);
            s.GridView.SetCell(3 * c - 2, p, ResultFormat(record.ValueResult[i]),
                               ToleranceColour(record.ValueResult[i], limits));
            s.GridView.SetCell(3 * c - 1, p, ResultFormat(record.MeanResult[i]),
                               ToleranceColour(record.MeanResult[i], limits));
            s.GridView.SetText(3 * c, p, ResultFormat(record.SkoResult[i]));
            ShowUncertainty(s, point, c);
            break;
        case PointKind::Sensitivity:
        case PointKind::Creep: {
            // Same rule as in PulseTestHandler::ShowPulseVerdicts, which cannot serve here because
            // it judges the current point and also writes to GridTest.
            const bool pulsed = record.CountResult[i] == 3;
            const bool passed = point.PMode == PointKind::Sensitivity ? pulsed : !pulsed;
            s.GridView.SetCell(3 * c - 2, p, pulsed ? QStringLiteral("Есть") : QStringLiteral("Нет"),
                               passed ? session::kWhite : session::kLightRed);
            break;
        }
        case PointKind::CountingDevice:
            s.setResultsShown(true);
            s.GridView.SetCell(3 * c - 2, p, ResultFormat(record.ValueResult[i]),
                               ToleranceColour(record.ValueResult[i], limits));
            break;
        }
    }
    // Reported once, after the record and its budget are complete.
    s.PointResults.RecordChanged(p);
}

} // namespace provixm::results
