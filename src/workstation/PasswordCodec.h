#pragma once

#include <QString>

// The substituted form in which older installations kept the login password
// (settings key dlmm). We no longer write it: a password in this form is
// read once, checked, and replaced by its one-way hash at the first login
// that matches it.
namespace PasswordCodec {

// True when a stored value is not one of our hashes (and not empty), so it
// can only be the old substituted form.
bool isLegacy(const QString &stored);
// The plain password of an old stored value: the 36 pairs of the table,
// walked in order, each replacing every occurrence of its stored form (letters
// without regard to case) in the result of the previous pass.
QString decode(const QString &stored);

} // namespace PasswordCodec
