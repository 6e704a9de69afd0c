#pragma once

#include "core/data/pointkind.h"

#include <QString>

namespace provixm::data {

// One row of TTestBuf, the working copy of the loaded test program.
struct TestPoint {
    int PIndex = 0;
    int PNumPointBuf = 0;
    int PNumPoint = 0;
    int PNumPoint1 = 0;   // running number 1..n; 0 for the warm-up row
    int PPersentU = 0;
    bool PPhaseUA = false;
    bool PPhaseUB = false;
    bool PPhaseUC = false;
    double PPersentI = 0;
    bool PPhaseIA = false;
    bool PPhaseIB = false;
    bool PPhaseIC = false;
    double PKM = 1;
    int PLC = 0;          // 0 none, 1 "L", 2 "C"
    double PFrequency = 50;
    int PTimeS = 0;       // s for error points, min for additional tests
    double PMeasureMax = 0;
    double PMeasureMin = 0;
    int PCountMeasure = 0;
    double PEnergy = 0;   // kWh
    QString PTarif;
    PointKind PMode = PointKind::Error;
};

} // namespace provixm::data
