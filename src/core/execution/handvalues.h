#pragma once

namespace provixm::execution {

// The fields of the manual parameters row (THand) that a manual point is built from.
struct HandValues {
    double PTok = 0;     // nominal current, A
    double PPerI = 0;    // current, % of PTok
    double PKM = 1;      // power factor
    int PLC = 0;         // 0 none, 1 "L", 2 "C"
    double PVoltage = 0; // nominal voltage, V
    double PPerU = 0;    // voltage, % of PVoltage
    double PFreq = 50;   // Hz
    int PTimeS = 0;      // s per measurement, or revolutions counted by hand
    double PkEnergy = 0; // kWh
    double PDop = 0;     // upper error limit, %
    double PDopMin = 0;  // lower error limit, %
    bool PPhaseUA = false;
    bool PPhaseUB = false;
    bool PPhaseUC = false;
    bool PPhaseIA = false;
    bool PPhaseIB = false;
    bool PPhaseIC = false;
};

} // namespace provixm::execution
