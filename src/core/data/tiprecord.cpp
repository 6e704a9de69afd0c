/*
 * Carries a meter type from a dataset row into a TipRecord, and from there into the stand record
 * of a session.
 */
#include "core/data/tiprecord.h"

#include "core/data/dataset.h"

namespace provixm::data {

// Fields are fetched by column name, so the dataset's column order does not matter, but a renamed
// column has to be renamed here too. Text that cannot be converted to a number reads as 0.
TipRecord TipRecord::FromDataset(const Dataset& d, int row) {
    TipRecord r;
    r.PIndex = d.value(row, QStringLiteral("PIndex")).toInt();
    r.PTip = d.value(row, QStringLiteral("PTip")).toString();
    r.PIdentificator = d.value(row, QStringLiteral("PIdentificator")).toString();
    r.PMaker = d.value(row, QStringLiteral("PMaker")).toString();
    r.PClassT = d.value(row, QStringLiteral("PClassT")).toDouble();
    r.PUnom = d.value(row, QStringLiteral("PUnom")).toDouble();
    r.PInom = d.value(row, QStringLiteral("PInom")).toDouble();
    r.PReductRate = d.value(row, QStringLiteral("PReductRate")).toDouble();
    r.PIdentReductRate = d.value(row, QStringLiteral("PIdentReductRate")).toInt();
    r.PPhase = d.value(row, QStringLiteral("PPhase")).toInt();
    r.PEnergy = d.value(row, QStringLiteral("PEnergy")).toInt();
    r.PCenaDel = d.value(row, QStringLiteral("PCenaDel")).toDouble();
    r.PImax = d.value(row, QStringLiteral("PImax")).toDouble();
    r.PInstrument = d.value(row, QStringLiteral("PInstrument")).toInt();
    r.PDiapason = d.value(row, QStringLiteral("PDiapason")).toInt();
    return r;
}

// PPhase and PEnergy are not passed on, so code that needs them must take them from the TipRecord.
// Members of TStend not assigned here keep the values its construction gives them.
session::TStend stendFromTipRecord(const TipRecord& tip, const std::array<bool, 3>& channelInUse) {
    session::TStend s;
    s.ChannelInUse = channelInUse;
    s.TypeName = tip.PTip;
    s.TypeIndex = tip.PIndex;
    s.Identifier = tip.PIdentificator;
    s.Maker = tip.PMaker;
    s.AccuracyClass = tip.PClassT;
    s.Unom = tip.PUnom;
    s.Inom = tip.PInom;
    s.ReductRate = tip.PReductRate;
    s.ReductRateUnit = tip.PIdentReductRate;
    s.DivisionValue = tip.PCenaDel;
    s.Imax = tip.PImax;
    s.Diapason = tip.PDiapason;
    s.Instrument = tip.PInstrument;
    return s;
}

} // namespace provixm::data
