/*
 * Keeps one provider per neighbour window and the hand-back flags as namespace globals. Each
 * setter moves its provider in and replaces any earlier one. Four of the providers can also be
 * read back as copies. Each accessor calls its provider only when one is set and returns nullptr
 * otherwise.
 */
#include "platform/Neighbours.h"

namespace Neighbours {

// The flags start false. Openers set them, and the opened windows clear them.
bool CustomerEntryFromOrder = false;
bool ItemEntryFromOrder = false;
bool ItemEntryFromPurchaseOrder = false;
bool OrderEntryFromShipment = false;

namespace {
// These stay empty until the matching setter runs. Calling an empty std::function would throw
// std::bad_function_call, which the accessors below avoid by testing first.
OrderEntryProvider g_order;
PurchaseOrderEntryProvider g_po;
ItemEntryProvider g_item;
ReportsProvider g_reports;
ShipmentEntryProvider g_shipment;
VendorEntryProvider g_vendor;
VendorNameChangeProvider g_rename;
OrderNavigatorProvider g_navigator;
BCOrderDialogProvider g_bcOrderDialog;
} // namespace

void setOrderEntry(OrderEntryProvider p)
{
    g_order = std::move(p);
}
void setPurchaseOrderEntry(PurchaseOrderEntryProvider p)
{
    g_po = std::move(p);
}
void setItemEntry(ItemEntryProvider p)
{
    g_item = std::move(p);
}
void setReports(ReportsProvider p)
{
    g_reports = std::move(p);
}
// Returns a copy, so a caller that installs another provider can put this one back with
// setReports.
ReportsProvider reportsProvider()
{
    return g_reports;
}
void setShipmentEntry(ShipmentEntryProvider p)
{
    g_shipment = std::move(p);
}
ShipmentEntryProvider shipmentEntryProvider()
{
    return g_shipment;
}
void setVendorEntry(VendorEntryProvider p)
{
    g_vendor = std::move(p);
}
void setVendorNameChange(VendorNameChangeProvider p)
{
    g_rename = std::move(p);
}
void setOrderNavigator(OrderNavigatorProvider p)
{
    g_navigator = std::move(p);
}
OrderNavigatorProvider orderNavigatorProvider()
{
    return g_navigator;
}
void setBCOrderDialog(BCOrderDialogProvider p)
{
    g_bcOrderDialog = std::move(p);
}
BCOrderDialogProvider bcOrderDialogProvider()
{
    return g_bcOrderDialog;
}

IOrderEntry *orderEntry()
{
    return g_order ? g_order() : nullptr;
}
IPurchaseOrderEntry *purchaseOrderEntry()
{
    return g_po ? g_po() : nullptr;
}
IItemEntry *itemEntry()
{
    return g_item ? g_item() : nullptr;
}
IReports *reports()
{
    return g_reports ? g_reports() : nullptr;
}
IShipmentEntry *shipmentEntry()
{
    return g_shipment ? g_shipment() : nullptr;
}
IVendorEntry *vendorEntry()
{
    return g_vendor ? g_vendor() : nullptr;
}
IVendorNameChange *vendorNameChange()
{
    return g_rename ? g_rename() : nullptr;
}
IOrderNavigator *orderNavigator()
{
    return g_navigator ? g_navigator() : nullptr;
}
IBCOrderDialog *bcOrderDialog()
{
    return g_bcOrderDialog ? g_bcOrderDialog() : nullptr;
}

} // namespace Neighbours
