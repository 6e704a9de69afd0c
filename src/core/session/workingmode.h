#pragma once

namespace provixm::session {

// The working mode the operator started; the number is what the original kept.
enum class WorkingMode { None = 0, Adjustment = 1, AutoVerification = 2, Manual = 3 };

constexpr int ToNumber(WorkingMode mode) {
    return static_cast<int>(mode);
}
// Adjustment and automatic verification run a test program whose points are kept in the run
// journal as they are measured, so that a test cut off can be continued.
constexpr bool IsJournaled(WorkingMode mode) {
    return mode == WorkingMode::Adjustment || mode == WorkingMode::AutoVerification;
}
constexpr WorkingMode WorkingModeFromNumber(int number) {
    return static_cast<WorkingMode>(number);
}

} // namespace provixm::session
