#pragma once

#include <QString>

namespace provixm::reports {

// The texts the report datasets derive from codes and numbers. Numbers use "." as the decimal
// point.

// Power factor: the number alone when it is 1 or -1, otherwise the number, a blank and "L"
// (PLC 1) or "C" (PLC 2); any other PLC leaves the blank at the end ("0.5 ").
QString PowerFactorText(double km, int lc);

// Unit of the meter constant by the energy kind (1 active, 2 reactive) and the unit code 0..7;
// empty for any other kind or code.
QString MeterConstantUnit(int energy, int code);

// The protocol's wiring texts "1ф", "3ф.3п", "3ф.4п" for PPhase 1..3 (the panel writes
// "3ф 3п"); empty otherwise.
QString PhaseText(int phase);

// "Активная", "Реактивная" for PEnergy 1, 2; empty otherwise.
QString EnergyText(int energy);

// Converter output range for PDiapason 1..7; empty otherwise (0 included).
QString DiapasonText(int diapason);

// A number in its shortest general form, up to 15 significant digits.
QString GeneralNumber(double x);

// At most 6 significant digits and exactly 3 decimals ("-0.125", "1.000"); a value that rounds
// to zero carries no sign.
QString Fixed3(double x);

} // namespace provixm::reports
