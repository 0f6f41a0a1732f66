// Changes to existing tables (a column added later, say), each with its version.
#include "db/tables/Kinds.h"
#include "db/tables/Tables.h"

namespace db::tables {

std::vector<SchemaStep> steps()
{
    return {
        // Orders by customer and order number, in place of customer alone.
        {3, {createIndex(QStringLiteral("Orders"), {QStringLiteral("Customer"), QStringLiteral("OrderNumber")}),
                QStringLiteral("DROP INDEX IF EXISTS ixOrdersCustomer")}},
    };
}

} // namespace db::tables
