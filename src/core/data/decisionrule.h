#pragma once

#include <QString>
#include <optional>

namespace provixm::data {

// How a measured error is judged against its limits, a laboratory setting stored with each test.
// Simple: a value within its limits passes. GuardBand: the expanded uncertainty is taken into
// account, and a value too near a limit to be sure either way is "Условно годен".
enum class DecisionRule { Simple, GuardBand };

// "простое" or "с защитной полосой", as the settings, the archive and the protocol name it.
QString DecisionRuleName(DecisionRule rule);
// The rule of a stored name; none for an unknown name.
std::optional<DecisionRule> DecisionRuleFromName(const QString& name);

} // namespace provixm::data
