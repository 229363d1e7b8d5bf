#pragma once

#include <QString>

#include <optional>

// The login password is kept only as a salted one-way hash (Argon2id).
namespace PasswordHash {

// The stored form of a password; empty for an empty password (no password);
// none when hashing failed (the library could not start or had no memory).
std::optional<QString> hash(const QString &password);
// True when password matches the stored form. An empty stored form matches
// only the empty password.
bool verify(const QString &stored, const QString &password);

} // namespace PasswordHash
