#pragma once

#include <QByteArray>
#include <optional>

namespace provixm::link {

// The text conversions between the program and the stand. All texts are Windows-1251 bytes;
// numbers always use "." as the decimal point, whatever the system locale.

// "-" becomes ";", "." becomes ":", "*" is dropped; every other byte goes out unchanged.
QByteArray EncodeCommand(const QByteArray& text);

// Turns the stand's display code (bytes up to the first 0 byte) into readable text.
QByteArray DecodeIndicator(const QByteArray& payload);

// A number for a command: at most 7 significant digits and 7 decimals, no trailing zeros
// or point (220 -> "220", 0.5 -> "0.5", -1.25 -> "-1.25").
QByteArray FloatToStand(double x);

// The shortest decimal text of up to 15 significant digits (100 -> "100", 57.7 -> "57.7").
QByteArray GeneralText(double x);

// Reads a number from a result text. Empty or foreign texts give 0, as the stand's readers
// expect; a text the stand could never mean (no digit, more than one point, a minus that is
// not leading, too many digits) gives no value, and the caller drops it.
std::optional<double> StandToFloat(const QByteArray& text);

// Moves the first minus sign to the end: "-0.5" -> "0.5-".
QByteArray MoveMinusToEnd(const QByteArray& text);

} // namespace provixm::link
