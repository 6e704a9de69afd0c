/*
 * Writes the meter type into a single dataset row. addCommon appends the row with the columns
 * shared by both type datasets and returns its index, so that the caller can add its own columns
 * to the same row; tip() does so for "Тип".
 */
#include "core/reports/metertyperow.h"

#include "core/reports/reportschema.h"
#include "core/reports/reporttexts.h"

namespace provixm::reports {

int MeterTypeRow::addCommon(const ReportInput& input, ReportDataset& d, int makerLength) {
    const int r = d.appendRow();
    d.setValue(r, "PIndex", 1);
    d.setValue(r, "PDate", input.Date);
    if (input.TestKey)
        d.setValue(r, "PPointerTest", *input.TestKey);
    // The row is already appended with its date, so a report without a meter type still has one
    // row to read.
    if (!input.Tip)
        return r;
    const data::TipRecord& t = *input.Tip;
    d.setValue(r, "PPointerTip", t.PIndex);
    d.setValue(r, "PTip", t.PTip);
    d.setValue(r, "PIdentificator", t.PIdentificator);
    // Cuts the name to its first `makerLength` characters; a shorter one stays whole.
    d.setValue(r, "PMaker", t.PMaker.left(makerLength));
    d.setValue(r, "PClassT", t.PClassT);
    d.setValue(r, "PUnom", t.PUnom);
    d.setValue(r, "PInom", t.PInom);
    d.setValue(r, "PReductRate", t.PReductRate);
    d.setValue(r, "PEnergy", t.PEnergy);
    d.setValue(r, "PImax", t.PImax);
    return r;
}

ReportDataset MeterTypeRow::tip(const ReportInput& input) {
    ReportDataset d = ReportSchema::Tip();
    const int r = addCommon(input, d, ProtocolMakerLength);
    if (!input.Tip)
        return d;
    const data::TipRecord& t = *input.Tip;
    d.setValue(r, "PIdentReductRate", t.PIdentReductRate);
    // Columns ending in S hold the printable text of the value stored beside them.
    d.setValue(r, "PIdentReductRateS", MeterConstantUnit(t.PEnergy, t.PIdentReductRate));
    d.setValue(r, "PPhase", t.PPhase);
    d.setValue(r, "PPhaseS", PhaseText(t.PPhase));
    d.setValue(r, "PEnergyS", EnergyText(t.PEnergy));
    d.setValue(r, "PDiapason", t.PDiapason);
    d.setValue(r, "PDiapasonS", DiapasonText(t.PDiapason));
    return d;
}

} // namespace provixm::reports
