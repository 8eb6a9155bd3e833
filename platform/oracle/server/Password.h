#pragma once

#include <QString>

namespace oracle::server {

// Logon and role passwords are kept only as salted, slow hashes:
// "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>", a 16-byte random
// salt and PBKDF2-HMAC-SHA256. The iteration count travels with the hash, so it
// can be raised later without invalidating stored ones.
inline constexpr int kDefaultPasswordIterations = 120000;

QString HashPassword(const QString& password, int iterations = kDefaultPasswordIterations);

// True when the password matches the stored hash (constant-time comparison). A
// malformed stored value never matches.
bool VerifyPassword(const QString& password, const QString& stored);

} // namespace oracle::server
