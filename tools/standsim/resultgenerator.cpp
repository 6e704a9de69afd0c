/*
 * Produces the numbers and message texts of the simulated measurements from the configuration, the
 * stand's settings and a seeded random engine. The text functions take the step or the settings
 * from the caller and keep no progress of their own. The engine is the only state that changes, so
 * results depend on the order of the calls.
 */
#include "resultgenerator.h"

#include "core/link/cp1251.h"

#include <algorithm>
#include <cmath>

namespace provixm::standsim {

ResultGenerator::ResultGenerator(const Config& config) : config_(config), rng_(config.Seed) {}

// Each call draws two engine values. The + 1.0 keeps u1 above 0, where the logarithm would be
// infinite.
double ResultGenerator::gauss() {
    // Box-Muller on the raw engine output, so that a seed gives the same values everywhere.
    constexpr double kTwoPi = 6.283185307179586;
    const double u1 = (double(rng_() >> 11) + 1.0) / 9007199254740993.0;
    const double u2 = double(rng_() >> 11) / 9007199254740992.0;
    return std::sqrt(-2.0 * std::log(u1)) * std::cos(kTwoPi * u2);
}

double ResultGenerator::error(int place) {
    const double base = place >= 1 && place <= 3 ? config_.Errors[place] : 0.0;
    // Without scatter no random number is drawn.
    if (config_.Scatter <= 0)
        return base;
    return base + config_.Scatter * gauss();
}

// A phase counts only if both its bits, p and p + 3, are on.
double ResultGenerator::power(const StandView& view) {
    int phases = 0;
    for (int p = 0; p < 3; ++p)
        if (view.phaseOn(p) && view.phaseOn(p + 3))
            ++phases;
    return view.voltage() * view.current() * view.Km * phases;
}

QByteArray ResultGenerator::errorText(double value) {
    // Rounding can leave a signed zero: -0.0004 becomes "-0.000", sent as "0.000".
    QByteArray t = QByteArray::number(value, 'f', 3);
    if (t == "-0.000")
        t = "0.000";
    return t;
}

QByteArray ResultGenerator::powerText(double value) {
    QByteArray t = QByteArray::number(value, 'f', 2);
    if (t == "-0.00")
        t = "0.00";
    return t;
}

double ResultGenerator::settingsShift(const StandView& view) const {
    // With SettingsShift 1, Km 0.5, 50 % current and 100 % voltage this gives 1 x 1.5 x 0.5 x 1 =
    // 0.75.
    return config_.SettingsShift * (2 - std::abs(view.Km)) * view.PercentI / 100 * view.PercentU /
           100;
}

QList<QByteArray> ResultGenerator::errorTexts(const StandView& view) {
    const bool placeOneOnly = view.Telemetry == 1;
    const double shift = settingsShift(view);
    QList<QByteArray> texts;
    for (int place = 1; place <= 3; ++place) {
        if (!config_.Places[place] || (placeOneOnly && place != 1))
            continue;
        const QByteArray marker = "C" + QByteArray::number(place);
        // A place with a code never calls error(), so it uses up no random numbers. Lines read
        // "ERR8 C2" or "C1 0.200".
        if (config_.PlaceErrorCode[place] != 0)
            texts.append("ERR" + QByteArray::number(config_.PlaceErrorCode[place]) + " " + marker);
        else
            texts.append(marker + " " + errorText(error(place) + shift));
    }
    return texts;
}

QList<QByteArray> ResultGenerator::pulseTexts(int step, bool creep) const {
    const QByteArray prefix = creep ? QByteArray("CC") : link::cp1251("Ч") + "C";
    // The end message goes out whatever places are fitted.
    if (step >= kPulseSteps)
        return {prefix + "3 E"};
    const QByteArray pulse = creep ? QByteArray("ERR") : link::cp1251("ПP");
    QList<QByteArray> texts;
    for (int place = 1; place <= 3; ++place) {
        if (!config_.Places[place])
            continue;
        const QByteArray marker = prefix + QByteArray::number(place);
        // A meter that will pulse goes through both intermediate reports; one that stays still
        // never gets past the first, so its last state is 1 and no protocol reads it as a pulse.
        const bool pulses = creep ? config_.CreepPulse[place] : config_.SensitivityPulse[place];
        if (step == 1)
            texts.append(marker + " Z");
        else if (step == 2 && pulses)
            texts.append(marker + " [");
        else if (step > 2 && pulses)
            texts.append(marker + " " + pulse);
    }
    return texts;
}

QByteArray ResultGenerator::energyText(int step, int steps, double energyWh) {
    // For 10 Wh in 5 steps, step 2 gives "=4.0" and step 5 "E10.0". steps must not be 0;
    // tickEnergy sees to that.
    const double done = energyWh * std::min(step, steps) / steps;
    return (step >= steps ? "E" : "=") + QByteArray::number(done, 'f', 1);
}

} // namespace provixm::standsim
