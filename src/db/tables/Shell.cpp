// The company settings that Setup writes, the database-wide change counter, and the marks the
// server's saves leave.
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

    // On a server, the marks of the builds from step 16 to step 20, one row for each write
    // transaction, written in the message that begins it. This build writes and reads its own in
    // SaveMarks; the table stays for a workstation of such a build still running beside the
    // update, whose saves mark themselves here until its next save is refused.
    TableDef commitMarks = table(16, QLatin1String(kCommitMarks),
        {plainText(QStringLiteral("Token")).required(), dateTime(QStringLiteral("Made")).required()}, {}, {},
        QStringLiteral("the builds from step 16 to step 20, as each write transaction begins (a random token and the time, "
                       "UTC), and those builds' prune of marks older than a week; this build neither writes nor reads it"));
    commitMarks.serverOnly = true;
    t.push_back(commitMarks);

    // On a server, one row for each save, written in the message that begins it: a commit whose
    // answer was lost is said done only when its mark is found (db::Transaction). The id of the
    // transaction that wrote it, which the mark is found by, and a random token, never typed
    // text: an id whose commit never reached the server's disk is given again after a restart.
    // No rowid: a row and an index entry at the right end of the index are all a save pays.
    // SQLite answers its commits in the process, and has none.
    TableDef saveMarks = table(21, QLatin1String(kSaveMarks),
        {bigWhole(QStringLiteral("Xact")).required(), plainText(QStringLiteral("Token")).required()}, {},
        {index({QStringLiteral("Xact")})},
        QStringLiteral("every save on a server, as it begins (the id of its transaction and a random token); deleted "
                       "outside any save once a million transaction ids behind the server's oldest running one, at "
                       "connect and every hour (db::pruneCommitMarks)"));
    saveMarks.serverOnly = true;
    t.push_back(saveMarks);

    // One row: the marks' prune deletes only marks of transaction ids below Below, and raises it
    // in the same transaction. A lost answer whose mark is not found is said not saved only where
    // its id is not below it; below, its mark may have been deleted, and it cannot be told.
    TableDef pruned = table(21, QLatin1String(kSaveMarksPruned), {bigWhole(QStringLiteral("Below")).required()}, {}, {},
        QStringLiteral("the marks' prune (db::pruneCommitMarks), in the transaction that deletes them: one above the "
                       "highest transaction id whose mark it deleted"),
        {QStringLiteral("INSERT INTO SaveMarksPruned (Below) VALUES (0)")});
    pruned.serverOnly = true;
    t.push_back(pruned);
}

} // namespace db::tables
