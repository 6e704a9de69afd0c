#pragma once

#include <QByteArray>
#include <optional>

namespace provixm::standsim {

// The stand's display code for a readable Windows-1251 text: the inverse of the program's
// DecodeIndicator. Characters the display cannot show (for example "G" or "O") give no value.
std::optional<QByteArray> EncodeIndicator(const QByteArray& text);

// One framed message as the stand writes it: type byte ('0' + type), payload, 0 byte.
// Types 0 to 8 carry display code; higher types are written as given.
QByteArray FrameMessage(int type, const QByteArray& text);

} // namespace provixm::standsim
