#pragma once

#include "standview.h"

#include <QByteArray>
#include <QList>
#include <array>
#include <cstdint>
#include <random>

namespace provixm::standsim {

// The values the stand measures: per-place meter errors with a seeded scatter, the power of
// the source, and which places emit pulses in the sensitivity and creep tests.
class ResultGenerator {
public:
    struct Config {
        std::array<double, 4> Errors{0, 0, 0, 0};      // per place 1..3, %
        std::array<int, 4> PlaceErrorCode{0, 0, 0, 0}; // a code sent instead of the value
        std::array<bool, 4> Places{false, true, true, true};
        std::array<bool, 4> SensitivityPulse{false, true, true, true};
        std::array<bool, 4> CreepPulse{false, false, false, false};
        double Scatter = 0; // standard deviation added to every error, %
        // Added to every error times (2 − |KM|) × I% / 100 × U% / 100, so that a value tells the
        // settings it was measured at.
        double SettingsShift = 0;
        // The energy output's reports: how many (the last one is the end), and all of them in one
        // measuring period instead of one per period.
        int EnergySteps = 5;
        bool EnergyBurst = false;
        uint64_t Seed = 1;
    };

    explicit ResultGenerator(const Config& config);

    const Config& config() const { return config_; }

    // The error of the meter on place p (1..3) for one measurement.
    double error(int place);
    // The active power the source delivers, W (the calibrator and power meter reading).
    double power(const StandView& view);

    // The result lines of one measuring period of error measurement at the stand's settings,
    // one per place; with the high-frequency output only place 1 reports.
    QList<QByteArray> errorTexts(const StandView& view);
    // What the settings add to every error (SettingsShift).
    double settingsShift(const StandView& view) const;
    // Sensitivity and creep tests report in four steps: two intermediate markers, the pulses,
    // and the end message naming channel 3.
    static constexpr int kPulseSteps = 4;
    QList<QByteArray> pulseTexts(int step, bool creep) const;
    // The energy goes out in `steps` steps; the last line begins with "E" and gives the total.
    static QByteArray energyText(int step, int steps, double energyWh);

    // Number texts as the stand's display writes them.
    static QByteArray errorText(double value);
    static QByteArray powerText(double value);

private:
    double gauss();

    Config config_;
    std::mt19937_64 rng_;
};

} // namespace provixm::standsim
