// The company settings that Setup writes, the database-wide change counter, and the marks the
// server's write transactions leave.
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

    // On a server, one row for each write transaction, written in the message that begins it:
    // a commit whose answer was lost is said done only when its mark is found (db::Transaction).
    // A random token, never typed text; when it was made (UTC), for the marks' pruning. No
    // index and no rowid: a row costs a save as little as a row can, and is looked for only
    // after a lost answer. SQLite answers its commits in the process, and has none.
    TableDef marks = table(16, QLatin1String(kCommitMarks),
        {plainText(QStringLiteral("Token")).required(), dateTime(QStringLiteral("Made")).required()}, {}, {},
        QStringLiteral("every write transaction on a server, as it begins; marks older than a day are deleted at "
                       "connect and every hour (db::pruneCommitMarks)"));
    marks.serverOnly = true;
    t.push_back(marks);
}

} // namespace db::tables
