/*
 * Implements the single-document reports. Each one calls ReportRun::run with options from
 * options() and a fill that binds the document's query and sets its texts and suppressions. The
 * purchase order and its receipt add a permission, which run asks for before anything else.
 * Provider forwards the IReports calls to these procedures and to BCMod. registerProvider installs
 * one shared Provider with Neighbours, through which other code reaches them.
 */
#include "reports/Reports.h"
#include "reports/BCMod.h"
#include "reports/ReportRun.h"
#include "reports/core/DocumentQueries.h"
#include "platform/core/AppState.h"

using report::ReportDocument;

namespace Reports {

namespace {
constexpr const char *kPurchaseOrderReport = "Purchase Order Report";

// The record number is always set from number, so a printed job's name ends with it.
ReportRun::Options options(const char *layout, ReportMode mode, int copies, qint32 number)
{
    ReportRun::Options o;
    o.layout = QLatin1String(layout);
    o.mode = mode;
    o.copies = copies;
    o.recordNumber = QString::number(number);
    return o;
}
} // namespace

void PrintSalesOrder(qint32 order, int copies, ReportMode mode, const QString &title)
{
    ReportRun::run(options("crptSalesOrderReport", mode, copies, order), [&](ReportDocument &doc) {
        QSqlQuery q = DocumentQueries::salesOrder(order);
        doc.bind(q);
        const CompanySettingsRecord &c = AppState::CompanySettings;
        // An empty title gives the plain sales order: the sales order footer, the signature kept
        // and the title "SALES ORDER". Any other title uses the acknowledgement footer, hides both
        // signature fields and prints that title instead.
        if (title.isEmpty()) {
            doc.setText(QStringLiteral("Footer"), c.SalesOrderFooter);
        } else {
            doc.setText(QStringLiteral("Footer"), c.AcknowledgementFooter);
            doc.suppress(QStringLiteral("SignatureLine"));
            doc.suppress(QStringLiteral("SignatureText"));
        }
        doc.setText(QStringLiteral("Title"), title.isEmpty() ? QStringLiteral("SALES ORDER") : title);
    });
}

void PrintPickTicket(qint32 order, ReportMode mode, int copies)
{
    ReportRun::run(options("crptPickTicketReport", mode, copies, order), [&](ReportDocument &doc) {
        QSqlQuery q = DocumentQueries::pickTicket(order);
        doc.bind(q);
    });
}

void PrintSalesOrderBO(qint32 order)
{
    // The back order report binds the pick ticket's query to its own layout and always previews a
    // single copy.
    ReportRun::run(options("crptSalesOrderBOReport", ReportMode::Preview, 1, order), [&](ReportDocument &doc) {
        QSqlQuery q = DocumentQueries::pickTicket(order);
        doc.bind(q);
    });
}

void PrintInvoice(qint32 invoice, ReportMode mode, int copies)
{
    ReportRun::run(options("crptInvoiceReport", mode, copies, invoice), [&](ReportDocument &doc) {
        QSqlQuery q = DocumentQueries::invoice(invoice);
        doc.bind(q);
        doc.setText(QStringLiteral("Footer"), AppState::CompanySettings.InvoiceFooter);
        // The payments come from a separate query and are set as one text rather than bound as
        // rows.
        doc.setText(QStringLiteral("Payments"), DocumentQueries::invoicePaymentsText(invoice));
    });
}

void PrintPackingSlip(qint32 shipment, ReportMode mode, int copies)
{
    ReportRun::run(options("crptPackingSlipReport", mode, copies, shipment), [&](ReportDocument &doc) {
        QSqlQuery q = DocumentQueries::packingSlip(shipment);
        doc.bind(q);
        doc.setText(QStringLiteral("Footer"), AppState::CompanySettings.PackingSlipFooter);
    });
}

void PrintPurchaseOrder(qint32 po, int copies, ReportMode mode, bool hidePrices)
{
    ReportRun::Options o = options("crptPurchaseOrderReport", mode, copies, po);
    // Both purchase order reports share this permission, and run asks for it before the hourglass
    // or any query.
    o.permission = QLatin1String(kPurchaseOrderReport);
    ReportRun::run(o, [&](ReportDocument &doc) {
        QSqlQuery q = DocumentQueries::purchaseOrder(po);
        doc.bind(q);
        // hidePrices suppresses the six money fields by name: both price columns, the subtotal,
        // freight, misc and the total.
        if (hidePrices) {
            for (const char *name : {"PriceEach", "PriceExt", "Subtotal", "Freight", "Misc", "Total"})
                doc.suppress(QLatin1String(name));
        }
    });
}

void PrintPOReceipt(qint32 po, const QDate &receiptDate, int receiptNo, ReportMode mode)
{
    // The receipt is always produced as a single copy, whatever the mode.
    ReportRun::Options o = options("crptPurchaseOrderReceiptReport", mode, 1, po);
    o.permission = QLatin1String(kPurchaseOrderReport);
    ReportRun::run(o, [&](ReportDocument &doc) {
        QSqlQuery q = DocumentQueries::purchaseOrderReceipt(po, receiptDate, receiptNo);
        doc.bind(q);
    });
}

namespace {
// Provider holds no state, and each method forwards its arguments unchanged. PrintSalesOrder and
// PrintPurchaseOrder take copies before mode, while the others take mode first, matching the
// procedures they call.
class Provider : public IReports {
public:
    void PrintItemSalesOrders(qint32 item, const QString &name) override { Reports::PrintItemSalesOrders(item, name); }
    void PrintOrderSearchLong(const OrderSearchCriteria &c) override { Reports::PrintOrderSearchLong(c); }
    void PrintOrderSearchShort(const OrderSearchCriteria &c) override { Reports::PrintOrderSearchShort(c); }
    void PrintShipmentSearch(const ShipmentSearchCriteria &c) override { Reports::PrintShipmentSearch(c); }
    void PrintOrderBoxLabels(qint32 order) override { BCMod::PrintOrderBoxLabels(order); }
    void PrintPOBoxLabels(qint32 po) override { BCMod::PrintPOBoxLabels(po); }
    void PrintSalesOrder(qint32 order, int copies, ReportMode mode, const QString &title) override
    {
        Reports::PrintSalesOrder(order, copies, mode, title);
    }
    void PrintPickTicket(qint32 order, ReportMode mode, int copies) override { Reports::PrintPickTicket(order, mode, copies); }
    void PrintInvoice(qint32 invoice, ReportMode mode, int copies) override { Reports::PrintInvoice(invoice, mode, copies); }
    void PrintPackingSlip(qint32 shipment, ReportMode mode, int copies) override
    {
        Reports::PrintPackingSlip(shipment, mode, copies);
    }
    void PrintPurchaseOrder(qint32 po, int copies, ReportMode mode, bool hidePrices) override
    {
        Reports::PrintPurchaseOrder(po, copies, mode, hidePrices);
    }
    void PrintPOReceipt(qint32 po, const QDate &receiptDate, int receiptNo, ReportMode mode) override
    {
        Reports::PrintPOReceipt(po, receiptDate, receiptNo, mode);
    }
};
} // namespace

void registerProvider()
{
    // One static Provider lives for the whole program, so the pointer returned by the registered
    // function stays valid after this returns.
    static Provider provider;
    Neighbours::setReports([]() -> IReports * { return &provider; });
}

} // namespace Reports
