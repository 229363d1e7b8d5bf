/*
 * Wraps libsodium's password hashing. hash() gives the self-describing string that
 * crypto_pwhash_str writes, and verify() checks a password against it. Both first make sure the
 * library has started.
 */
#include "PasswordHash.h"

#include <sodium.h>

namespace PasswordHash {

namespace {

bool ready()
{
    // The function-local static runs sodium_init once, even across threads, and keeps its result
    // for every later call.
    static const bool ok = sodium_init() >= 0;
    return ok;
}

} // namespace

std::optional<QString> hash(const QString &password)
{
    if (password.isEmpty())
        return QString();
    if (!ready())
        return std::nullopt;
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, utf8.constData(), quint64(utf8.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        return std::nullopt;
    return QString::fromLatin1(out);
}

bool verify(const QString &stored, const QString &password)
{
    if (stored.isEmpty())
        return password.isEmpty();
    if (!ready())
        return false;
    const QByteArray s = stored.toLatin1();
    const QByteArray utf8 = password.toUtf8();
    return crypto_pwhash_str_verify(s.constData(), utf8.constData(), quint64(utf8.size())) == 0;
}

} // namespace PasswordHash
