/*
 * Inverts DecodeIndicator by search: the first code from 0x30 to 0x58 that decodes to the
 * character is taken, and a character without one passes through unchanged.
 */
#include "linktestsupport.h"

#include "core/link/conversions.h"

QByteArray displayCode(const QByteArray& text) {
    QByteArray out;
    for (char c : text) {
        bool found = false;
        for (int b = 0x30; b <= 0x58 && !found; ++b) {
            if (provixm::link::DecodeIndicator(QByteArray(1, char(b))) == QByteArray(1, c)) {
                out.append(char(b));
                found = true;
            }
        }
        if (!found)
            out.append(c);
    }
    return out;
}
