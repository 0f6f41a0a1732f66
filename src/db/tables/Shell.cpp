// The company settings that Setup writes, and the database-wide change counter.
#include "db/tables/Tables.h"

namespace db::tables {

void shell(std::vector<TableDef> &t)
{
    t.push_back({QStringLiteral("Company"), 1,
        {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("Name TEXT COLLATE NOCASE"),
            QStringLiteral("Address1 TEXT COLLATE NOCASE"), QStringLiteral("Address2 TEXT COLLATE NOCASE"),
            QStringLiteral("City TEXT COLLATE NOCASE"), QStringLiteral("State TEXT COLLATE NOCASE"),
            QStringLiteral("Zip TEXT COLLATE NOCASE"), QStringLiteral("Phone TEXT COLLATE NOCASE"),
            QStringLiteral("Fax TEXT COLLATE NOCASE"), QStringLiteral("Email TEXT COLLATE NOCASE"),
            QStringLiteral("Website TEXT COLLATE NOCASE"), QStringLiteral("TaxID TEXT COLLATE NOCASE"),
            QStringLiteral("Logo TEXT COLLATE NOCASE"), QStringLiteral("KeyPressDelay REAL"),
            QStringLiteral("ImageDirectory TEXT"), QStringLiteral("SalesOrderFooter TEXT"), QStringLiteral("InvoiceFooter TEXT"),
            QStringLiteral("PackingSlipFooter TEXT"), QStringLiteral("AcknowledgementFooter TEXT"),
            QStringLiteral("SalesOrderPrintQty INTEGER"), QStringLiteral("InvoicePrintQty INTEGER"),
            QStringLiteral("PackingSlipPrintQty INTEGER"), QStringLiteral("PickTicketPrintQty INTEGER"),
            QStringLiteral("ReqEmailAddress TEXT")},
        {}, {}, {}, QStringLiteral("Setup window")});

    // One row: the last change number given out (db::nextChangeNumber).
    t.push_back({QStringLiteral("ChangeCounter"), 4, {QStringLiteral("LastNumber INTEGER NOT NULL")}, {}, {},
        {QStringLiteral("INSERT INTO ChangeCounter (LastNumber) VALUES (0)")},
        QStringLiteral("every save of an order, shipment or purchase order (db::nextChangeNumber)")});
}

} // namespace db::tables
