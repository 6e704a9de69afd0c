#pragma once

#include <optional>

namespace provixm::data {

class SettingsAccessor;

// The test window's settings (group "confMeasure"): the regime (0..4, the tag of its button) and
// the item indexes of the regime panels' radio groups.
struct MeasureSettings {
    int Regim = 0;
    int TimePower = 0;
    int OutTelem = 0;
    int TimePreobr = 0;
    int Kalib = 0;

    static MeasureSettings Load(const SettingsAccessor& settings);
    // "Regim" is written only when a regime button is checked.
    void Save(SettingsAccessor& settings, std::optional<int> checkedRegime) const;
};

} // namespace provixm::data
