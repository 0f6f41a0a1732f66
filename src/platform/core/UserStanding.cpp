#include "platform/core/UserStanding.h"

namespace UserStanding {

namespace {
QString mark(const QString &table)
{
    return table.isEmpty() ? QStringLiteral("Inactive") : table + QStringLiteral(".Inactive");
}
} // namespace

QString activeCondition(const QString &table)
{
    // NULL <> 1 is not true: an empty mark is not active.
    return mark(table) + QStringLiteral(" <> 1");
}

QString inactiveColumn(const QString &table)
{
    return QStringLiteral("CASE WHEN %1 THEN 0 ELSE 1 END").arg(activeCondition(table));
}

} // namespace UserStanding
