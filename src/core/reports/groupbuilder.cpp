/*
 * Builds the two group datasets from the program's points and their recorded results. The first
 * pass makes one row per point that counts and fills in the outcome of the selected places; the
 * second gives the checked places their overall verdict. Verdict does the judging and
 * GroupRowBuilder knows the columns, so this code only decides which place and which setter apply.
 */
#include "core/reports/groupbuilder.h"

#include "core/reports/grouprowbuilder.h"
#include "core/reports/reportschema.h"
#include "core/results/verdict.h"

namespace provixm::reports {

using data::PointKind;

namespace {

// Passed to counts, judgePoint and judgePlace alike, so that the choice of rows and the verdicts
// follow the same rules.
constexpr results::VerdictRules kRules = results::VerdictRules::Group;

} // namespace

void GroupBuilder::BuildGroupData(const ReportInput& input, ReportData& data) {
    ReportDataset numbers = GroupRowBuilder::numbers();
    ReportDataset group = ReportSchema::Group();
    for (int n = 1; n <= 3; ++n)
        if (input.Checked(n))
            GroupRowBuilder::setNumber(numbers, n, input.Number(n));

    for (const data::TestPoint& p : input.Points) {
        const session::PointRecord* record = input.Record(p.PNumPoint1);
        // A skipped point leaves no gap in PIndex, but NumPoint keeps the program's number: if
        // points 1 and 3 count, their rows have PIndex 1 and 2.
        if (!results::Verdict::counts(p, record, kRules))
            continue;
        GroupRowBuilder::Row row = GroupRowBuilder::programPoint(p, p.PNumPoint1, input.Tip);
        for (int n = 1; n <= 3; ++n) {
            if (!input.Selected(n))
                continue;
            const results::PointOutcome o =
                results::Verdict::judgePoint(p, record, n, kRules, input.DecisionRule);
            // An unjudged place only leaves its own columns unset; the row is still appended for
            // the others.
            if (!o.Judged)
                continue;
            switch (p.PMode) {
            case PointKind::Error: {
                const auto& u = record->Uncertainty[n - 1];
                GroupRowBuilder::setError(row, n, o.Value, double(record->SkoResult[n - 1]),
                                          u ? std::optional<double>(u->Expanded) : std::nullopt);
                break;
            }
            case PointKind::CountingDevice:
                GroupRowBuilder::setCountingDevice(row, n, o.Passed);
                break;
            default:
                GroupRowBuilder::setPulse(row, n, o.Pulsed);
                break;
            }
        }
        GroupRowBuilder::append(row, group);
    }

    // A place's verdict needs a value at the last point of the program; its columns count only
    // when it is selected.
    for (int n = 1; n <= 3; ++n) {
        if (!input.Checked(n))
            continue;
        const results::PlaceVerdict v = results::Verdict::judgePlace(input.Points, input.Results, n,
                                                                     kRules, input.DecisionRule);
        if (v.Total)
            GroupRowBuilder::setResult(numbers, n,
                                       input.Selected(n) ? results::Verdict::totalText(v)
                                                         : results::Verdict::fitText(true));
    }
    data.add(numbers);
    data.add(group);
}

} // namespace provixm::reports
