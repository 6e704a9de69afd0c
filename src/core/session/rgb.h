#pragma once

#include <cstdint>

namespace provixm::session {

// A cell or chart colour. The core links QtCore only, so colours are plain RGB triples that
// the front ends turn into their own colour type.
struct Rgb {
    std::uint8_t r = 255;
    std::uint8_t g = 255;
    std::uint8_t b = 255;

    constexpr bool operator==(const Rgb&) const = default;
};

// Colours of judgement: light red for a value outside its limits or a failed test.
inline constexpr Rgb kWhite{255, 255, 255};
inline constexpr Rgb kLightRed{255, 124, 124};
// A value too near a limit for its uncertainty under the guard band rule ("Условно годен").
inline constexpr Rgb kLightYellow{255, 240, 150};
// A point current above 10 A; also the tolerance lines of the chart.
inline constexpr Rgb kRed{255, 0, 0};
// Chart colours of channels 1, 2, 3.
inline constexpr Rgb kOrange{0xFF, 0x80, 0x40};
inline constexpr Rgb kBlue{0x00, 0x00, 0xFF};
inline constexpr Rgb kGreen{0x00, 0x80, 0x00};

// The colour of channel 1..3 in the chart and on its channel box.
constexpr Rgb ChannelColour(int channel) {
    return channel == 1 ? kOrange : channel == 2 ? kBlue : kGreen;
}

} // namespace provixm::session
