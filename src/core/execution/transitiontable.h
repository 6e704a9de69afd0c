#pragma once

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

// The row of the transition table (1..10) for the result kind the previous point left (2 error,
// 4 sensitivity, 5 creep, 9 counting device finished), the new point's PMode and its current
// percentage. The first matching row applies.
int TransitionRow(int resultKind, int pointMode, double percentI);

// The program of a row.
Transition TransitionOfRow(int row);

} // namespace provixm::execution
