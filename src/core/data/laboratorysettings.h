#pragma once

#include "core/data/decisionrule.h"
#include "core/data/uncertaintyinputs.h"

namespace provixm::data {

class SettingsAccessor;

// The laboratory's settings (group "laboratory"): the stand equipment's contribution to the
// uncertainty and the decision rule. Numbers are stored as text with "." as the decimal point;
// a missing, unreadable or negative number reads as its default.
struct LaboratorySettings {
    UncertaintyInputs Uncertainty;
    DecisionRule Rule = DecisionRule::Simple;

    static LaboratorySettings Load(const SettingsAccessor& settings);
    void Save(SettingsAccessor& settings) const;
};

} // namespace provixm::data
