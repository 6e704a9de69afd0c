#pragma once

#include <array>

namespace provixm::data {

class SettingsAccessor;

// The chart's settings (group "confGraf"): the channel boxes, the data shown (0 value, 1 mean,
// 2 deviation) and the tolerance lines box.
struct ChartSettings {
    std::array<bool, 3> ch{};
    int Data = 0;
    bool Dopusk = false;

    static ChartSettings Load(const SettingsAccessor& settings);
    void Save(SettingsAccessor& settings) const;
};

} // namespace provixm::data
