/*
 * Copies a meter type's record and the places in use into one value of its own, field by field, so
 * a later change to the source record does not reach a copy already taken.
 */
#include "core/session/tstend.h"

namespace provixm::session {

TStend TStend::fromTip(const data::TipRecord& tip, const std::array<bool, 3>& channelInUse) {
    TStend s;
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

} // namespace provixm::session
