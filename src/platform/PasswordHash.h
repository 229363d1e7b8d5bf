#pragma once

#include <QString>

// The login password is kept only as a salted one-way hash (Argon2id).
namespace PasswordHash {

// The stored form of a password; empty for an empty password (no password).
QString hash(const QString &password);
// True when password matches the stored form. An empty stored form matches
// only the empty password.
bool verify(const QString &stored, const QString &password);

} // namespace PasswordHash
