/*
 * Hashes and checks login passwords in libsodium's Argon2 string form. Both hash and verify feed
 * the same normalised bytes (trimmed, case-folded, UTF-8), so a password typed in another letter
 * case still matches its hash. The library is started once, on the first call that needs it. Test
 * mode lowers the hashing cost and turns on the refusal to hash inside an open transaction.
 */
#include "platform/core/Passwords.h"
#include "db/Database.h"

#include <sodium.h>

namespace {
// Cost used only when hashing; verify reads the cost back from the stored string, so hashes made
// under either setting still verify.
unsigned long long g_ops = crypto_pwhash_OPSLIMIT_INTERACTIVE;
size_t g_mem = crypto_pwhash_MEMLIMIT_INTERACTIVE;
bool g_refuseInTransaction = false;

QByteArray normalised(const QString &password)
{
    return password.trimmed().toCaseFolded().toUtf8();
}

void ensureInit()
{
    // A function-local static runs sodium_init once; the kept result makes every later call throw
    // again if it failed.
    static const int rc = sodium_init();
    if (rc < 0)
        throw db::Error(QStringLiteral("The password library cannot be started."));
}
} // namespace

QString Passwords::hash(const QString &password)
{
    if (g_refuseInTransaction && db::inTransaction())
        throw db::Error(QStringLiteral("A password was hashed inside a transaction."));
    ensureInit();
    const QByteArray p = normalised(password);
    char out[crypto_pwhash_STRBYTES];
    // crypto_pwhash_str writes a NUL-terminated ASCII string that holds the salt and parameters.
    if (crypto_pwhash_str(out, p.constData(), static_cast<unsigned long long>(p.size()), g_ops, g_mem) != 0)
        throw db::Error(QStringLiteral("The password could not be stored (out of memory)."));
    return QString::fromLatin1(out);
}

bool Passwords::isHash(const QString &stored)
{
    return stored.startsWith(QLatin1String("$argon2"));
}

bool Passwords::verify(const QString &typed, const QString &stored)
{
    // Only a stored value with the Argon2 prefix goes to the library; anything else takes the
    // plain-text path below, where an empty stored value never matches.
    if (isHash(stored)) {
        ensureInit();
        const QByteArray p = normalised(typed);
        const QByteArray s = stored.toLatin1();
        return crypto_pwhash_str_verify(s.constData(), p.constData(), static_cast<unsigned long long>(p.size())) == 0;
    }
    // A plain value from the old system: the database compared it without regard to case.
    return !stored.isEmpty() && typed.trimmed().compare(stored, Qt::CaseInsensitive) == 0;
}

void Passwords::useFastHashingForTests()
{
    // MIN limits make each fixture hash cheap.
    g_ops = crypto_pwhash_OPSLIMIT_MIN;
    g_mem = crypto_pwhash_MEMLIMIT_MIN;
    g_refuseInTransaction = true;
}
