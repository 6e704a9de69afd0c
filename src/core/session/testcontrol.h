#pragma once

namespace provixm::session {

// What the result handlers and the stand error reactions ask of the run control of the test
// window. The run control implements it; tests record the calls.
class TestControl {
public:
    virtual ~TestControl() = default;

    // The stop action (AStopExecute). Callers execute it only while AStop is enabled.
    virtual void AStopExecute() = 0;
    // The next-point action (ANextExecute). Callers execute it only while ANext is enabled.
    virtual void ANextExecute() = 0;
    // End of an automatic verification; does nothing in the other working modes.
    virtual void FinishTest() = 0;
    // Enables ASelect, APrior and ANext by the position of the current point.
    virtual void UpdateNavigation() = 0;
};

} // namespace provixm::session
