#pragma once

#include <QByteArray>
#include <QString>

namespace provixm::data {

// Passwords are kept only as Argon2id hashes (libsodium's string form, salt and limits inside);
// the clear text is never stored, logged or shown.
class PasswordHash {
public:
    // The hash of `password`; empty with `error` set when the library cannot make one.
    static QString Make(const QByteArray& password, QString* error);
    // Whether `password` is the one `hash` was made from.
    static bool Matches(const QString& hash, const QByteArray& password);
    // Overwrites the password's bytes once it is no longer needed.
    static void Wipe(QByteArray& password);
};

} // namespace provixm::data
