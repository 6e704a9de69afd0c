/*
 * Copies five integers between the struct and one settings group, passing 0 as the default when
 * reading.
 */
#include "core/data/measuresettings.h"

#include "core/data/settingkeys.h"
#include "core/data/settingsaccessor.h"

namespace provixm::data {

namespace keys = settingkeys;

MeasureSettings MeasureSettings::Load(const SettingsAccessor& settings) {
    MeasureSettings m;
    m.Regim = settings.ReadInteger(keys::confMeasure, keys::Regim, 0);
    m.TimePower = settings.ReadInteger(keys::confMeasure, keys::TimePower, 0);
    m.OutTelem = settings.ReadInteger(keys::confMeasure, keys::OutTelem, 0);
    m.TimePreobr = settings.ReadInteger(keys::confMeasure, keys::TimePreobr, 0);
    m.Kalib = settings.ReadInteger(keys::confMeasure, keys::Kalib, 0);
    return m;
}

void MeasureSettings::Save(SettingsAccessor& settings, std::optional<int> checkedRegime) const {
    // The regime is taken from the argument, not from the Regim field. With no value the stored
    // regime stays as it was, while the four panel indexes below are written regardless.
    if (checkedRegime)
        settings.WriteInteger(keys::confMeasure, keys::Regim, *checkedRegime);
    settings.WriteInteger(keys::confMeasure, keys::TimePower, TimePower);
    settings.WriteInteger(keys::confMeasure, keys::OutTelem, OutTelem);
    settings.WriteInteger(keys::confMeasure, keys::TimePreobr, TimePreobr);
    settings.WriteInteger(keys::confMeasure, keys::Kalib, Kalib);
}

} // namespace provixm::data
