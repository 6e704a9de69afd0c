#pragma once

#include "core/session/regime.h"

namespace provixm::execution {

using session::Regime;

// The operator's regime choices of the test window that the point readers take into account.
struct RegimeChoices {
    Regime Regim = Regime::Power; // the checked regime button (RBPower .. RBEnergy)
    int TimePower = 0;            // RGtimePower: 0 = 1 s, 1 = 10 s
    int TimePreobr = 0;           // RGTimePreobr: 0 = 1 s, 1 = 10 s
    int OutTelem = 0;             // RGOutTelem: 0 low-frequency, 1 high-frequency, 2 manual
    int Kalib = 0;                // RGKalib: 0 calculated, 1 measured power shown
    bool FregOut = false;         // DBFregOut "Внеш. синхр." of the manual panel
    bool FregOutA = false;        // DBFregOutA "Внеш. синхр" of the program side panel
    bool Fictive = false;         // DBFictive "Ввод фиктивного" of the manual panel
    bool FictiveA = false; // DBFictiveA "Ввод фиктивного" of the program side panel
};

} // namespace provixm::execution
