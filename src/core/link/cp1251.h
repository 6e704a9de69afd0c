#pragma once

#include <QByteArray>
#include <QString>

namespace provixm::link {

// The stand speaks single-byte Windows-1251. Texts cross this boundary only here;
// commands and keys stay byte strings all the way to the port.
QString decodeCp1251(const QByteArray& bytes);

// Characters without a Windows-1251 byte become "?".
QByteArray encodeCp1251(const QString& text);

// Shorthand for keys and commands written in UTF-8 source: cp1251("ЧC1").
inline QByteArray cp1251(const char* utf8) {
    return encodeCp1251(QString::fromUtf8(utf8));
}

} // namespace provixm::link
