/*
 * Turns a decision rule into its stored name and back.
 */
#include "core/data/decisionrule.h"

namespace provixm::data {

QString DecisionRuleName(DecisionRule rule) {
    return rule == DecisionRule::GuardBand ? QStringLiteral("с защитной полосой")
                                           : QStringLiteral("простое");
}

// Compares with the output of DecisionRuleName, so both directions share one spelling. Spaces
// around the name are ignored, letter case is not.
std::optional<DecisionRule> DecisionRuleFromName(const QString& name) {
    for (DecisionRule r : {DecisionRule::Simple, DecisionRule::GuardBand})
        if (name.trimmed() == DecisionRuleName(r))
            return r;
    return std::nullopt;
}

} // namespace provixm::data
