/*
 * Hashes passwords in libsodium's Argon2id string format and checks typed passwords against stored
 * hashes, returning an empty string or false whenever libsodium cannot start or a call fails.
 */
#include "servers/db/password_hash.h"

#include <sodium.h>

namespace qx::db {
namespace {

bool sodiumReady()
{
    // sodium_init runs once, on the first call; initialising a static local is thread-safe.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace

QString hashPassword(const QString &password)
{
    if (!sodiumReady())
        return {};
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool isPasswordHash(const QString &stored)
{
    // The size must stay below STRBYTES because that count includes the terminating NUL.
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX))
        && stored.size() < int(crypto_pwhash_STRBYTES);
}

bool passwordMatches(const QString &storedHash, const QString &typed)
{
    if (!sodiumReady() || !isPasswordHash(storedHash))
        return false;
    // Argon2id hash strings are ASCII, so converting to Latin-1 keeps every character.
    const QByteArray hash = storedHash.toLatin1();
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hash.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace qx::db
