#pragma once

namespace provixm::session {

// The regime buttons of the test window (RBPower .. RBEnergy); the number is their tag and the
// stored "Regim" value.
enum class Regime { Power = 0, MeterError = 1, ConverterError = 2, Calibrator = 3, Energy = 4 };

constexpr int ToNumber(Regime regime) {
    return static_cast<int>(regime);
}
constexpr Regime RegimeFromNumber(int number) {
    return static_cast<Regime>(number);
}

} // namespace provixm::session
