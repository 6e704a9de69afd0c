/*
 * Reads and writes the chosen template name and the channel flags through a settings accessor held
 * by reference, so that accessor must outlive this object.
 */
#include "core/reports/reportsettings.h"

#include "core/data/settingkeys.h"
#include "core/data/settingsaccessor.h"

namespace provixm::reports {

namespace keys = data::settingkeys;

ReportSettings::ReportSettings(data::SettingsAccessor& settings) : settings_(settings) {}

QString ReportSettings::reportName() const {
    return settings_.ReadString(keys::report, keys::reportname);
}

bool ReportSettings::channelChecked(int channel) const {
    return settings_.ReadBool(keys::report, keys::reportChannelKey(channel), true);
}

void ReportSettings::save(const QString& reportName, const std::array<bool, 3>& checked) {
    settings_.WriteString(keys::report, keys::reportname, reportName);
    // Channels count from 1 and the array from 0: channel 3 is stored from checked[2].
    for (int n = 1; n <= 3; ++n)
        settings_.WriteBool(keys::report, keys::reportChannelKey(n), checked[n - 1]);
}

} // namespace provixm::reports
