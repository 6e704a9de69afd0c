/*
 * Builds the manual-mode datasets: first the meter type row, then a result table and a verdict for
 * each of the three places. The common type columns come from MeterTypeRow, and the limits are
 * checked by Verdict while the results are being copied.
 */
#include "core/reports/manualbuilder.h"

#include "core/reports/metertyperow.h"
#include "core/reports/reportschema.h"
#include "core/reports/reporttexts.h"
#include "core/results/verdict.h"

namespace provixm::reports {

void ManualBuilder::Build(const ReportInput& input, ReportData& data) {
    ReportDataset tip = ReportSchema::TipManual();
    const int r = MeterTypeRow::addCommon(input, tip, 50);
    if (input.Tip) {
        const data::TipRecord& t = *input.Tip;
        // Here the column takes the unit as text; in "Тип" the same column holds the raw value and
        // the text has a column of its own.
        tip.setValue(r, "PIdentReductRate", MeterConstantUnit(t.PEnergy, t.PIdentReductRate));
        // In this dataset the "Тип включения" field names the kind of energy.
        tip.setValue(r, "PPhase", EnergyText(t.PEnergy));
    }
    data.add(tip);

    for (int n = 1; n <= 3; ++n) {
        ReportDataset channel = ReportSchema::Channel(n);
        // Declared inside the loop so that a failure in one channel does not reach the next place.
        // Once true it stays true: a single result outside its limits fails the place, whatever
        // follows.
        bool failed = false;
        for (const session::ResultRow& row : input.Channels[n - 1]) {
            const int cr = channel.appendRow();
            channel.setValue(cr, "ID", row.ID);
            channel.setValue(cr, "Index", row.ID);
            channel.setValue(cr, "Result", row.Result);
            channel.setValue(cr, "Middle", row.Middle);
            channel.setValue(cr, "SKO", row.SKO);
            // A limit the result does not have is left unset, not written as 0, which would read
            // as a real limit.
            if (row.max)
                channel.setValue(cr, "max", *row.max);
            if (row.min)
                channel.setValue(cr, "min", *row.min);
            failed = failed || !results::Verdict::withinLimits(row.Result, row.min, row.max);
        }
        ReportDataset position = ReportSchema::Position(n);
        const int pr = position.appendRow();
        position.setValue(pr, "PNumber", input.Number(n));
        position.setValue(pr, "PTotalS", results::Verdict::fitText(!failed));
        data.add(position);
        data.add(channel);
    }
}

} // namespace provixm::reports
