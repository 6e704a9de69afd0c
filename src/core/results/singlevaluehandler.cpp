/*
 * Takes a payload with one number, adds it to channel 1 of a point's record and shows it according
 * to the working mode. All checks on text, channel, point and record come before the first write,
 * so a rejected message leaves the grids and statistics as they were. In automatic verification
 * the same path also decides when the point has enough values and moves the test on.
 */
#include "singlevaluehandler.h"

#include "core/link/conversions.h"
#include "core/results/resultsteps.h"
#include "core/session/session.h"

namespace provixm::results {

using data::PointKind;
using session::WorkingMode;

void SingleValueHandler::HandleSingleValue(const QByteArray& payload) {
    session::Session& s = session_;
    const auto text = ExtractNumber(payload);
    if (!text || text->isEmpty() || !s.Stend.inUse(1))
        return;
    // An unreadable number is dropped: nothing shown, nothing counted.
    const auto value = link::StandToFloat(*text);
    if (!value)
        return;
    // Manual mode has no program point and collects its values in record 0.
    int p = 0;
    if (s.WorkingMode() != WorkingMode::Manual) {
        const data::TestPoint* point = s.Points.Current();
        if (!point)
            return;
        p = point->PNumPoint1;
    }
    // A point outside the store has no record to write.
    if (!s.PointResults.Contains(p))
        return;

    // The live grid gets the number text as received, without blanks; the point table gets the
    // formatted value.
    s.GridTest.SetText(1, 0, QString::fromLatin1(*text));
    session::PointRecord& r = s.PointResults[p];
    UpdateStatistics(r, 1, *value);
    s.PointResults.RecordChanged(p);

    // Reads the record through a reference when called, so it shows the statistics already updated
    // above. Index 0 is channel 1.
    auto showRow = [&] {
        s.GridView.SetText(1, p, ResultFormat(r.ValueResult[0]));
        s.GridView.SetText(2, p, ResultFormat(r.MeanResult[0]));
        s.GridView.SetText(3, p, ResultFormat(r.SkoResult[0]));
    };
    switch (s.WorkingMode()) {
    case WorkingMode::Manual: {
        // The count after the update numbers the table row and the chart position, so the first
        // value stands at 1.
        const int n = r.CountResult[0];
        s.RXchan1.Append({n, RoundMilli(r.ValueResult[0]), RoundMilli(r.MeanResult[0]),
                          RoundMilli(r.SkoResult[0]), std::nullopt, std::nullopt});
        s.Chart1.Series(1).Add(n, RoundMilli(r.ValueResult[0]), session::kOrange);
        s.Chart1.Series(2).Add(n, RoundMilli(r.MeanResult[0]), session::kOrange);
        s.Chart1.Series(3).Add(n, RoundMilli(r.SkoResult[0]), session::kOrange);
        break;
    }
    case WorkingMode::Adjustment: {
        s.setResultsShown(true);
        showRow();
        // Only error regimes are judged; power and calibrator values stay white.
        const bool judged =
            (s.RBMeasureCH.Checked() && s.RGOutTelem() != 0) || s.RBMeasureP.Checked();
        // The colour judges the latest value, not the mean.
        const session::Rgb colour =
            judged ? ToleranceColour(r.ValueResult[0], s.StandState) : session::kWhite;
        s.GridView.SetColour(1, p, colour);
        s.GridTest.SetColour(1, 0, colour);
        break;
    }
    case WorkingMode::AutoVerification: {
        // The value has already entered the statistics at this point; only display and advance are
        // skipped.
        if (!s.RBMeasureP.Checked())
            break;
        if (s.CurrentPointMode() == PointKind::Error) {
            s.setResultsShown(true);
            r.PointDone = true;
            // Announced a second time because PointDone changed after the first call.
            s.PointResults.RecordChanged(p);
            showRow();
            const session::Rgb colour = ToleranceColour(r.ValueResult[0], s.StandState);
            s.GridView.SetColour(1, p, colour);
            s.GridTest.SetColour(1, 0, colour);
        }
        const data::TestPoint* point = s.Points.Current();
        // With PCountMeasure 3 the third value ends the point. This comes last because advancing
        // may change the current point, and the display above belongs to the old one.
        if (point && r.CountResult[0] >= point->PCountMeasure)
            AdvancePoint(s, control_);
        break;
    }
    default:
        break;
    }
}

} // namespace provixm::results
