#pragma once
// Passwords at rest: the store, agency and rider tables keep an Argon2id
// hash (libsodium's self-describing text), never the password itself.
#include <QString>

namespace qx::db {

// A new salted hash of `password`; empty only when the machine cannot spare
// the memory the hash needs.
QString hashPassword(const QString &password);

// Whether `typed` is the password `storedHash` was made from. A stored value
// that is not an Argon2id hash matches nothing.
bool passwordMatches(const QString &storedHash, const QString &typed);

bool isPasswordHash(const QString &stored);

} // namespace qx::db
