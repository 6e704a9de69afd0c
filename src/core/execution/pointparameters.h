#pragma once

#include "core/data/pointkind.h"
#include "core/execution/handvalues.h"
#include "core/execution/regimechoices.h"
#include "core/session/workingmode.h"

#include <cstdint>

namespace provixm::data {
struct TestPoint;
}
namespace provixm::session {
struct TStend;
}

namespace provixm::execution {

// One point as the command programs need it; filled anew before every program.
struct PointParameters {
    double Inom = 0;           // nominal current, A
    double PercentI = 0;       // current, % of Inom
    double Km = 1;             // power factor, -1..1
    int LC = 0;                // load character: 0 none, 1 "L", 2 "C"
    double Unom = 0;           // nominal voltage, V
    int PercentU = 0;          // voltage, % of Unom
    double Frequency = 50;     // Hz
    bool ExternalSync = false; // frequency taken from the mains
    std::uint8_t PhaseMask = 191;
    int TimeChoice = 0;       // 0 = 1 s, 1 = 10 s measuring time
    int TimeS = 0;            // s per error measurement, or minutes of an additional test
    double MeterConstant = 0; // as sent to the stand
    bool Fictive = false;     // fictive-load input
    int OutTelem = 0;         // 0 low-frequency, 1 high-frequency channel 1, 2 manual channel 1
    int KalibView = 0;        // calibrator display: 0 calculated, 1 measured
    double EnergyWh = 0;      // energy to output, Wh
    double ErrorMax = 0;      // upper error limit, %
    double ErrorMin = 0;      // lower error limit, %
    int Diapason = 0;         // converter range number of the meter type
    data::PointKind PointMode = data::PointKind::Error; // of the program point; error when manual
};

// A point of the manual regime: the THand values and the regime panels.
PointParameters ReadManualPointParameters(const HandValues& hand, const RegimeChoices& choices,
                                          const session::TStend& stend);

// The current program point (a TTestBuf row) on the chosen meter type. The fictive load is
// never used in automatic verification.
PointParameters ReadProgramPointParameters(const data::TestPoint& row, const session::TStend& stend,
                                           const RegimeChoices& choices,
                                           session::WorkingMode workingMode);

} // namespace provixm::execution
