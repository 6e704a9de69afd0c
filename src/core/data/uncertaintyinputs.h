#pragma once

namespace provixm::data {

// What the stand's equipment contributes to the uncertainty of a measured error. The laboratory
// settings supply it; the reference meter the stand uses now, when one is recorded, gives the
// reference class.
struct UncertaintyInputs {
    // Accuracy class of the reference meter: its maximum permissible error at power factor 1, %.
    double ReferenceClass = 0.05;
    // The error calculator's display step, %: the last digit of the error it reports.
    double DisplayStep = 0.001;
    // Standard uncertainty taken for repeatability when a point has one value only, %.
    double SingleValueRepeatability = 0.01;
    // Half-width of the deviation of the set voltage and current from the point's values, % of
    // the set value; 0 leaves the influence out.
    double VoltageDeviation = 0;
    double CurrentDeviation = 0;
    // Change of the meter's error per % of current deviation, %/%: no meter type data give it,
    // so it is 0 unless supplied.
    double CurrentSensitivity = 0;
};

} // namespace provixm::data
