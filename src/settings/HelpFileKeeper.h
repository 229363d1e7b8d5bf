#pragma once

#include <QByteArray>
#include <QString>

// The help file beside the program is restored from the copy built into the
// program whenever it is missing or differs from it. Each layout carries its
// own copy (the two differ in their style sheet) with the MD5 digest taken
// when it was compiled.
namespace HelpFileKeeper {

struct Copy
{
    QByteArray data;
    QByteArray digest;  // 32 lowercase hexadecimal characters
};

// The built-in copy of the small or the large layout.
Copy builtIn(bool small);

// MD5 of the bytes as 32 lowercase hexadecimal characters.
QByteArray digestOf(const QByteArray &data);

enum class Outcome { Unchanged, Written, Failed };

// Leaves a file whose digest equals the copy's alone (no write); otherwise
// replaces it whole with the copy.
Outcome ensure(const QString &helpFile, const Copy &copy);

} // namespace HelpFileKeeper
