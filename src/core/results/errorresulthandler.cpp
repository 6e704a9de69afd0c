/*
 * Takes one error measurement from the stand, adds it to the statistics of its channel and point,
 * and shows the result. HandleErrorResult finds the channel and the record, updates the record,
 * then branches by working mode: manual work fills a list and a chart, adjustment fills the point
 * table, and automatic verification also checks whether the point is complete. Manual mode works
 * on record 0, the other modes on the record of the current point.
 */
#include "errorresulthandler.h"

#include "core/link/conversions.h"
#include "core/results/resultsteps.h"
#include "core/results/uncertaintybudget.h"
#include "core/results/uncertaintycell.h"
#include "core/session/session.h"

#include <algorithm>
#include <cmath>

namespace provixm::results {

using data::PointKind;
using session::WorkingMode;

void ErrorResultHandler::HandleErrorResult(const QByteArray& payload) {
    session::Session& s = session_;
    // Channels run from 1 to 3 and index the arrays as c - 1; 0 means that no marker was found.
    const int c = ChannelByMarkers(payload, "C1", "C2", "C3");
    if (c == 0)
        return;
    const auto text = ExtractNumber(payload, 2);
    if (!text || text->isEmpty() || !s.Stend.inUse(c))
        return;
    // An unreadable number is dropped: nothing shown, nothing counted.
    const auto value = link::StandToFloat(*text);
    if (!value)
        return;

    int p = 0;
    int limit = -1; // only automatic verification limits the values per point
    const data::TestPoint* point = nullptr;
    if (s.WorkingMode() != WorkingMode::Manual) {
        point = s.Points.Current();
        if (!point)
            return;
        p = point->PNumPoint1;
        if (s.WorkingMode() == WorkingMode::AutoVerification)
            limit = point->PCountMeasure;
    }
    // A point outside the store has no record to write.
    if (!s.PointResults.Contains(p))
        return;

    session::PointRecord& r = s.PointResults[p];
    const int i = c - 1;
    // With PCountMeasure 5, a sixth value from a fast channel is not counted while slower channels
    // catch up. The switch below still runs for it, so completion is checked again.
    if (limit < 0 || r.CountResult[i] < limit) {
        s.GridTest.SetText(i, 1, QString::fromLatin1(*text));
        const long double v = *value;
        // Saved first because UpdateStatistics puts the new value into ValueResult.
        const long double worst = r.ValueResult[i];
        UpdateStatistics(r, c, v);
        if (point)
            UncertaintyBudget::Update(s, *point, r, c);
        // The value shown is the worst one; on equal magnitudes the earlier one stays.
        const bool replaces = s.WorkingMode() == WorkingMode::Manual || r.CountResult[i] == 1 ||
                              std::fabs(worst) < std::fabs(v);
        // After 0.42, a new -0.50 stays as the worst value. A new 0.30 has gone into the
        // statistics, but 0.42 is put back here.
        if (!replaces)
            r.ValueResult[i] = worst;
        s.PointResults.RecordChanged(p);
    }

    switch (s.WorkingMode()) {
    case WorkingMode::Manual:
        ShowManual(c);
        break;
    case WorkingMode::Adjustment:
        ShowInPointTable(c, p);
        break;
    case WorkingMode::AutoVerification:
        if (s.CurrentPointMode() == PointKind::Error) {
            // Set from the first value on, not at completion. RecordChanged is called again
            // because the flag changes after the call above.
            r.PointDone = true;
            s.PointResults.RecordChanged(p);
            ShowInPointTable(c, p);
        }
        // Comes last because it may advance the run, while the display above works on the current
        // point.
        CheckCompletion(p);
        break;
    default:
        break;
    }
}

void ErrorResultHandler::ShowManual(int c) {
    session::Session& s = session_;
    const session::PointRecord& r = s.PointResults[0];
    const int i = c - 1;
    const int n = r.CountResult[i];
    s.setResultsShown(true);
    // RoundMilli affects only the figures shown; the record keeps its full precision.
    s.RXchan(c).Append({n, RoundMilli(r.ValueResult[i]), RoundMilli(r.MeanResult[i]),
                        RoundMilli(r.SkoResult[i]), s.StandState.ErrorMax, s.StandState.ErrorMin});
    s.Chart1.ChannelSeries(c, 0).Add(n, RoundMilli(r.ValueResult[i]), session::ChannelColour(c));
    s.Chart1.ChannelSeries(c, 1).Add(n, RoundMilli(r.MeanResult[i]), session::ChannelColour(c));
    s.Chart1.ChannelSeries(c, 2).Add(n, RoundMilli(r.SkoResult[i]), session::ChannelColour(c));
    // The tolerance lines reach as far as the channel with the most values.
    const int reach = std::max(
        {s.Chart1.Series(1).Count(), s.Chart1.Series(4).Count(), s.Chart1.Series(7).Count()});
    // With 5, 3 and 0 values in the channels, both lines get a point at 5.
    s.Chart1.Series(10).Add(reach, s.StandState.ErrorMax, session::kRed);
    s.Chart1.Series(11).Add(reach, s.StandState.ErrorMin, session::kRed);
    s.GridTest.SetColour(i, 1, ToleranceColour(r.ValueResult[i], s.StandState));
}

void ErrorResultHandler::ShowInPointTable(int c, int p) {
    session::Session& s = session_;
    const session::PointRecord& r = s.PointResults[p];
    const int i = c - 1;
    s.setResultsShown(true);
    const session::Rgb worst = ToleranceColour(r.ValueResult[i], s.StandState);
    // Each channel owns three columns: channel 2 has 4, 5 and 6. SkoResult is not compared with
    // the limits, so its cell gets text without a colour.
    s.GridView.SetCell(3 * c - 2, p, ResultFormat(r.ValueResult[i]), worst);
    s.GridView.SetCell(3 * c - 1, p, ResultFormat(r.MeanResult[i]),
                       ToleranceColour(r.MeanResult[i], s.StandState));
    s.GridView.SetText(3 * c, p, ResultFormat(r.SkoResult[i]));
    if (const data::TestPoint* point = s.Points.Current())
        ShowUncertainty(s, *point, c);
    s.GridTest.SetColour(i, 1, worst);
}

void ErrorResultHandler::CheckCompletion(int p) {
    session::Session& s = session_;
    const data::TestPoint* point = s.Points.Current();
    if (!point)
        return;
    const session::PointRecord& r = s.PointResults[p];
    int active = 0;
    int done = 0;
    for (int c = 1; c <= 3; ++c) {
        // With channels 1 and 3 in use, PCountMeasure 5 and counts 5 and 4, active is 2 and done
        // is 1, so the point stays. If channel 3 goes into error, both become 1 and the next
        // message from channel 1 advances the run.
        if (!s.Stend.inUse(c) || s.ChannelError[c - 1])
            continue;
        ++active;
        if (r.CountResult[c - 1] >= point->PCountMeasure)
            ++done;
    }
    // A channel in error leaves the count; with none left the point is over.
    if (active == 0 || done >= active)
        AdvancePoint(s, control_);
}

} // namespace provixm::results
