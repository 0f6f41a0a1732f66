#pragma once
// Login passwords are stored as salted slow hashes. Letter case never mattered at login,
// so the trimmed password is hashed in case-folded form.

#include <QString>

namespace Passwords {
// Slow by design (a good part of a second): never called while a transaction is open, which
// would hold its locks (on SQLite the file's write lock) that long.
QString hash(const QString &password);
bool isHash(const QString &stored);
// True when the typed password matches what is stored: a hash, or a value carried over
// from the old system that is still plain text (compared without regard to letter case).
bool verify(const QString &typed, const QString &stored);
// Tests only: the cheapest hashing parameters, so fixtures stay fast; and a hash asked for
// inside a transaction throws db::Error, which the fast hashing would otherwise hide.
void useFastHashingForTests();
} // namespace Passwords
