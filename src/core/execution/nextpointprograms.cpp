/*
 * Builds the command steps that take the stand from its present state to the next point. Each
 * program first runs a source set-up routine, then compares the point with the shared stand state
 * or follows a fixed sequence for the transition. Values that were sent are recorded in that
 * state, so the next program compares against what the stand will have. The power factor text must
 * be made before Km and LC are recorded, because it is formed from the old state and the new point
 * together.
 */
#include "nextpointprograms.h"

#include "core/data/testpoint.h"
#include "core/execution/commandtexts.h"
#include "core/link/conversions.h"
#include "core/session/session.h"
#include "core/session/standstate.h"

#include <cmath>
#include <optional>

namespace provixm::execution {

using data::PointKind;
using session::ResultKind;

using link::FloatToStand;
using V = PowerFactorVariant;

namespace {

// Km is compared exactly, without a tolerance, so the smallest difference in the stored value
// counts as a new power factor.
bool powerFactorDiffers(const PointParameters& p, const StandState& ss) {
    return p.Km != ss.Km || p.LC != ss.LC;
}

// Looks up by point number, not by row index. The first match wins, and nullptr means that no row
// has the number.
const data::TestPoint* rowOfPoint(const QVector<data::TestPoint>& rows, int number) {
    for (const auto& row : rows) {
        if (row.PNumPoint1 == number)
            return &row;
    }
    return nullptr;
}

} // namespace

// Power factor and time choice share one sequence, so the power factor text is sent even when only
// the time choice differs.
bool NextPointPrograms::powerFactorAndTimeStep(const PointParameters& p) {
    StandState& ss = state();
    if (!powerFactorDiffers(p, ss) && p.TimeChoice == ss.TimeChoice)
        return false;
    step(";", "C");
    step(*PowerFactorText(V::K1, p, ss), "T");
    // A time choice going from 0 to 1 ends with ";=", while a new power factor with the same time
    // choice ends with "=".
    step(p.TimeChoice != ss.TimeChoice ? ";=" : "=", "go");
    ss.Km = p.Km;
    ss.LC = p.LC;
    ss.TimeChoice = p.TimeChoice;
    return true;
}

bool NextPointPrograms::NextPowerPoint(const PointParameters& p) {
    bool changed = UpdateSourceSetup(p);
    // The |= does not short-circuit, so these steps are enqueued even when the source set-up has
    // already changed something.
    changed |= powerFactorAndTimeStep(p);
    // The same "0" goes out whether the load is being switched on or off, so the decision rests
    // entirely on the recorded state being right.
    if (p.Fictive != state().Fictive) {
        step("0", "go");
        changed = true;
    }
    state().Fictive = p.Fictive;
    return changed;
}

bool NextPointPrograms::NextCalibratorPoint(const PointParameters& p) {
    StandState& ss = state();
    bool changed = UpdateSourceSetup(p);
    bool answered = false;
    if (powerFactorDiffers(p, ss)) {
        step(";", "C");
        step(*PowerFactorText(V::K1, p, ss), "CLB");
        ss.Km = p.Km;
        ss.LC = p.LC;
        changed = answered = true;
    }
    if (p.KalibView != ss.KalibView) {
        step("?", "CLB");
        changed = answered = true;
    }
    ss.KalibView = p.KalibView;
    // Only a source change on its own gets here unanswered, since the power factor and display
    // steps above already end with "CLB".
    if (changed && !answered)
        step("mode", "CLB");
    return changed;
}

// The energy is sent each time, without comparing it with the recorded value.
void NextPointPrograms::energySteps(const PointParameters& p) {
    step(FloatToStand(p.EnergyWh), "go");
    state().EnergyWh = p.EnergyWh;
    step("=", "go");
}

bool NextPointPrograms::NextEnergyPoint(const PointParameters& p) {
    UpdateSourceSetup(p);
    step("=", "null1000");
    step("=", "null1000");
    energySteps(p);
    return true;
}

bool NextPointPrograms::NextCountingDevicePoint(const PointParameters& p,
                                                const QVector<data::TestPoint>& rows,
                                                int currentIndex) {
    UpdateSourceSetup(p);
    // An index outside the table gives 0, so the search below would start at -1 and ends at once.
    const int current =
        currentIndex >= 0 && currentIndex < rows.size() ? rows[currentIndex].PNumPoint1 : 0;

    // The nearest earlier point that was measured; the search ends at the first point, and a
    // missing row counts as not measured.
    const data::TestPoint* measured = nullptr;
    for (int number = current - 1; number >= 1 && !measured; --number) {
        const data::TestPoint* row = rowOfPoint(rows, number);
        if (row && row->PCountMeasure != 0)
            measured = row;
    }
    const data::TestPoint* previous = rowOfPoint(rows, current - 1);
    // The last measured point is asked first, and only then the direct predecessor, measured or
    // not. At point 5, with point 4 not measured and point 3 a measured Error, "=" is sent. If
    // neither condition holds, no "C" step goes out here.
    if (measured && measured->PMode == PointKind::Error)
        step("=", "C");
    else if (previous && data::ToNumber(previous->PMode) < 3)
        step(";", "C");

    step("=", "T");
    step("1", "E");
    energySteps(p);
    return true;
}

bool NextPointPrograms::NextConverterPoint(const PointParameters& p) {
    bool changed = UpdateConverterSourceSetup(p);
    changed |= powerFactorAndTimeStep(p);
    return changed;
}

bool NextPointPrograms::NextMeterErrorPoint(const PointParameters& p) {
    StandState& ss = state();
    bool changed = UpdateSourceSetup(p);
    // Back from a sensitivity or creep test to an ordinary current.
    if ((session_.ResultKind() == ResultKind::Sensitivity ||
         session_.ResultKind() == ResultKind::Creep) &&
        p.PercentI > 1) {
        step("=", "go");
        step("=", "go");
        step("=", "pause");
    }
    // The meter constant takes part in the comparison but is not sent here.
    if (powerFactorDiffers(p, ss) || p.MeterConstant != ss.MeterConstant || p.TimeS != ss.TimeS) {
        step("=", "C");
        step(*PowerFactorText(V::K2, p, ss), "T");
        ss.Km = p.Km;
        ss.LC = p.LC;
        step("=", "go");
        if (delayOn())
            delayStep();
        step("=", "C");
        step("=", "T");
        timeStep(p);
        changed = true;
    } else if (delayOn()) {
        step("-", "C");
        delayStep();
        // The power factor did not differ in this branch, so ss.Km is also the new point's value:
        // 1 and -1 give "=", while 0.5 gives "==".
        step(std::fabs(ss.Km) == 1 ? "=" : "==", "go");
        changed = true;
    }
    if (p.Fictive != ss.Fictive) {
        step("0", "go");
        changed = true;
    }
    ss.Fictive = p.Fictive;
    return changed;
}

bool NextPointPrograms::ReturnToErrorMeasurement(const PointParameters& p) {
    StandState& ss = state();
    UpdateSourceSetup(p);
    step("=", "null2000");
    step("=", "C ");
    // The constant goes out without a comparison and is then recorded, unlike the power factor and
    // time below, which are sent only when one of them differs.
    step(FloatToStand(p.MeterConstant) + "=", "pause");
    ss.MeterConstant = p.MeterConstant;
    step("=", "pause");
    if (powerFactorDiffers(p, ss) || p.TimeS != ss.TimeS) {
        step("=", "C");
        step(*PowerFactorText(V::K3, p, ss), "pause3000");
        ss.Km = p.Km;
        ss.LC = p.LC;
        step("=", "pause5000");
        step("=", "C");
        step("=", "T");
        timeStep(p);
    }
    if (p.Fictive != ss.Fictive)
        step("0", "go");
    ss.Fictive = p.Fictive;
    return true;
}

bool NextPointPrograms::StartAdditionalTest(const PointParameters& p, bool sameAdditionalTest) {
    StandState& ss = state();
    const bool changed = UpdateSourceSetupCurrentFirst(p);
    if (changed) {
        // When the kind of test stays the same, the power factor is neither sent nor recorded.
        if (sameAdditionalTest) {
            step("=", "C");
            step("=", "T");
        } else {
            // There may be no text to send for K4; the new power factor is recorded either way.
            if (const auto km = PowerFactorText(V::K4, p, ss))
                step(*km, "go");
            ss.Km = p.Km;
            ss.LC = p.LC;
        }
        step("=", "pause");
        step("=", "C");
        // After a finished counter test the constant is sent again only for a current below 1 %:
        // 0.4 sends it, 1 does not. It is recorded only when sent.
        if (session_.ResultKind() == ResultKind::CounterFinished && p.PercentI < 1) {
            step(FloatToStand(p.MeterConstant) + "=", "T");
            ss.MeterConstant = p.MeterConstant;
        } else {
            step("=", "T");
        }
    } else {
        step("=", "C");
        if (const auto km = PowerFactorText(V::K4, p, ss))
            step(*km, "go");
        ss.Km = p.Km;
        ss.LC = p.LC;
        step("=", "T");
        step("=", "pause");
        step("=", "C");
        step("=", "T");
    }
    timeStep(p);
    return true;
}

bool NextPointPrograms::ErrorToAdditionalTest(const PointParameters& p) {
    StandState& ss = state();
    UpdateSourceSetupCurrentFirst(p);
    if (const auto km = PowerFactorText(V::K4, p, ss))
        step(*km, "go");
    step("=1", "go");
    // The previous point's power factor decides whether the stand asks for it again.
    if (ss.Km != 1) {
        step("=", "FP");
        step("=", "C");
    }
    // Recorded only after the test above, which needs the old value: going from 0.5 to 1 still
    // sends "FP" and "C".
    ss.Km = p.Km;
    ss.LC = p.LC;
    step("=", "T");
    timeStep(p);
    return true;
}

} // namespace provixm::execution
