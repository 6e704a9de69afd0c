#pragma once

#include "core/data/pointkind.h"
#include "core/session/resultkind.h"

namespace provixm::execution {

// The program that takes the stand from the point just left to the next one in the meter error
// regime while a test runs.
enum class Transition {
    NextCountingDevicePoint,              // rows 1 and 8
    ErrorToAdditionalTest,                // row 2
    StartAdditionalTest,                  // row 3: "?" first
    StartAdditionalTestAfterCounter,      // row 4: "?" and "=" first
    ReturnToErrorMeasurement,             // rows 5 and 6
    ReturnToErrorMeasurementAfterCounter, // row 7: "?" and "=" first
    NextEnergyPoint,                      // row 9
    NextMeterErrorPoint,                  // row 10
};

// The row of the transition table (1..10) for the result kind the previous point left (meter
// error, sensitivity, creep, counting device finished), the new point's kind and its current
// percentage. The first matching row applies.
int TransitionRow(session::ResultKind resultKind, data::PointKind pointMode, double percentI);

// The program of a row.
Transition TransitionOfRow(int row);

} // namespace provixm::execution
