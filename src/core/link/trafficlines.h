#pragma once

#include <QByteArray>
#include <QString>

namespace provixm::link {

// Lines of the main window's diagnostic log of the stand link, written only while it is shown.

// A complete stand message: its type in decimal, "-", its payload (decoded below type 9).
QString MessageTrafficLine(int type, const QByteArray& payload);

// A command going out: "--------  " + the encoded command + "  ---  " + the key then awaited.
QString TransmitTrafficLine(const QByteArray& encodedCommand, const QByteArray& awaitedKey);

} // namespace provixm::link
