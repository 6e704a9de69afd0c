#pragma once

#include <QString>
#include <array>

namespace provixm::data {
class SettingsAccessor;
}

namespace provixm::reports {

// The report window's settings in the group "report": the chosen template ("reportname") and
// the three channel boxes ("CBname1".."CBname3").
class ReportSettings {
public:
    explicit ReportSettings(data::SettingsAccessor& settings);

    // Empty when missing.
    QString reportName() const;
    // Channel 1..3; checked when missing or not a number, else whether the number is not zero.
    bool channelChecked(int channel) const;

    void save(const QString& reportName, const std::array<bool, 3>& checked);

private:
    data::SettingsAccessor& settings_;
};

} // namespace provixm::reports
