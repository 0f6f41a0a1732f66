// The company settings that Setup writes, and the database-wide change counter.
#include "db/tables/Kinds.h"
#include "db/tables/Tables.h"

namespace db::tables {

void shell(std::vector<TableDef> &t)
{
    t.push_back(table(1, QStringLiteral("Company"),
        {autoKey(QStringLiteral("ID")), text(QStringLiteral("Name")), text(QStringLiteral("Address1")),
            text(QStringLiteral("Address2")), text(QStringLiteral("City")), text(QStringLiteral("State")),
            text(QStringLiteral("Zip")), text(QStringLiteral("Phone")), text(QStringLiteral("Fax")),
            text(QStringLiteral("Email")), text(QStringLiteral("Website")), text(QStringLiteral("TaxID")),
            text(QStringLiteral("Logo")), measure(QStringLiteral("KeyPressDelay")), plainText(QStringLiteral("ImageDirectory")),
            plainText(QStringLiteral("SalesOrderFooter")), plainText(QStringLiteral("InvoiceFooter")),
            plainText(QStringLiteral("PackingSlipFooter")), plainText(QStringLiteral("AcknowledgementFooter")),
            whole(QStringLiteral("SalesOrderPrintQty")), whole(QStringLiteral("InvoicePrintQty")),
            whole(QStringLiteral("PackingSlipPrintQty")), whole(QStringLiteral("PickTicketPrintQty")),
            plainText(QStringLiteral("ReqEmailAddress"))},
        {}, {}, QStringLiteral("Setup window")));

    // One row: the last change number given out (db::nextChangeNumber). On a server, from the
    // schema step 7 on, a view of the same name over the sequence ChangeNumbers.
    t.push_back(table(4, QStringLiteral("ChangeCounter"), {whole(QStringLiteral("LastNumber")).required()}, {}, {},
        QStringLiteral("every save of an order, shipment or purchase order (db::nextChangeNumber)"),
        {QStringLiteral("INSERT INTO ChangeCounter (LastNumber) VALUES (0)")}));
}

} // namespace db::tables
