/*
 * Picks what the stand does between two points of a running test in two pure steps: TransitionRow
 * turns the result kind just left, the new point's kind and its current into a row number, and
 * TransitionOfRow turns that row into a Transition. The row conditions overlap, so the order of
 * the checks is part of the table.
 */
#include "transitiontable.h"

namespace provixm::execution {

int TransitionRow(session::ResultKind resultKind, data::PointKind pointMode, double percentI) {
    using data::PointKind;
    using session::ResultKind;
    const ResultKind r = resultKind;
    const bool error = r == ResultKind::MeterError;
    const bool pulse = r == ResultKind::Sensitivity || r == ResultKind::Creep;
    const bool counted = r == ResultKind::CounterFinished;
    const bool toCounter = pointMode == PointKind::CountingDevice;
    // Strictly below 1 %: 0.5 is additional, 1.0 is not.
    const bool additional = percentI < 1;
    if (error && toCounter)
        return 1;
    if (error && additional)
        return 2;
    if (pulse && additional)
        return 3;
    // Comes before row 9, so a counting device point at 0.5 % after a finished counter gives 4.
    if (counted && additional)
        return 4;
    // An error point at exactly 1 % after an additional test matches neither 5 nor 6.
    if (r == ResultKind::Sensitivity && percentI > 1 && !toCounter)
        return 5;
    if (r == ResultKind::Creep && percentI > 1 && !toCounter)
        return 6;
    if (counted && pointMode == PointKind::Error)
        return 7;
    if (pulse && toCounter)
        return 8;
    if (counted && toCounter)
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
    // Row 10, and a number outside the table too.
    default:
        return Transition::NextMeterErrorPoint;
    }
}

} // namespace provixm::execution
