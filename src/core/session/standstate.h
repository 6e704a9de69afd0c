#pragma once

#include <cstdint>

namespace provixm::session {

// What the stand was last set to, so that point-to-point programs send only what changed.
struct StandState {
    double Inom = -1;
    double PercentI = 0;
    double Km = -2;
    int LC = -2;
    double Unom = -1;
    int PercentU = 0;
    double Frequency = -1;
    std::uint8_t PhaseMask = 0;
    int TimeChoice = -1;
    int TimeS = -1;
    double MeterConstant = -1;
    bool Fictive = false;
    int KalibView = -1;
    double EnergyWh = -1;
    double ErrorMax = 0;
    double ErrorMin = 0;

    // After a stand reset every compared value is unknown; PercentU, PercentI and the error
    // limits keep what they were.
    void setUnknown() {
        Inom = Unom = Frequency = MeterConstant = EnergyWh = -1;
        Km = -2;
        LC = -2;
        TimeChoice = TimeS = KalibView = -1;
        PhaseMask = 0;
        Fictive = false;
    }
};

} // namespace provixm::session
