/*
 * Builds the main window's menus and commands as two tables, each filled once on first call and
 * kept for the rest of the run, plus a lookup of a command by its control name. Small helpers turn
 * UTF-8 literals into MenuDef and CommandDef rows, so each row reads as one call; they differ only
 * in the kind they set and in whether argument, permission and refusal are filled. MDI::buildMenus
 * walks menuTable first and then commandTable, so a command's menu path must appear in menuTable
 * or it gets no action. findCommand hands out pointers into the command table, which stay valid
 * because the table is never changed after it is built.
 */
#include "shell/CommandTable.h"
#include "shell/core/MainMod.h"

namespace {

// Every string in both tables passes through here, so captions with non-ASCII characters come
// through as written in the source.
QString s(const char *text)
{
    return QString::fromUtf8(text);
}

// Arguments follow the MenuDef field order: the "/"-separated path first, then the caption shown.
MenuDef menu(const char *path, const char *caption)
{
    return {s(path), s(caption)};
}

// Fields are given in CommandDef declaration order (menu, caption, name, kind, target, argument,
// permission, refusal). The trailing empty braces leave argument invalid and permission and
// refusal empty, so runCommand asks for no permission before opening the window.
CommandDef window(const char *menu, const char *caption, const char *name, const char *target)
{
    return {s(menu), s(caption), s(name), CommandKind::Window, s(target), {}, {}, {}};
}

// Like window, but runCommand first calls permitted with the permission and the refusal text, and
// opens nothing when it is refused.
CommandDef guardedWindow(
    const char *menu, const char *caption, const char *name, const char *target, const char *permission, const char *refusal)
{
    return {s(menu), s(caption), s(name), CommandKind::Window, s(target), {}, s(permission), s(refusal)};
}

// The argument defaults to an invalid QVariant. One target can serve several rows with different
// arguments: the two Customer Listing rows both run Reports.PrintCustomerListing, one with true
// and one with false.
CommandDef procedure(const char *menu, const char *caption, const char *name, const char *target, const QVariant &argument = {})
{
    return {s(menu), s(caption), s(name), CommandKind::Procedure, s(target), argument, {}, {}};
}

// Refusal messages taken from AppState; they stay as const char * because guardedWindow takes C
// strings and the hand-written Item Listing Detail row converts one with s().
const char *const kReport = AppState::kRefuseViewReport;
const char *const kScreen = AppState::kRefuseScreen;

} // namespace

// Order matters: buildMenus finds a submenu's parent by the path before the last slash, so
// "Reports" must come before "Reports/Sales". A submenu whose parent is not yet known is put on
// the menu bar instead.
const std::vector<MenuDef> &menuTable()
{
    // A function-local static is built on the first call only, and C++ makes that first build safe
    // even if two threads call at once.
    static const std::vector<MenuDef> menus = {
        menu("File", "File"),
        menu("Orders", "Sales Orders"),
        menu("Shipments", "Shipments"),
        menu("PurchaseOrders", "Purchase Orders"),
        menu("AR", "AR"),
        menu("Inventory", "Inventory"),
        menu("Administrative", "Administrative"),
        menu("Reports", "Reports"),
        menu("Reports/Sales", "Sales"),
        menu("Reports/SalesOrderS", "Sales Orders"),
        menu("Reports/ShipmentsReports", "Shipments"),
        menu("Reports/Purchasing", "Purchasing"),
        menu("Reports/Admin", "Administrative"),
        menu("Reports/InventoryReports", "Inventory"),
        menu("Reports/ARReports", "Accounts Receivable"),
        menu("Help", "Help"),
    };
    return menus;
}

const std::vector<CommandDef> &commandTable()
{
    // Each name should be unique: findCommand returns the first match, and MDI keys its actions by
    // name, so a later duplicate would replace the earlier action. Within a menu, rows appear in
    // this order. Exit and LogOff have an empty target; setLoggedIn treats them as available
    // without any registration. The Item Listing Detail row is spelled out in full because the
    // procedure helper has no permission or refusal parameters.
    static const std::vector<CommandDef> commands = {
        {s("File"), s("Exit"), s("Exit"), CommandKind::Exit, {}, {}, {}, {}},
        {s("File"), s("Log Off"), s("LogOff"), CommandKind::LogOff, {}, {}, {}, {}},
        window("File", "Setup", "CompanyInfo", "frmCompanyInfo"),

        guardedWindow("Orders", "Sales Order Navigator", "OrderNavigator", "frmOrderNavigator", "Order Navigator", kReport),
        window("Orders", "Sales Order Entry", "OrderEntry", "frmOrderEntry"),
        guardedWindow("Orders", "Requisition Navigator", "ReqNav", "frmOrderReqNavigator", "Order Navigator", kReport),

        window("Shipments", "Shipment Navgator", "ShipmentNavigator", "frmShipmentNavigator"),
        window("Shipments", "Shipment Entry", "ShipmentEntry", "frmShipmentEntry"),

        window("PurchaseOrders", "Purchase Order Navigator", "PurhcaseOrderNavigator", "frmPurchaseOrderNavigator"),
        window("PurchaseOrders", "Purchase Order Entry/Receipt", "PurchaseOrderEntry", "frmPurchaseOrderEntry"),

        guardedWindow("AR", "Invoice Navigator", "InvoiceNavigator", "frmInvoiceNavigator", "Invoice Navigator", kScreen),
        window("AR", "Receive Payment", "ReceivePayment", "frmReceivePayment"),

        window("Inventory", "Item Navigator", "ItemNavigator", "frmItemNavigator"),
        window("Inventory", "Item Entry", "ItemEntry", "frmItemEntry"),
        window("Inventory", "Kit Entry", "KitEntry", "frmKitEntry"),
        window("Inventory", "Adjust Inventory", "AdjustInventory", "frmInventoryAdjustment"),

        window("Administrative", "Category Entry", "CategoryEntry", "frmCategoryEntry"),
        window("Administrative", "Customer Entry", "CustomerEntry", "frmCustomerEntry"),
        window("Administrative", "Customer Price History", "CustomerPriceHistory", "frmCustomerPriceHistory"),
        window("Administrative", "Location Entry", "LocationEntry", "frmLocationEntry"),
        window("Administrative", "Payment Method Entry", "PaymentMethodEntry", "frmPaymentMethodEntry"),
        window("Administrative", "Product Categoy for Container Entry", "ProductCategory", "frmProductCategoryForContainerEntry"),
        window("Administrative", "Ship Method Entry", "ShipMethodEntry", "frmShipMethodEntry"),
        window("Administrative", "State Entry", "StateEntry", "frmStateEntry"),
        window("Administrative", "Terms Entry", "TermsEntry", "frmTermsEntry"),
        window("Administrative", "Territory Entry", "TerritoryEntry", "frmTerritoryEntry"),
        window("Administrative", "User Entry", "UserEntry", "frmUserEntry"),
        window("Administrative", "Vendor Entry", "VendorEntry", "frmVendorEntry"),
        window("Administrative", "Zone Entry", "ZoneEntry", "frmZoneEntry"),
        window("Administrative", "DB Maintenance", "DBMaint", "frmDBMaint"),

        window("Reports/Sales", "Sales By Customer", "SalesByCustomer", "frmSalesByCustomer"),
        window("Reports/Sales", "Sales By Customer and Location", "SalesByCustomerLocation", "frmSalesByCustomerLocation"),
        window("Reports/Sales", "Sales By Item", "SalesByItem", "frmSalesByItem"),
        window("Reports/Sales", "Sales By Item and Month", "SalesByItemMonth", "frmSalesByItemMonthReport"),
        window("Reports/Sales", "Sales By Rep", "SalesByRep", "frmSalesByRep"),
        window("Reports/Sales", "Sales Order Summary", "SalesOrderSummary", "frmSalesOrderSummaryReport"),

        window("Reports/SalesOrderS", "Sales Order", "SalesOrder", "frmSalesOrderRpt"),
        window("Reports/SalesOrderS", "Sales Order Back Order ", "SalesOrderBO", "frmSalesOrderBORpt"),
        window("Reports/SalesOrderS", "Pick Ticket", "PickTicket", "frmPickTicketRpt"),

        window("Reports/ShipmentsReports", "Packing Slip", "PackingSlip", "frmPackingSlipRpt"),

        window("Reports/Purchasing", "PO Receipt Report", "POReceiptReport", "frmPurchaseOrderReceiptPrint"),

        // The listings ask their own permissions.
        procedure("Reports/Admin", "Category Listing", "CategoryListing", "Reports.PrintCategoryListing"),
        procedure("Reports/Admin", "Customer Listing - All", "CustomerListing", "Reports.PrintCustomerListing", true),
        procedure("Reports/Admin", "Customer Listing - Active", "CustomerListingActive", "Reports.PrintCustomerListing", false),
        procedure("Reports/Admin", "Customer Contact Info", "CustomerContact", "Reports.PrintCustomerContact"),
        procedure("Reports/Admin", "Location Listing", "LocationListing", "Reports.PrintLocationListing"),
        procedure("Reports/Admin", "Sales Rep Listing", "SalesRepListing", "Reports.PrintSalesRepListing"),
        procedure("Reports/Admin", "Sales Type Listing", "SalesTypeListing", "Reports.PrintSalesTypeListing"),
        procedure("Reports/Admin", "Terms Listing", "TermsListing", "Reports.PrintTermsListing"),
        procedure("Reports/Admin", "User/Privilege Listing", "UserPrivilegeListing", "Reports.PrintUserPrivilegeListing"),
        procedure("Reports/Admin", "Vendor Listing", "VendorListing", "Reports.PrintVendorListing"),

        guardedWindow("Reports/InventoryReports", "Item Price List", "ItemPriceList", "frmItemPriceListReport",
            "Item Price List Report", kReport),
        // The item detail procedure asks nothing itself; the menu asks for it.
        {s("Reports/InventoryReports"), s("Item Listing Detail"), s("ItemListing"), CommandKind::Procedure,
            s("Reports.PrintItemDetail"), {}, s("Item Detail Report"), s(kReport)},
        guardedWindow("Reports/InventoryReports", "Available Inventory", "AvailableInventory", "frmAvailableInventoryReport",
            "Available Inventory Report", kReport),
        window("Reports/InventoryReports", "Reorder Report", "ReorderReport", "frmReorderReport"),
        guardedWindow("Reports/InventoryReports", "Item History Report", "ItemHistoryReport", "frmItemHistoryReport",
            "Item History Report", kReport),
        procedure("Reports/InventoryReports", "Showroom Inventory BC Tags", "InventoryTags", "BCMod.PrintInventoryTags"),
        window("Reports/InventoryReports", "Purchase Order BC Labels", "POBCLabels", "frmPOBCLabels"),
        window("Reports/InventoryReports", "Shipment BC Labels", "ShipmentBCLabels", "frmShipBCLabels"),
        window("Reports/InventoryReports", "Inventory Box Labels", "BoxLabel", "frmItemInvTagReport"),

        window("Reports/ARReports", "Invoice", "Invoice", "frmInvoiceReport"),
        window("Reports/ARReports", "Open Invoices", "OpenInvoices", "frmOpenInvoicesReport"),
        window("Reports/ARReports", "Statements", "Statements", "frmCustomerStatementReport"),

        window("Help", "About", "About", "frmAbout"),
    };
    // The reference is to the static table, so callers may keep element pointers for the program's
    // life.
    return commands;
}

// A linear search over the whole table. It is called for each action in MDI::setLoggedIn and on
// every trigger; an unknown name yields nullptr, which runCommand simply ignores.
const CommandDef *findCommand(const QString &name)
{
    for (const CommandDef &c : commandTable())
        if (c.name == name)
            return &c;
    return nullptr;
}
