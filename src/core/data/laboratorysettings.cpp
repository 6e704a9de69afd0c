/*
 * Loads and saves the laboratory's uncertainty inputs and its decision rule as text settings in
 * one section. Load and Save use the same keys and the same C locale for numbers, so the stored
 * text does not depend on the system's language. A setting that can't be used falls back to a
 * default instead of raising an error.
 */
#include "core/data/laboratorysettings.h"

#include "core/data/settingkeys.h"
#include "core/data/settingsaccessor.h"

#include <QLocale>
#include <cmath>

namespace provixm::data {

namespace keys = settingkeys;

namespace {

// Text that is not a number, not finite or below 0 gives the default: "-0.5" is dropped, while "0"
// is a valid setting and is kept.
double ReadNumber(const SettingsAccessor& settings, QLatin1StringView name, double defaultValue) {
    bool ok = false;
    const double v =
        QLocale::c().toDouble(settings.ReadString(keys::laboratory, name).trimmed(), &ok);
    return ok && std::isfinite(v) && v >= 0 ? v : defaultValue;
}

// Keeps 12 significant digits, so 0.1 is stored as "0.1"; finer digits are lost on saving.
void WriteNumber(SettingsAccessor& settings, QLatin1StringView name, double value) {
    settings.WriteString(keys::laboratory, name, QLocale::c().toString(value, 'g', 12));
}

} // namespace

LaboratorySettings LaboratorySettings::Load(const SettingsAccessor& settings) {
    LaboratorySettings l;
    UncertaintyInputs& u = l.Uncertainty;
    // `u` refers into `l`, which still holds its initial values, so each field passes its own
    // initial value as the default.
    u.ReferenceClass = ReadNumber(settings, keys::ReferenceClass, u.ReferenceClass);
    u.DisplayStep = ReadNumber(settings, keys::DisplayStep, u.DisplayStep);
    u.SingleValueRepeatability =
        ReadNumber(settings, keys::SingleValueRepeatability, u.SingleValueRepeatability);
    u.VoltageDeviation = ReadNumber(settings, keys::VoltageDeviation, u.VoltageDeviation);
    u.CurrentDeviation = ReadNumber(settings, keys::CurrentDeviation, u.CurrentDeviation);
    u.CurrentSensitivity = ReadNumber(settings, keys::CurrentSensitivity, u.CurrentSensitivity);
    // An unknown rule name counts as Simple.
    l.Rule = DecisionRuleFromName(settings.ReadString(keys::laboratory, keys::DecisionRule))
                 .value_or(DecisionRule::Simple);
    return l;
}

// Writes every setting, also those that Load had filled from defaults, so after a save the
// defaults are stored explicitly.
void LaboratorySettings::Save(SettingsAccessor& settings) const {
    const UncertaintyInputs& u = Uncertainty;
    WriteNumber(settings, keys::ReferenceClass, u.ReferenceClass);
    WriteNumber(settings, keys::DisplayStep, u.DisplayStep);
    WriteNumber(settings, keys::SingleValueRepeatability, u.SingleValueRepeatability);
    WriteNumber(settings, keys::VoltageDeviation, u.VoltageDeviation);
    WriteNumber(settings, keys::CurrentDeviation, u.CurrentDeviation);
    WriteNumber(settings, keys::CurrentSensitivity, u.CurrentSensitivity);
    settings.WriteString(keys::laboratory, keys::DecisionRule, DecisionRuleName(Rule));
}

} // namespace provixm::data
