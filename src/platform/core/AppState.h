#pragma once
// The state every subsystem reads: the company settings, the logged-in user and the permission
// check. Start-up, login and Setup write it; tests set it directly, as they set the clock.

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

namespace AppState {

extern CompanySettingsRecord CompanySettings;
extern CurrentUserRecord CurrentUser;

// Resets both values above to their state at process start (tests).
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

} // namespace AppState
