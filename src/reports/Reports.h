#pragma once
// The report procedures of the printed documents. Each runs its report through ReportRun:
// shown in the Report Viewer or printed at once; failures are shown, never thrown.

#include "platform/Neighbours.h"

#include <QDate>
#include <QString>

namespace Reports {

// An empty title prints the sales order; any other title the acknowledgement under it.
void PrintSalesOrder(qint32 order, int copies, ReportMode mode, const QString &title);
void PrintPickTicket(qint32 order, ReportMode mode, int copies);
void PrintSalesOrderBO(qint32 order);
void PrintInvoice(qint32 invoice, ReportMode mode, int copies);
void PrintPackingSlip(qint32 shipment, ReportMode mode, int copies);
// Asks "Purchase Order Report" first. Hidden prices suppress every money value.
void PrintPurchaseOrder(qint32 po, int copies, ReportMode mode, bool hidePrices);
// Asks "Purchase Order Report" first; printed at once it is always one copy.
void PrintPOReceipt(qint32 po, const QDate &receiptDate, int receiptNo, ReportMode mode);

// Registers the procedures as the program's IReports provider.
void registerProvider();

} // namespace Reports
