#pragma once
// The state every subsystem reads: the company settings, the logged-in user, the window
// coordination flags and the permission check. Start-up, login and Setup write it; tests
// set it directly, as they set the clock.

#include <QString>

struct CompanySettingsRecord {
    QString Name, Address1, Address2, City, State, Zip, Phone, Fax, Email, Website, TaxID, Logo;
    double KeyPressDelay = 0;
    QString ImageDirectory;
    QString SalesOrderFooter, InvoiceFooter, PackingSlipFooter, AcknowledgementFooter;
    int SalesOrderPrintQty = 0, InvoicePrintQty = 0, PackingSlipPrintQty = 0, PickTicketPrintQty = 0;
};

struct CurrentUserRecord {
    qint32 ID = 0;
    QString Username;
    QString Type;
};

namespace MainMod {

extern CompanySettingsRecord CompanySettings;
extern CurrentUserRecord CurrentUser;
extern bool OrderNavigatorOpen;
extern bool PurchaseOrderNavigatorOpen;
extern bool CustomerEntryFromOrder;
extern bool ItemEntryFromOrder;
extern bool VendorEntryFromPurchaseOrder;
extern bool ItemEntryFromPurchaseOrder;
extern bool OrderEntryFromShipment;
extern bool CopyingOrder;
extern bool CopyingPurchaseOrder;
// Set when the program ends by File > Exit (or the login window's Close).
extern bool Exiting;

// Resets every value above to its state at process start (tests, and a fresh start).
void resetState();

// True for an administrator, else when the user holds the named permission.
bool HasPermission(const QString &name);

// The standard refusal texts.
inline const char *kRefuseScreen = "You do not have permission to view this screen.";
inline const char *kRefuseSave = "You do not have permission to save this record.";
inline const char *kRefuseViewReport = "You do not have permission to view this report.";
inline const char *kRefuseRunReport = "You do not have permission to run this report.";
inline const char *kRefuseOperation = "You do not have permission to perform this operation.";
inline const char *kInvalidPermission = "Invalid Permission";

} // namespace MainMod
