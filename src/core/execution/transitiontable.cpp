#include "transitiontable.h"

namespace provixm::execution {

int TransitionRow(int resultKind, int pointMode, double percentI) {
    const int r = resultKind;
    const int k = pointMode;
    const bool additional = percentI < 1;
    if (r == 2 && k == 3)
        return 1;
    if (r == 2 && additional)
        return 2;
    if ((r == 4 || r == 5) && additional)
        return 3;
    if (r == 9 && additional)
        return 4;
    // An error point at exactly 1 % after an additional test matches neither 5 nor 6.
    if (r == 4 && percentI > 1 && k != 3)
        return 5;
    if (r == 5 && percentI > 1 && k != 3)
        return 6;
    if (r == 9 && k == 0)
        return 7;
    if ((r == 4 || r == 5) && k == 3)
        return 8;
    if (r == 9 && k == 3)
        return 9;
    return 10;
}

Transition TransitionOfRow(int row) {
    switch (row) {
    case 1:
    case 8:
        return Transition::NextCountingDevicePoint;
    case 2:
        return Transition::ErrorToAdditionalTest;
    case 3:
        return Transition::StartAdditionalTest;
    case 4:
        return Transition::StartAdditionalTestAfterCounter;
    case 5:
    case 6:
        return Transition::ReturnToErrorMeasurement;
    case 7:
        return Transition::ReturnToErrorMeasurementAfterCounter;
    case 9:
        return Transition::NextEnergyPoint;
    default:
        return Transition::NextMeterErrorPoint;
    }
}

} // namespace provixm::execution
