#pragma once

namespace provixm::session {

// The uncertainty budget of one place's error at one point, every figure a standard
// uncertainty in % of the error except the expanded one (k = 2).
struct PointUncertainty {
    double Reference = 0;     // the reference meter's maximum permissible error, rectangular
    double Resolution = 0;    // the error calculator's display step, rectangular
    double Repeatability = 0; // standard deviation of the mean (Type A), or the stated minimum
    double Voltage = 0;       // the meter's response to the set voltage's deviation
    double Current = 0;       // the meter's response to the set current's deviation
    double Combined = 0;
    double Expanded = 0;
};

} // namespace provixm::session
