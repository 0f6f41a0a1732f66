// Changes to existing tables (a column added later, say), each with its version.
#include "db/Database.h"
#include "db/tables/Kinds.h"
#include "db/tables/Tables.h"
#include "platform/core/Money.h"

#include <QHash>
#include <map>
#include <utility>

namespace db::tables {

namespace {

// What a shipment holds: its freight, miscellaneous and the quantity of each order line it ships.
struct Held {
    qint64 id = 0;
    Money freight, misc;
    std::map<qint64, qint64> lines;
    bool reversed = false;
    bool holdsSomething() const { return !freight.isZero() || !misc.isZero() || !lines.empty(); }
    bool cancels(const Held &o) const
    {
        if (freight != -o.freight || misc != -o.misc || lines.size() != o.lines.size())
            return false;
        for (const auto &[line, qty] : lines) {
            const auto it = o.lines.find(line);
            if (it == o.lines.end() || it->second != -qty)
                return false;
        }
        return true;
    }
};

// Reversals stored before the link: a later shipment of the same order that cancels an earlier
// one exactly (freight, miscellaneous and every line negated) reverses it, each earlier one taken
// once and the lowest number first, as Reverse made them.
void linkOlderReversals()
{
    QHash<qint64, std::map<qint64, qint64>> lines;
    for (const QSqlRecord &r : rows(QStringLiteral("SELECT ShipmentID, OrderLineItem, Qty FROM ShipmentItems WHERE Qty <> 0")))
        lines[r.value(0).toLongLong()][r.value(1).toLongLong()] = r.value(2).toLongLong();
    std::map<qint64, std::vector<Held>> byOrder;
    for (const QSqlRecord &r : rows(QStringLiteral(
             "SELECT ID, OrderID, Freight, Miscellaneous FROM Shipment WHERE OrderID IS NOT NULL ORDER BY OrderID, ID"))) {
        Held h;
        h.id = r.value(0).toLongLong();
        h.freight = Money::fromVariant(r.value(2));
        h.misc = Money::fromVariant(r.value(3));
        h.lines = lines.value(h.id);
        byOrder[r.value(1).toLongLong()].push_back(std::move(h));
    }
    for (auto &[order, shipments] : byOrder) {
        for (size_t i = 0; i < shipments.size(); ++i) {
            if (!shipments[i].holdsSomething())
                continue;
            for (size_t j = 0; j < i; ++j) {
                Held &earlier = shipments[j];
                if (earlier.reversed || !shipments[i].cancels(earlier))
                    continue;
                earlier.reversed = true;
                exec(QStringLiteral("UPDATE Shipment SET ReversesShipment = ? WHERE ID = ?"), {earlier.id, shipments[i].id});
                break;
            }
        }
    }
}

} // namespace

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
        // The shipment a reversing shipment reverses: each shipment is reversed at most once.
        {6,
            {QStringLiteral("ALTER TABLE Shipment ADD COLUMN ReversesShipment INTEGER"),
                QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS uxShipmentReversesShipment ON Shipment (ReversesShipment)")},
            {}, linkOlderReversals,
            QStringLiteral("a shipment stored before this step that cancels an earlier shipment of its order exactly "
                           "(freight, miscellaneous and every line's quantity negated) is taken as that shipment's "
                           "reversal: each earlier shipment once, the lowest number first.")},
        // On a server, change numbers from a sequence (db/ChangeNumbers.h): saves no longer
        // queue for the one counter row. It goes on from the counter's last number, which the
        // view of the same name shows from then on. Nothing changes in an SQLite file. Run
        // again, the step leaves what it made as it is.
        {7, {},
            {QStringLiteral("CREATE SEQUENCE IF NOT EXISTS ChangeNumbers AS bigint MINVALUE 0 START WITH 1"),
                QStringLiteral("SELECT setval('changenumbers', COALESCE((SELECT MAX(LastNumber) FROM ChangeCounter), 0), true)"),
                QStringLiteral("DO $$ BEGIN IF EXISTS (SELECT 1 FROM pg_class WHERE oid = to_regclass('changecounter') "
                               "AND relkind = 'r') THEN DROP TABLE changecounter; END IF; END $$"),
                QStringLiteral("CREATE OR REPLACE VIEW ChangeCounter AS SELECT last_value AS LastNumber FROM ChangeNumbers")}},
    };
}

} // namespace db::tables
