// The work tables that report runs fill.
#include "db/tables/Kinds.h"
#include "db/tables/Tables.h"

namespace db::tables {

namespace {
// A report run's own table: on a server each connection has its own (a temporary table).
TableDef workTable(const QString &name, const Columns &columns, const QStringList &constraints,
    const QList<IndexDef> &indexes, const QString &writers)
{
    // Every work table is dated step 2 and has no seed rows.
    TableDef t = table(2, name, columns, constraints, indexes, writers);
    // writtenOutsideTheSaves counts every work table, so step 14's guard skips them, and the
    // grants of steps 20 and 21 leave them out of the tables they search.
    t.workTable = true;
    return t;
}
} // namespace

// Appends the report work tables, none of which has a key, a constraint or an index.
void reports(std::vector<TableDef> &t)
{
    // The statement run makes this table itself each time, so the definition here gives only its
    // columns: a customer and the amount invoiced.
    t.push_back(workTable( QStringLiteral("tmpCustomerInvoices"),
        {text(QStringLiteral("Customer")), amount(QStringLiteral("Invoiced"))}, {}, {},
        QStringLiteral("customer statement run, which drops and re-creates it each time (defined here for its columns)")));
    // Its counterpart for payments, dropped and made again by the same run.
    t.push_back(workTable( QStringLiteral("tmpCustomerPayments"),
        {text(QStringLiteral("Customer")), amount(QStringLiteral("Payments"))}, {}, {},
        QStringLiteral("customer statement run, which drops and re-creates it each time (defined here for its columns)")));

    // Read with SELECT * and bound by position: the column order is the layout's.
    t.push_back(workTable( QStringLiteral("tmpCustomerStatement"),
        {amount(QStringLiteral("BeginInvoiced")), amount(QStringLiteral("BeginPaid")), text(QStringLiteral("Customer")),
            text(QStringLiteral("BillTo")), text(QStringLiteral("Address1")), text(QStringLiteral("Address2")),
            text(QStringLiteral("City")), text(QStringLiteral("State")), text(QStringLiteral("Zip")),
            text(QStringLiteral("Phone")), text(QStringLiteral("Contact")), text(QStringLiteral("ID")),
            text(QStringLiteral("OrderNumber")), date(QStringLiteral("Date")), date(QStringLiteral("Due")),
            text(QStringLiteral("Term")), amount(QStringLiteral("Total")), text(QStringLiteral("Memo"))},
        {}, {}, QStringLiteral("customer statement run (emptied and refilled each time)")));

    // One row per box label of a shipment-style run: the order and its line, a ship-to block
    // without its second address line, and the item with its dimensions, cubes and weight.
    t.push_back(workTable( QStringLiteral("tmpItemBoxLabelRptShip"),
        {whole(QStringLiteral("OrderID")), whole(QStringLiteral("OrderLineNumber")), date(QStringLiteral("OrderDate")),
            text(QStringLiteral("CustOrderNumber")), text(QStringLiteral("CustomerName")), text(QStringLiteral("ShipTo")),
            text(QStringLiteral("ShipToAddress1")), text(QStringLiteral("ShipToCity")), text(QStringLiteral("ShipToState")),
            text(QStringLiteral("ShipToZip")), text(QStringLiteral("ItemID")), text(QStringLiteral("ItemName")),
            text(QStringLiteral("ItemDescription")), measure(QStringLiteral("Height")), measure(QStringLiteral("Width")),
            measure(QStringLiteral("Depth")), measure(QStringLiteral("Cubes")), measure(QStringLiteral("Weight"))},
        {}, {}, QStringLiteral("shipment-style box label runs (emptied and refilled each time)")));

    // The purchase order counterpart, holding the PO number and line, the item, the vendor part
    // number and the same measures, with no address.
    t.push_back(workTable( QStringLiteral("tmpItemBoxLabelRptPO"),
        {whole(QStringLiteral("PONumber")), whole(QStringLiteral("POLineNumber")), date(QStringLiteral("PODate")),
            text(QStringLiteral("ItemID")), text(QStringLiteral("ItemName")), text(QStringLiteral("ItemDescription")),
            text(QStringLiteral("VendorPartNumber")), measure(QStringLiteral("Height")), measure(QStringLiteral("Width")),
            measure(QStringLiteral("Depth")), measure(QStringLiteral("Cubes")), measure(QStringLiteral("Weight"))},
        {}, {}, QStringLiteral("purchase-order-style box label runs (emptied and refilled each time)")));
}

} // namespace db::tables
