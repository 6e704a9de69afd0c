#pragma once

#include <QString>
#include <array>

namespace provixm::data {

class SettingsAccessor;

// The test configuration panel's settings (group "confStend"): the chosen meter type and test
// program by key, the places in use, the delay before measurement and the port.
struct StandSettings {
    int tipf = 0;
    int test = 0;
    std::array<bool, 3> ch{};
    bool TipCH = false;
    int CountSec = 1;
    QString ComNo;

    // "ComNo" defaults to the first port listed, which the caller knows.
    static StandSettings Load(const SettingsAccessor& settings, const QString& firstPort = {});
    // What the main window writes when it closes: the places and the delay.
    void SaveOnClose(SettingsAccessor& settings) const;

    // Written at once when the operator picks a type, a program or a port.
    static void WriteTipf(SettingsAccessor& settings, int key);
    static void WriteTest(SettingsAccessor& settings, int key);
    static void WriteComNo(SettingsAccessor& settings, const QString& port);
};

} // namespace provixm::data
