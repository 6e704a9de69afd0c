#pragma once

#include "core/execution/pointparameters.h"
#include "core/session/standstate.h"

#include <QByteArray>
#include <cstdint>
#include <optional>

namespace provixm::execution {

using session::StandState;

// The phase switch byte as a one-character command (one raw byte, 128..191).
QByteArray PhaseCommand(std::uint8_t mask);

// Current and percent texts of a current entry. Above 200 % the stand is given a 10 A base
// and the percentage of the same absolute current on it (5 A at 400 % -> "10" and "200").
QByteArray CurrentText(const PointParameters& p);
QByteArray PercentText(const PointParameters& p);

// The delay before measurement as the "@" pseudo-command's argument, in milliseconds.
QByteArray DelayText(int seconds);

// The four power factor texts. Unchanged means P's Km and LC equal the stand's.
enum class PowerFactorVariant { K1, K2, K3, K4 };

// No value when the variant sends no step (K4 with the power factor unchanged).
std::optional<QByteArray> PowerFactorText(PowerFactorVariant variant, const PointParameters& p,
                                          const StandState& ss);

} // namespace provixm::execution
