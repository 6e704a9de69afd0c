#pragma once

#include "core/execution/sourcesetup.h"

#include <QVector>

namespace provixm::data {
struct TestPoint;
}

namespace provixm::execution {

// The programs that move the stand from one point to the next, sending only what differs from
// the stand state, and the transitions between error measurement and the additional tests.
// "changed" is true when a step that alters the stand was enqueued.
class NextPointPrograms : public SourceSetup {
public:
    using SourceSetup::SourceSetup;

    // Manual power regime after the first point; changed.
    bool NextPowerPoint(const PointParameters& p);
    // Calibrator regime after the first point; adds "mode" "CLB" only when no step of its own
    // already returns the stand to the calibrator display; changed.
    bool NextCalibratorPoint(const PointParameters& p);
    // Manual energy regime after the first point, or the next counting device point; true.
    bool NextEnergyPoint(const PointParameters& p);
    // A counting device point reached from an error, sensitivity or creep point; true.
    // rows is the point table (TTestBuf) and currentIndex the current point's row in it.
    bool NextCountingDevicePoint(const PointParameters& p, const QVector<data::TestPoint>& rows,
                                 int currentIndex);
    // Converter regime after the first point; changed.
    bool NextConverterPoint(const PointParameters& p);
    // Meter error regime from point to point; changed.
    bool NextMeterErrorPoint(const PointParameters& p);
    // An error point after a sensitivity, creep or counting device test; true.
    bool ReturnToErrorMeasurement(const PointParameters& p);
    // A sensitivity or creep point after an additional test; sameAdditionalTest when the new
    // point is of the same kind as the test just ended; true.
    bool StartAdditionalTest(const PointParameters& p, bool sameAdditionalTest);
    // A sensitivity or creep point after an error point; true.
    bool ErrorToAdditionalTest(const PointParameters& p);

private:
    // The power factor and 1 s / 10 s steps shared by the power and converter regimes.
    bool powerFactorAndTimeStep(const PointParameters& p);
    void energySteps(const PointParameters& p);
};

} // namespace provixm::execution
