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
        // Change numbers (from ChangeCounter) on the documents that several workstations edit:
        // ChangeNumber on every write; the order's EditNumber only when what Sales Order Entry
        // shows and writes changes (not its status), so that only such a change refuses its save.
        {4, {QStringLiteral("ALTER TABLE Orders ADD COLUMN ChangeNumber INTEGER NOT NULL DEFAULT 0"),
                QStringLiteral("ALTER TABLE Orders ADD COLUMN EditNumber INTEGER NOT NULL DEFAULT 0"),
                QStringLiteral("ALTER TABLE Shipment ADD COLUMN ChangeNumber INTEGER NOT NULL DEFAULT 0"),
                QStringLiteral("ALTER TABLE PurchaseOrder ADD COLUMN ChangeNumber INTEGER NOT NULL DEFAULT 0")}},
        // The payment a down payment was moved to (a shipment's, or the direct sale's that took
        // its place), so that no down payment is ever counted twice. Empty in older rows.
        {5, {QStringLiteral("ALTER TABLE SODownPayment ADD COLUMN PaymentID INTEGER")}},
    };
}

} // namespace db::tables
