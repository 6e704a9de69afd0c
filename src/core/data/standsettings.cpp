/*
 * Moves the values of StandSettings between the struct and the "confStend" group. Load fills every
 * field, with a default for each missing entry. Writing is split in two: SaveOnClose stores
 * several fields together, while each static writer stores a single value without needing a loaded
 * struct.
 */
#include "core/data/standsettings.h"

#include "core/data/settingkeys.h"
#include "core/data/settingsaccessor.h"

namespace provixm::data {

namespace keys = settingkeys;

StandSettings StandSettings::Load(const SettingsAccessor& settings, const QString& firstPort) {
    StandSettings s;
    s.tipf = settings.ReadInteger(keys::confStend, keys::tipf, 0);
    s.test = settings.ReadInteger(keys::confStend, keys::test, 0);
    // Keys count from 1 and the array from 0: "ch1" fills ch[0] and "ch3" fills ch[2].
    for (int c = 1; c <= 3; ++c)
        s.ch[c - 1] = settings.ReadBool(keys::confStend, keys::channelKey(c), false);
    s.TipCH = settings.ReadBool(keys::confStend, keys::TipCH, false);
    s.CountSec = settings.ReadInteger(keys::confStend, keys::CountSec, 1);
    s.ComNo = settings.ReadString(keys::confStend, keys::ComNo, firstPort);
    return s;
}

// tipf, test and ComNo are left out, so changing those fields in the struct does not store them;
// their static writers do.
void StandSettings::SaveOnClose(SettingsAccessor& settings) const {
    for (int c = 1; c <= 3; ++c)
        settings.WriteBool(keys::confStend, keys::channelKey(c), ch[c - 1]);
    settings.WriteBool(keys::confStend, keys::TipCH, TipCH);
    settings.WriteInteger(keys::confStend, keys::CountSec, CountSec);
}

void StandSettings::WriteTipf(SettingsAccessor& settings, int key) {
    settings.WriteInteger(keys::confStend, keys::tipf, key);
}

void StandSettings::WriteTest(SettingsAccessor& settings, int key) {
    settings.WriteInteger(keys::confStend, keys::test, key);
}

void StandSettings::WriteComNo(SettingsAccessor& settings, const QString& port) {
    settings.WriteString(keys::confStend, keys::ComNo, port);
}

} // namespace provixm::data
