/*
 * Fills the main window's command table so that a command naming a target can open or run it. Each
 * registerWindow call pairs a class name with a factory that builds a new form, and
 * MDI::openWindow later looks the name up. The same pass sets up report layouts, the report
 * provider and the report procedures. It then wires the neighbour providers, so that a window of
 * one subsystem can reach another's operations through the window that holds them. Startup::Main
 * calls registerAllWindows once, before it creates the main window, and the host handed over first
 * is what every child window uses to reach that main window.
 */
#include "shell/Startup.h"
#include "shell/MDI.h"
#include "shell/frmAbout.h"
#include "shell/frmCompanyInfo.h"
#include "shell/frmDBMaint.h"
#include "shell/frmLogin.h"
#include "admin/frmUserEntry.h"
#include "inventory/frmInventoryAdjustment.h"
#include "inventory/frmItemNavigator.h"
#include "inventory/frmKitEntry.h"
#include "admin/frmListEntry.h"
#include "admin/frmLocationEntry.h"
#include "admin/frmTermsEntry.h"
#include "inventory/frmItemEntry.h"
#include "purchasing/frmPurchaseOrderEntry.h"
#include "purchasing/frmPurchaseOrderNavigator.h"
#include "purchasing/frmPurchaseOrderReceiptPrint.h"
#include "purchasing/frmVendorEntry.h"
#include "purchasing/frmVendorNameChange.h"
#include "reports/Reports.h"
#include "reports/DocumentReportWindow.h"
#include "reports/frmCustomerStatementReport.h"
#include "reports/frmOpenInvoicesReport.h"
#include "reports/frmSalesByCustomer.h"
#include "reports/frmSalesByCustomerLocation.h"
#include "reports/frmSalesByRep.h"
#include "reports/frmSalesByItem.h"
#include "reports/frmSalesOrderSummaryReport.h"
#include "reports/frmSalesByItemMonthReport.h"
#include "reports/frmItemHistoryReport.h"
#include "reports/frmReorderReport.h"
#include "reports/frmAvailableInventoryReport.h"
#include "reports/frmItemPriceListReport.h"
#include "reports/frmShipBCLabels.h"
#include "reports/frmPOBCLabels.h"
#include "reports/frmItemInvTagReport.h"
#include "reports/layouts/Layouts.h"
#include "customers/frmCustomerEntry.h"
#include "customers/frmCustomerNameChange.h"
#include "customers/frmCustomerPriceHistory.h"
#include "platform/Neighbours.h"
#include "orders/frmOrderEntry.h"
#include "shipping/frmInvoiceNavigator.h"
#include "shipping/frmReceivePayment.h"
#include "shipping/frmShipmentEntry.h"
#include "shipping/frmShipmentNavigator.h"
#include "orders/frmBCOrd.h"
#include "orders/frmOrderNavigator.h"
#include "orders/frmOrderPrint.h"
#include "orders/frmOrderReqNavigator.h"

// One line per window or report procedure that a command opens or runs.
void registerAllWindows()
{
    // The host is handed to platform/MainWindow.h before any window is registered. The MDI object
    // itself is created only after this function returns, in Startup::Main.
    MainWindow::setHost(&MDI::host());
    // A factory builds a new form on each call. Whether an open window is re-used instead is
    // decided by openWindow, not by the factory.
    MDI::registerWindow(QStringLiteral("frmLogin"), [] { return new frmLogin; });
    MDI::registerWindow(QStringLiteral("frmKitEntry"), [] { return new frmKitEntry; });
    MDI::registerWindow(QStringLiteral("frmAbout"), [] { return new frmAbout; });
    MDI::registerWindow(QStringLiteral("frmCompanyInfo"), [] { return new frmCompanyInfo; });
    MDI::registerWindow(QStringLiteral("frmShipMethodEntry"), [] { return new frmShipMethodEntry; });
    MDI::registerWindow(QStringLiteral("frmCategoryEntry"), [] { return new frmCategoryEntry; });
    MDI::registerWindow(QStringLiteral("frmZoneEntry"), [] { return new frmZoneEntry; });
    MDI::registerWindow(QStringLiteral("frmTerritoryEntry"), [] { return new frmTerritoryEntry; });
    MDI::registerWindow(QStringLiteral("frmPaymentMethodEntry"), [] { return new frmPaymentMethodEntry; });
    // The string must be the class name exactly as commands name it. Only the line is split here;
    // the name itself is not.
    MDI::registerWindow(
        QStringLiteral("frmProductCategoryForContainerEntry"), [] { return new frmProductCategoryForContainerEntry; });
    MDI::registerWindow(QStringLiteral("frmStateEntry"), [] { return new frmStateEntry; });
    MDI::registerWindow(QStringLiteral("frmLocationEntry"), [] { return new frmLocationEntry; });
    MDI::registerWindow(QStringLiteral("frmTermsEntry"), [] { return new frmTermsEntry; });
    MDI::registerWindow(QStringLiteral("frmUserEntry"), [] { return new frmUserEntry; });
    MDI::registerWindow(QStringLiteral("frmDBMaint"), [] { return new frmDBMaint; });
    MDI::registerWindow(QStringLiteral("frmItemEntry"), [] { return new frmItemEntry; });
    MDI::registerWindow(QStringLiteral("frmInventoryAdjustment"), [] { return new frmInventoryAdjustment; });
    MDI::registerWindow(QStringLiteral("frmItemNavigator"), [] { return new frmItemNavigator; });
    MDI::registerWindow(QStringLiteral("frmPurchaseOrderEntry"), [] { return new frmPurchaseOrderEntry; });
    MDI::registerWindow(QStringLiteral("frmPurchaseOrderNavigator"), [] { return new frmPurchaseOrderNavigator; });
    MDI::registerWindow(QStringLiteral("frmVendorEntry"), [] { return new frmVendorEntry; });
    MDI::registerWindow(QStringLiteral("frmVendorNameChange"), [] { return new frmVendorNameChange; });
    MDI::registerWindow(QStringLiteral("frmPurchaseOrderReceiptPrint"), [] { return new frmPurchaseOrderReceiptPrint; });
    MDI::registerWindow(QStringLiteral("frmSalesOrderRpt"), [] { return new frmSalesOrderRpt; });
    MDI::registerWindow(QStringLiteral("frmSalesOrderBORpt"), [] { return new frmSalesOrderBORpt; });
    MDI::registerWindow(QStringLiteral("frmPickTicketRpt"), [] { return new frmPickTicketRpt; });
    MDI::registerWindow(QStringLiteral("frmInvoiceReport"), [] { return new frmInvoiceReport; });
    MDI::registerWindow(QStringLiteral("frmPackingSlipRpt"), [] { return new frmPackingSlipRpt; });
    MDI::registerWindow(QStringLiteral("frmCustomerStatementReport"), [] { return new frmCustomerStatementReport; });
    MDI::registerWindow(QStringLiteral("frmOpenInvoicesReport"), [] { return new frmOpenInvoicesReport; });
    MDI::registerWindow(QStringLiteral("frmSalesByCustomer"), [] { return new frmSalesByCustomer; });
    MDI::registerWindow(QStringLiteral("frmSalesByCustomerLocation"), [] { return new frmSalesByCustomerLocation; });
    MDI::registerWindow(QStringLiteral("frmSalesByRep"), [] { return new frmSalesByRep; });
    MDI::registerWindow(QStringLiteral("frmSalesByItem"), [] { return new frmSalesByItem; });
    MDI::registerWindow(QStringLiteral("frmSalesOrderSummaryReport"), [] { return new frmSalesOrderSummaryReport; });
    MDI::registerWindow(QStringLiteral("frmSalesByItemMonthReport"), [] { return new frmSalesByItemMonthReport; });
    MDI::registerWindow(QStringLiteral("frmItemHistoryReport"), [] { return new frmItemHistoryReport; });
    MDI::registerWindow(QStringLiteral("frmReorderReport"), [] { return new frmReorderReport; });
    MDI::registerWindow(QStringLiteral("frmAvailableInventoryReport"), [] { return new frmAvailableInventoryReport; });
    MDI::registerWindow(QStringLiteral("frmItemPriceListReport"), [] { return new frmItemPriceListReport; });
    MDI::registerWindow(QStringLiteral("frmShipBCLabels"), [] { return new frmShipBCLabels; });
    MDI::registerWindow(QStringLiteral("frmPOBCLabels"), [] { return new frmPOBCLabels; });
    MDI::registerWindow(QStringLiteral("frmItemInvTagReport"), [] { return new frmItemInvTagReport; });
    // Report layouts and the report provider are set up at this point in the sequence, after the
    // report windows are registered and before the shipping, customer and order windows.
    registerReportLayouts();
    Reports::registerProvider();
    MDI::registerWindow(QStringLiteral("frmShipmentEntry"), [] { return new frmShipmentEntry; });
    MDI::registerWindow(QStringLiteral("frmShipmentNavigator"), [] { return new frmShipmentNavigator; });
    MDI::registerWindow(QStringLiteral("frmInvoiceNavigator"), [] { return new frmInvoiceNavigator; });
    MDI::registerWindow(QStringLiteral("frmReceivePayment"), [] { return new frmReceivePayment; });
    MDI::registerWindow(QStringLiteral("frmCustomerEntry"), [] { return new frmCustomerEntry; });
    MDI::registerWindow(QStringLiteral("frmCustomerNameChange"), [] { return new frmCustomerNameChange; });
    MDI::registerWindow(QStringLiteral("frmCustomerPriceHistory"), [] { return new frmCustomerPriceHistory; });
    MDI::registerWindow(QStringLiteral("frmOrderEntry"), [] { return new frmOrderEntry; });
    MDI::registerWindow(QStringLiteral("frmOrderNavigator"), [] { return new frmOrderNavigator; });
    MDI::registerWindow(QStringLiteral("frmOrderPrint"), [] { return new frmOrderPrint; });
    MDI::registerWindow(QStringLiteral("frmOrderReqNavigator"), [] { return new frmOrderReqNavigator; });
    MDI::registerWindow(QStringLiteral("frmBCOrd"), [] { return new frmBCOrd; });
    // Report procedures are registered after every window. registerNeighbours comes last, so that
    // every window its providers name is already in the table.
    Reports::registerProcedures();
    // The providers only store a class name. The window is looked up, opened or re-opened each
    // time a provider is called, not here.
    registerNeighbours();
}

// The operations windows of other subsystems call, reached through the windows above.
void registerNeighbours()
{
    // Each provider is a lambda that captures the class name. On each call it takes
    // MDI::instance(), opens or re-uses the window through openWindow, and dynamic_casts the form
    // to the interface. It gives null when there is no main window, or when the form does not
    // implement that interface. For example, a call through the item-entry provider while the main
    // window is up returns frmItemEntry as an IItemEntry, opening it first if it was closed.
    Neighbours::setItemEntry(MDI::neighbourProvider<IItemEntry>(QStringLiteral("frmItemEntry")));
    Neighbours::setPurchaseOrderEntry(MDI::neighbourProvider<IPurchaseOrderEntry>(QStringLiteral("frmPurchaseOrderEntry")));
    // Shipment entry is the one neighbour reached through frmShipmentEntry::instance(true) rather
    // than through the MDI's class-name lookup.
    Neighbours::setShipmentEntry([]() -> IShipmentEntry * { return frmShipmentEntry::instance(true); });
    Neighbours::setVendorEntry(MDI::neighbourProvider<IVendorEntry>(QStringLiteral("frmVendorEntry")));
    Neighbours::setVendorNameChange(MDI::neighbourProvider<IVendorNameChange>(QStringLiteral("frmVendorNameChange")));
    Neighbours::setOrderEntry(MDI::neighbourProvider<IOrderEntry>(QStringLiteral("frmOrderEntry")));
    Neighbours::setOrderNavigator(MDI::neighbourProvider<IOrderNavigator>(QStringLiteral("frmOrderNavigator")));
    Neighbours::setBCOrderDialog(MDI::neighbourProvider<IBCOrderDialog>(QStringLiteral("frmBCOrd")));
}
