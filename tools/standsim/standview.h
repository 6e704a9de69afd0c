#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace provixm::standsim {

// What the simulated stand is set to: its source, its measuring settings and the menu screen.
// Tests read it from the state file to compare with the point that was sent.
struct StandView {
    double Unom = 0;       // nominal voltage, V
    double PercentU = 0;   // voltage, % of Unom
    double Inom = 0;       // nominal current, A
    double PercentI = 0;   // current, % of Inom
    int PhaseMask = 191;   // phase switch byte, active low (191: all off)
    double Km = 1;         // power factor
    int LC = 0;            // 0 none, 1 inductive, 2 capacitive
    double Frequency = 50; // Hz
    bool ExternalSync = false;
    int TimeChoice = 0;       // 0: 1 s, 1: 10 s measuring time of power and converter
    double TimeS = 0;         // measuring time, s (minutes for sensitivity and creep)
    double MeterConstant = 0; // as typed by the program
    double EnergyWh = 0;
    int Telemetry = 0; // 0 low-frequency, 1 high-frequency channel 1, 2 manual channel 1
    bool Fictive = false;
    int KalibView = 0;
    int Range = 0; // converter range chosen by "?"
    int Resets = 0;
    QByteArray Screen; // menu screen name
    QByteArray Regime; // "none", "power", "error", ...

    double voltage() const { return Unom * PercentU / 100.0; }
    double current() const { return Inom * PercentI / 100.0; }
    bool phaseOn(int bit) const { return (PhaseMask & (1 << bit)) == 0; }
    QJsonObject toJson() const;
};

} // namespace provixm::standsim
