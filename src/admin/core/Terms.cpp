/*
 * Reads and stores payment terms in the Term table. find() turns a name into a TermView through
 * readTerm, and figure() converts each stored figure to the text the window shows. save() uses the
 * same readTerm for its re-read, so the term it compares against `loaded` is in the same form the
 * window got from find(). Inside one write transaction, save() either inserts a new row or updates
 * the found one by its number.
 */
#include "admin/core/Terms.h"
#include "db/Database.h"
#include "db/UniqueNames.h"
#include "db/RowLocks.h"
#include "db/Schema.h"
#include "platform/core/Format.h"
#include "platform/core/Refusal.h"
#include "platform/core/StoredRecord.h"

namespace Terms {

QStringList names()
{
    return db::column(QStringLiteral("SELECT Name FROM Term ORDER BY Name"));
}

namespace {
// Null or empty values give the caller's default, which is why a missing DueDays shows as an empty
// text and missing discount figures show as "0". A value that converts to a number is rewritten
// through plainNumber. Anything else is shown exactly as stored.
QString figure(const QVariant &v, const QString &whenMissing)
{
    if (v.isNull() || v.toString().isEmpty())
        return whenMissing;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? plainNumber(d) : v.toString();
}
} // namespace

namespace {
const char *kTermSelect = "SELECT ID, Name, Description, DueDays, DiscountDays, Discount FROM Term";

// An empty record means the lookup found no row, so there is no term.
std::optional<TermView> readTerm(const QSqlRecord &r)
{
    if (r.isEmpty())
        return std::nullopt;
    TermView t;
    t.Name = r.value(QStringLiteral("Name")).toString();
    t.Description = r.value(QStringLiteral("Description")).toString();
    t.DueDays = figure(r.value(QStringLiteral("DueDays")), QString());
    t.DiscountDays = figure(r.value(QStringLiteral("DiscountDays")), QStringLiteral("0"));
    t.Discount = figure(r.value(QStringLiteral("Discount")), QStringLiteral("0"));
    t.id = r.value(QStringLiteral("ID")).toLongLong();
    return t;
}
} // namespace

std::optional<TermView> find(const QString &name)
{
    return readTerm(db::uniquenames::findRow(db::uniquenames::Kind::Term, name, QLatin1String(kTermSelect)));
}

void save(const TermInput &term, const std::optional<TermView> &loaded)
{
    // The trimmed name is the one that is width-checked and inserted, and it is what the re-read
    // looks up when no term was loaded.
    const QString key = db::uniquenames::asSaved(term.Name);
    // Both width checks run before the transaction opens, so a text that is too long throws before
    // anything is written.
    db::checkWidth(QStringLiteral("Term"), QStringLiteral("Name"), key);
    db::checkWidth(QStringLiteral("Term"), QStringLiteral("Description"), term.Description);
    db::Transaction tx;
    // The row is re-read inside the transaction: by its number when a term was loaded, otherwise
    // by the trimmed name. An empty result leads to an insert below.
    const std::optional<TermView> stored = storedAsLoaded(
        {db::uniquenames::Kind::Term, QStringLiteral("Term"), QStringLiteral("Name"), term.Name, QStringLiteral("ID"),
            loaded ? QVariant(loaded->id) : QVariant()},
        [&] {
            return loaded ? readTerm(db::firstRow(QLatin1String(kTermSelect) + QStringLiteral(" WHERE ID = ?"), {loaded->id}))
                          : find(key);
        },
        loaded, QStringLiteral("term"), QLatin1String(kChangedTitle));
    if (!stored) {
        try {
            // An empty description is inserted as NULL, and readTerm shows NULL as an empty text.
            db::exec(QStringLiteral("INSERT INTO Term (Name, Description, DueDays, DiscountDays, Discount) VALUES (?, ?, ?, ?, ?)"),
                {key, term.Description.isEmpty() ? QVariant() : QVariant(term.Description), term.DueDays, term.DiscountDays,
                    term.Discount});
        } catch (const db::Error &e) {
            // Added at another workstation meanwhile.
            if (db::isDuplicateKey(e))
                throw nameStored(QStringLiteral("term"));
            throw;
        }
        tx.commit();
        return;
    }
    const qint64 id = stored->id;
    // The three figures are always written. The Description column is only written when a
    // description was given, so an empty one keeps the stored text.
    if (term.Description.isEmpty())
        db::exec(QStringLiteral("UPDATE Term SET DueDays = ?, DiscountDays = ?, Discount = ? WHERE ID = ?"),
            {term.DueDays, term.DiscountDays, term.Discount, id});
    else
        db::exec(QStringLiteral("UPDATE Term SET Description = ?, DueDays = ?, DiscountDays = ?, Discount = ? WHERE ID = ?"),
            {term.Description, term.DueDays, term.DiscountDays, term.Discount, id});
    tx.commit();
}

} // namespace Terms
