#pragma once
// The report procedures of the printed documents. Each runs its report through ReportRun:
// shown in the Report Viewer or printed at once; failures are shown, never thrown.

#include "platform/Neighbours.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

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

// The stock reports.
void PrintItemHistory(qint32 item, const QString &itemName, const QString &location);
void PrintReorder(const QString &location);
// The locations in the window's list order.
void PrintAvailableInventory(const QStringList &locations, bool showZero, bool orderByName);

// The administrative listings; each asks its own permission first.
void PrintCategoryListing();
void PrintCustomerListing(bool all);
void PrintCustomerContact();
void PrintLocationListing();
void PrintSalesRepListing();
void PrintSalesTypeListing();
void PrintTermsListing();
void PrintUserPrivilegeListing();
void PrintVendorListing();

// The navigators' search printouts.
void PrintOrderSearchLong(const OrderSearchCriteria &criteria);
void PrintOrderSearchShort(const OrderSearchCriteria &criteria);
void PrintShipmentSearch(const ShipmentSearchCriteria &criteria);

// The item listings.
void PrintItemPriceList(const QList<qint32> &items);
void PrintItemDetail();
void PrintItemSalesOrders(qint32 item, const QString &itemName);

// Registers the menu procedures by name.
void registerProcedures();

// Registers the procedures as the program's IReports provider.
void registerProvider();

} // namespace Reports
