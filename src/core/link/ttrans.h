#pragma once

#include <QByteArray>

namespace provixm::link {

// One queued stand command: the bytes to send (or a pseudo-key's argument) and the reply key
// awaited or a pseudo-key ("pause", "go", "@", ...). Both are Windows-1251 byte strings.
struct TTrans {
    QByteArray command;
    QByteArray key;

    bool operator==(const TTrans&) const = default;
};

} // namespace provixm::link
