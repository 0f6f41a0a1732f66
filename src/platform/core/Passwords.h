#pragma once
// Login passwords are stored as salted slow hashes. Letter case never mattered at login,
// so the trimmed password is hashed in case-folded form.

#include <QString>

namespace Passwords {
QString hash(const QString &password);
bool isHash(const QString &stored);
// True when the typed password matches what is stored: a hash, or a value carried over
// from the old system that is still plain text (compared without regard to letter case).
bool verify(const QString &typed, const QString &stored);
// Tests only: the cheapest hashing parameters, so fixtures stay fast.
void useFastHashingForTests();
} // namespace Passwords
