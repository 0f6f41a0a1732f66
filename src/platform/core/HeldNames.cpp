/*
 * Maps a party to its table and holds the named row through db::holdNamed, turning a row that is
 * not there into a thrown Refusal. The hold only means something inside the save's transaction,
 * taken before any row is stored under the name.
 */
#include "platform/core/HeldNames.h"
#include "db/RowLocks.h"

namespace HeldNames {

namespace {
QString tableOf(Party party)
{
    return party == Party::Customer ? QStringLiteral("Customer") : QStringLiteral("Vendor");
}
} // namespace

bool hold(Party party, const QString &name)
{
    // An empty name holds nothing and counts as not stored, so holdOrRefuse refuses it without
    // asking the database.
    return !name.isEmpty() && db::holdNamed(tableOf(party), QStringLiteral("Name"), name);
}

void holdOrRefuse(Party party, const QString &name)
{
    if (!hold(party, name))
        throw renamedElsewhere(party, name);
}

Refusal renamedElsewhere(Party party, const QString &name)
{
    const QString kind = party == Party::Customer ? QStringLiteral("customer") : QStringLiteral("vendor");
    return Refusal(QStringLiteral("The %1 \"%2\" was renamed or removed at another workstation. Choose the %1 again; "
                                  "nothing was saved.")
                       .arg(kind, name),
        QStringLiteral("%1 Not Found").arg(tableOf(party)));
}

} // namespace HeldNames
