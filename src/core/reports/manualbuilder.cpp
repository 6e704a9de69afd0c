#include "reports/manualbuilder.h"

#include "reports/reportschema.h"
#include "reports/reporttexts.h"

namespace provixm::reports {

void ManualBuilder::Build(const ReportInput& input, ReportData& data) {
    ReportDataset tip = ReportSchema::TipManual();
    const int r = tip.appendRow();
    tip.setValue(r, "PIndex", 1);
    tip.setValue(r, "PDate", input.Date);
    if (input.TestKey)
        tip.setValue(r, "PPointerTest", *input.TestKey);
    if (input.Tip) {
        const data::TipRecord& t = *input.Tip;
        tip.setValue(r, "PPointerTip", t.PIndex);
        tip.setValue(r, "PTip", t.PTip);
        tip.setValue(r, "PIdentificator", t.PIdentificator);
        tip.setValue(r, "PMaker", t.PMaker.left(50));
        tip.setValue(r, "PClassT", t.PClassT);
        tip.setValue(r, "PUnom", t.PUnom);
        tip.setValue(r, "PInom", t.PInom);
        tip.setValue(r, "PReductRate", t.PReductRate);
        tip.setValue(r, "PIdentReductRate", MeterConstantUnit(t.PEnergy, t.PIdentReductRate));
        // In this dataset the "Тип включения" field names the kind of energy.
        tip.setValue(r, "PPhase", EnergyText(t.PEnergy));
        tip.setValue(r, "PEnergy", t.PEnergy);
        tip.setValue(r, "PImax", t.PImax);
    }
    data.add(tip);

    for (int n = 1; n <= 3; ++n) {
        ReportDataset channel = ReportSchema::Channel(n);
        bool failed = false;
        for (const session::ResultRow& row : input.Channels[n - 1]) {
            const int cr = channel.appendRow();
            channel.setValue(cr, "ID", row.ID);
            channel.setValue(cr, "Index", row.ID);
            channel.setValue(cr, "Result", row.Result);
            channel.setValue(cr, "Middle", row.Middle);
            channel.setValue(cr, "SKO", row.SKO);
            if (row.max)
                channel.setValue(cr, "max", *row.max);
            if (row.min)
                channel.setValue(cr, "min", *row.min);
            // A value on a limit passes; a value without limits has nothing to fail.
            failed =
                failed || (row.max && row.Result > *row.max) || (row.min && row.Result < *row.min);
        }
        ReportDataset position = ReportSchema::Position(n);
        const int pr = position.appendRow();
        position.setValue(pr, "PNumber", input.Number(n));
        position.setValue(pr, "PTotalS",
                          failed ? QStringLiteral("Не годен") : QStringLiteral("Годен"));
        data.add(position);
        data.add(channel);
    }
}

} // namespace provixm::reports
