/*
 * Numbers a program's points by their place and supplies the starting values of a new one.
 */
#include "core/catalog/testprogram.h"

namespace provixm::catalog {

void TestProgram::Renumber() {
    // Points numbered 1, 3, 4 after a removal become 1, 2, 3.
    for (int i = 0; i < Points.size(); ++i) {
        Points[i].PNumPoint1 = i + 1;
        Points[i].PNumPoint = i + 1;
    }
}

// The number is not assigned here; Renumber gives it.
data::TestPoint TestProgram::DefaultPoint() {
    data::TestPoint p;
    p.PPersentU = 100;
    p.PPhaseUA = p.PPhaseUB = p.PPhaseUC = true;
    p.PPersentI = 100;
    p.PPhaseIA = p.PPhaseIB = p.PPhaseIC = true;
    p.PKM = 1;
    p.PLC = 0;
    p.PFrequency = 50;
    p.PTimeS = 5;
    p.PMeasureMax = 1;
    p.PMeasureMin = -1;
    p.PCountMeasure = 3;
    p.PMode = data::PointKind::Error;
    return p;
}

} // namespace provixm::catalog
