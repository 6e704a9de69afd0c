/*
 * Copies the chart's settings between the struct and the settings store, using the same keys in
 * both directions so that Load reads what Save wrote.
 */
#include "core/data/chartsettings.h"

#include "core/data/settingkeys.h"
#include "core/data/settingsaccessor.h"

namespace provixm::data {

namespace keys = settingkeys;

ChartSettings ChartSettings::Load(const SettingsAccessor& settings) {
    ChartSettings c;
    // Channels count from 1 in the keys and from 0 in the array, so channel 3 is ch[2].
    for (int n = 1; n <= 3; ++n)
        c.ch[n - 1] = settings.ReadBool(keys::confGraf, keys::channelKey(n), false);
    c.Data = settings.ReadInteger(keys::confGraf, keys::Data, 0);
    c.Dopusk = settings.ReadBool(keys::confGraf, keys::Dopusk, false);
    return c;
}

void ChartSettings::Save(SettingsAccessor& settings) const {
    for (int n = 1; n <= 3; ++n)
        settings.WriteBool(keys::confGraf, keys::channelKey(n), ch[n - 1]);
    settings.WriteInteger(keys::confGraf, keys::Data, Data);
    settings.WriteBool(keys::confGraf, keys::Dopusk, Dopusk);
}

} // namespace provixm::data
