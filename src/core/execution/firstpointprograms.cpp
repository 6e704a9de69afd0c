/*
 * Issues the step sequences that bring the stand into a regime at the first point. Each program
 * runs the source set-up first and returns false if that fails, before any step of its own. Values
 * given to the stand are also recorded in the shared stand state, so a step that is added or moved
 * must keep its state assignment with it.
 */
#include "firstpointprograms.h"

#include "core/link/conversions.h"
#include "core/link/cp1251.h"
#include "core/session/standstate.h"

#include <algorithm>

namespace provixm::execution {

using link::FloatToStand;

void FirstPointPrograms::timeChoiceStep(const PointParameters& p) {
    // Only 1 selects the first form; any other value is recorded as 0, so the state holds 0 or 1
    // here.
    if (p.TimeChoice == 1) {
        step(";=", "go");
        state().TimeChoice = 1;
    } else {
        step("=", "go");
        state().TimeChoice = 0;
    }
}

void FirstPointPrograms::fictiveStep(const PointParameters& p) {
    if (p.Fictive)
        step("0", "go");
    // Recorded even when no step was issued, so the state also follows a point with the flag off.
    state().Fictive = p.Fictive;
}

bool FirstPointPrograms::StartPowerMeasurement(const PointParameters& p) {
    if (!SendSourceSetup(p))
        return false;
    timeChoiceStep(p);
    step("mode", "CP");
    fictiveStep(p);
    return true;
}

bool FirstPointPrograms::StartCalibrator(const PointParameters& p) {
    if (!SendSourceSetup(p))
        return false;
    step("0", "go");
    step("mode", "CLB");
    if (p.KalibView == 1)
        step("?", "go");
    // Recorded whether or not the "?" step was issued.
    state().KalibView = p.KalibView;
    return true;
}

bool FirstPointPrograms::StartEnergyOutput(const PointParameters& p) {
    if (!SendSourceSetup(p))
        return false;
    step("1", "E");
    step(FloatToStand(p.EnergyWh), "go");
    state().EnergyWh = p.EnergyWh;
    step("=", "go");
    step("mode", "EL");
    return true;
}

bool FirstPointPrograms::StartConverterError(const PointParameters& p) {
    if (!SendSourceSetup(p))
        return false;
    timeChoiceStep(p);
    if (delayOn())
        delayStep();
    // One "?" per converter range; a type without ranges still takes the first.
    for (int i = 0; i < std::max(1, p.Diapason); ++i)
        step("?", "go");
    step("=", "go");
    step("mode", link::cp1251("ПHЧ"));
    return true;
}

bool FirstPointPrograms::StartMeterError(const PointParameters& p) {
    if (!SendSourceSetup(p))
        return false;
    StandState& ss = state();
    // Built once for the three output kinds below, which use the same two texts but differ in the
    // keys they wait for.
    const QByteArray constant = FloatToStand(p.MeterConstant) + "=";
    const QByteArray seconds = FloatToStand(p.TimeS) + "=";
    step("=", "pause");
    switch (p.OutTelem) {
    case 1: // high-frequency output of channel 1
        step("=", "C");
        step("?", "C");
        step(constant, "T");
        ss.MeterConstant = p.MeterConstant;
        step(seconds, "go");
        ss.TimeS = p.TimeS;
        break;
    case 2: // manual counting on channel 1: "SCEI" itself switches the result kind
        step("=", "C");
        step(constant, "T");
        ss.MeterConstant = p.MeterConstant;
        step(";", "P");
        step(seconds, "SCEI");
        ss.TimeS = p.TimeS;
        break;
    default: // the meters' low-frequency outputs
        step("=", "C 0");
        step(constant, "T");
        ss.MeterConstant = p.MeterConstant;
        step(seconds, "go");
        ss.TimeS = p.TimeS;
        break;
    }
    if (p.OutTelem != 2) {
        // The zero test must come first, since 0 is also below 1. A point at 0 % waits for "CC1",
        // one at 0.5 % for the sensitivity key, and one at 1 % or more for "CE".
        if (p.PercentI == 0)
            step("mode", "CC1"); // creep test
        else if (p.PercentI < 1)
            step("mode", link::cp1251("ЧC1")); // sensitivity test
        else
            step("mode", "CE");
    }
    // Reached for the manual output as well, after its own "SCEI" step.
    fictiveStep(p);
    return true;
}

} // namespace provixm::execution
