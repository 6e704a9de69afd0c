/*
 * Gathers one test point into a PointParameters, either from the manual entry or from a program
 * row, so that the command programs can treat both alike. Manual points take nominal voltage and
 * current from the hand values, program points from the meter type. In both cases the meter
 * constant is worked out from the type's constant and unit code.
 */
#include "pointparameters.h"

#include "core/data/phasemask.h"
#include "core/data/testpoint.h"
#include "core/execution/meterconstant.h"
#include "core/session/tstend.h"

#include <cmath>

namespace provixm::execution {

PointParameters ReadManualPointParameters(const HandValues& hand, const RegimeChoices& choices,
                                          const session::TStend& stend) {
    PointParameters p;
    p.Inom = hand.PTok;
    p.PercentI = hand.PPerI;
    p.Km = hand.PKM;
    p.LC = hand.PLC;
    p.Unom = hand.PVoltage;
    // The stand takes whole percent of voltage; halves go to the even neighbour.
    p.PercentU = int(std::nearbyint(hand.PPerU));
    p.Frequency = hand.PFreq;
    p.ExternalSync = choices.FregOut;
    p.PhaseMask = data::PhaseMask(hand.PPhaseUA, hand.PPhaseUB, hand.PPhaseUC, hand.PPhaseIA,
                                  hand.PPhaseIB, hand.PPhaseIC);
    // The power regime has a time choice of its own; every other regime uses TimePreobr.
    p.TimeChoice = choices.Regim == Regime::Power ? choices.TimePower : choices.TimePreobr;
    p.TimeS = hand.PTimeS;
    p.MeterConstant = MeterConstant(stend.ReductRate, stend.ReductRateUnit);
    p.Fictive = choices.Fictive;
    p.OutTelem = choices.OutTelem;
    p.KalibView = choices.Kalib;
    // Converts kWh to Wh, so an entry of 0.25 becomes 250.
    p.EnergyWh = hand.PkEnergy * 1000;
    p.ErrorMax = hand.PDop;
    p.ErrorMin = hand.PDopMin;
    p.Diapason = stend.Diapason;
    p.PointMode = data::PointKind::Error;
    return p;
}

PointParameters ReadProgramPointParameters(const data::TestPoint& row, const session::TStend& stend,
                                           const RegimeChoices& choices,
                                           session::WorkingMode workingMode) {
    PointParameters p;
    p.Inom = stend.Inom;
    p.PercentI = row.PPersentI;
    p.Km = row.PKM;
    p.LC = row.PLC;
    p.Unom = stend.Unom;
    p.PercentU = row.PPersentU;
    p.Frequency = row.PFrequency;
    p.ExternalSync = choices.FregOutA;
    p.PhaseMask = data::PhaseMask(row.PPhaseUA, row.PPhaseUB, row.PPhaseUC, row.PPhaseIA,
                                  row.PPhaseIB, row.PPhaseIC);
    p.TimeChoice = choices.TimePreobr;
    p.TimeS = row.PTimeS;
    p.MeterConstant = MeterConstant(stend.ReductRate, stend.ReductRateUnit);
    p.Fictive = workingMode == session::WorkingMode::AutoVerification ? false : choices.FictiveA;
    p.OutTelem = choices.OutTelem;
    // Program points use the calculated display, whatever choices.Kalib holds.
    p.KalibView = 0;
    p.EnergyWh = row.PEnergy * 1000;
    p.ErrorMax = row.PMeasureMax;
    p.ErrorMin = row.PMeasureMin;
    p.Diapason = stend.Diapason;
    p.PointMode = row.PMode;
    return p;
}

} // namespace provixm::execution
