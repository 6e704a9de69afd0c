/*
 * Formats received messages and sent commands as readable log lines, decoding their Windows-1251
 * bytes.
 */
#include "core/link/trafficlines.h"

#include "core/link/cp1251.h"

namespace provixm::link {

QString MessageTrafficLine(int type, const QByteArray& payload) {
    // Type 12 with payload "A" gives "12-A".
    return QString::number(type) + QLatin1Char('-') + decodeCp1251(payload);
}

QString TransmitTrafficLine(const QByteArray& encodedCommand, const QByteArray& awaitedKey) {
    return QStringLiteral("--------  ") + decodeCp1251(encodedCommand) + QStringLiteral("  ---  ") +
           decodeCp1251(awaitedKey);
}

} // namespace provixm::link
