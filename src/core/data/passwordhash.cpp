/*
 * Makes, checks and wipes password hashes through libsodium, initialising the library on first
 * use.
 */
#include "core/data/passwordhash.h"

#include <sodium.h>

namespace provixm::data {

namespace {

bool Ready() {
    // The static runs sodium_init once, even with several threads. It returns 1 when the library
    // was already initialised, so only a negative result is a failure.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString PasswordHash::Make(const QByteArray& password, QString* error) {
    char hash[crypto_pwhash_STRBYTES];
    if (!Ready() || crypto_pwhash_str_alg(hash, password.constData(),
                                          static_cast<unsigned long long>(password.size()),
                                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                                          crypto_pwhash_MEMLIMIT_INTERACTIVE,
                                          crypto_pwhash_ALG_ARGON2ID13) != 0) {
        *error = QStringLiteral("пароль не зашифрован: не хватает памяти");
        return {};
    }
    return QString::fromLatin1(hash);
}

bool PasswordHash::Matches(const QString& hash, const QByteArray& password) {
    const QByteArray stored = hash.toLatin1();
    // The salt and limits are read from the stored string, so hashes made with other limits still
    // verify. An empty hash matches no password.
    return Ready() && !stored.isEmpty() &&
           crypto_pwhash_str_verify(stored.constData(), password.constData(),
                                    static_cast<unsigned long long>(password.size())) == 0;
}

void PasswordHash::Wipe(QByteArray& password) {
    // The bytes are zeroed before clear(), which would release the buffer without overwriting it.
    if (!password.isEmpty())
        sodium_memzero(password.data(), static_cast<size_t>(password.size()));
    password.clear();
}

} // namespace provixm::data
