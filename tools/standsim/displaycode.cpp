#include "displaycode.h"

#include <array>

namespace provixm::standsim {

namespace {

// For each readable character the display byte that shows it; 0 where the display has no
// such character in its 0x30..0x58 range.
std::array<unsigned char, 256> buildInverse() {
    // Display bytes 0x3A..0x58 and the character each of them shows.
    static const char* const kShown = "ABCDEF ,-CLUPYLTR\xCF~_=*@=IRNS-\xD7H";
    std::array<unsigned char, 256> inv{};
    for (int b = '0'; b <= '9'; ++b)
        inv[b] = static_cast<unsigned char>(b);
    for (int i = 0; kShown[i] != 0; ++i) {
        const auto shown = static_cast<unsigned char>(kShown[i]);
        if (inv[shown] == 0) // the first display byte wins ("C" is 0x3C, "-" is 0x42)
            inv[shown] = static_cast<unsigned char>(0x3A + i);
    }
    return inv;
}

} // namespace

std::optional<QByteArray> EncodeIndicator(const QByteArray& text) {
    static const std::array<unsigned char, 256> inv = buildInverse();
    QByteArray out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == 0)
            return std::nullopt;
        if (inv[c] != 0)
            out.append(char(inv[c]));
        else if ((c < 0x30 || c > 0x58) &&
                 c != 'Y') // shown as itself; "Y" is dropped by the reader
            out.append(ch);
        else
            return std::nullopt;
    }
    return out;
}

QByteArray FrameMessage(int type, const QByteArray& text) {
    QByteArray frame;
    frame.append(char('0' + type));
    if (type <= 8)
        frame.append(EncodeIndicator(text).value_or(QByteArray()));
    else
        frame.append(text);
    frame.append('\0');
    return frame;
}

} // namespace provixm::standsim
