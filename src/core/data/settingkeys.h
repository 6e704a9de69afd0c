#pragma once

#include <QLatin1StringView>

// The names of the program's settings: the groups below the program's own key, each value stored
// as a string. Every reader and writer of a setting takes its name from here.
namespace provixm::data::settingkeys {

// The test configuration panel and the port.
inline constexpr QLatin1StringView confStend{"confStend"};
inline constexpr QLatin1StringView tipf{"tipf"};
inline constexpr QLatin1StringView test{"test"};
inline constexpr QLatin1StringView ch1{"ch1"};
inline constexpr QLatin1StringView ch2{"ch2"};
inline constexpr QLatin1StringView ch3{"ch3"};
inline constexpr QLatin1StringView TipCH{"TipCH"};
inline constexpr QLatin1StringView CountSec{"CountSec"};
inline constexpr QLatin1StringView ComNo{"ComNo"};

// The test window's regime and its panels' choices.
inline constexpr QLatin1StringView confMeasure{"confMeasure"};
inline constexpr QLatin1StringView Regim{"Regim"};
inline constexpr QLatin1StringView TimePower{"TimePower"};
inline constexpr QLatin1StringView OutTelem{"OutTelem"};
inline constexpr QLatin1StringView TimePreobr{"TimePreobr"};
inline constexpr QLatin1StringView Kalib{"Kalib"};
// The point table's "U, %" columns shown ("1", the default) or hidden ("0").
inline constexpr QLatin1StringView ShowU{"ShowU"};

// The chart's channel boxes ("ch1".."ch3" again, in their own group), data choice and tolerance
// lines.
inline constexpr QLatin1StringView confGraf{"confGraf"};
inline constexpr QLatin1StringView Data{"Data"};
inline constexpr QLatin1StringView Dopusk{"Dopusk"};

// The report window: the chosen template and the three channel boxes.
inline constexpr QLatin1StringView report{"report"};
inline constexpr QLatin1StringView reportname{"reportname"};
inline constexpr QLatin1StringView CBname1{"CBname1"};
inline constexpr QLatin1StringView CBname2{"CBname2"};
inline constexpr QLatin1StringView CBname3{"CBname3"};

// The laboratory: the stand equipment's uncertainty contributions and the decision rule.
inline constexpr QLatin1StringView laboratory{"laboratory"};
inline constexpr QLatin1StringView ReferenceClass{"ReferenceClass"};
inline constexpr QLatin1StringView DisplayStep{"DisplayStep"};
inline constexpr QLatin1StringView SingleValueRepeatability{"SingleValueRepeatability"};
inline constexpr QLatin1StringView VoltageDeviation{"VoltageDeviation"};
inline constexpr QLatin1StringView CurrentDeviation{"CurrentDeviation"};
inline constexpr QLatin1StringView CurrentSensitivity{"CurrentSensitivity"};
inline constexpr QLatin1StringView DecisionRule{"DecisionRule"};
// Days before a reference standard's certificate ends from which a start warns (default 30), and
// the day the last warning was shown (once a day).
inline constexpr QLatin1StringView ReferenceWarningDays{"ReferenceWarningDays"};
inline constexpr QLatin1StringView ReferenceWarnedOn{"ReferenceWarnedOn"};
// "1": a reference standard past its certificate asks the operator whether to go on instead of
// refusing the start (default "0": refused).
inline constexpr QLatin1StringView ReferenceExpiredAsk{"ReferenceExpiredAsk"};

// "ch1".."ch3" and "CBname1".."CBname3" by channel 1..3.
inline QLatin1StringView channelKey(int channel) {
    return channel == 1 ? ch1 : channel == 2 ? ch2 : ch3;
}
inline QLatin1StringView reportChannelKey(int channel) {
    return channel == 1 ? CBname1 : channel == 2 ? CBname2 : CBname3;
}

} // namespace provixm::data::settingkeys
