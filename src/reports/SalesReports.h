#pragma once
// The receivables and sales analyses. Each previews its report in the Report Viewer; the
// windows ask their permissions, the procedures ask none. "All" choices come as nullopt.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace Reports {

// Refills the statement work tables and previews one statement per customer.
void PrintCustomerStatements(const std::optional<QString> &customer, const QDate &begin, const QDate &end, bool printZeroBalances);
void PrintOpenInvoices(const QDate &asOf);
void PrintSalesByCustomer(
    const std::optional<QString> &customer, const std::optional<QString> &location, const QDate &begin, const QDate &end);
void PrintSalesByCustomerDetail(
    const std::optional<QString> &customer, const std::optional<QString> &location, const QDate &begin, const QDate &end);
void PrintSalesByCustomerLocation(const std::optional<QString> &customer, const QDate &begin, const QDate &end);
// Rep 0: every invoice, those without a rep included.
void PrintSalesByRep(qint32 rep, const QDate &begin, const QDate &end, bool cashBasis);
void PrintSalesByRepRedacted(qint32 rep, const QDate &begin, const QDate &end, bool cashBasis);
// An item by its number.
void PrintSalesByItem(
    const std::optional<qint32> &item, const std::optional<QString> &location, const QDate &begin, const QDate &end);
void PrintSalesOrderSummary(bool openOnly, const QDate &begin, const QDate &end);
void PrintSalesOrderSummaryDetail(bool openOnly, const QDate &begin, const QDate &end);
// Quantities of the items (in list order) shipped from the location, per month.
void PrintSalesByItemMonth(const QList<qint32> &items, const QString &location, const QDate &begin, const QDate &end);

} // namespace Reports
