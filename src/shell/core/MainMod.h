#pragma once
// The program-wide state and the shared routines of the shell: configuration, the
// connection, the company settings, the logged-in user, login and the permission check.

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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

// --- program-wide state ---
extern QString ConnectText;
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
// Set by File > Exit: windows closing from here on run no closing actions.
extern bool Exiting;

// Resets every value to its state at process start (tests, and a fresh start).
void resetState();

// --- ending the program ---
// File > Exit and the login window's Close: closes the connection and ends the program
// at once; no window's closing actions run and nothing is asked.
void ExitApplication();
// What ends the event loop; tests replace it, since a real exit would stop every later loop.
extern std::function<void()> EndEventLoop;

// --- configuration ---
// The values of config.txt: a value ends at a comma or a line end; blanks and tabs before
// it are skipped; a value starting with a double quote runs to the next one, commas kept.
QStringList parseConfigValues(const QString &text);
// Reads config.txt; throws std::runtime_error with a clear message when it cannot.
void ReadConfig(const QString &configPath);
// The database file that ConnectText names ("Data Source=<file>" or a bare path),
// relative paths taken from the program's folder.
QString databaseFileFromConnectText(const QString &connectText, const QString &programDir);
// Opens the connection from ConnectText; throws db::Error. A database file that does not
// exist is refused unless `createIfMissing` (a new database only on purpose).
void OpenDatabase(const QString &programDir, bool createIfMissing = false);

// --- company settings ---
// Loads the first Company row; false (and nothing read) when there is none.
bool LoadCompanyInfo();
// Called by start-up when Company is empty; the UI sets it to open the Setup window.
extern std::function<void()> OpenSetupWindow;

// --- login ---
struct LoginMatch {
    qint32 id = 0;
    QString username;
    QString type;
};
// The first active user whose login name and password match the trimmed texts,
// or nothing. A plain stored password is replaced by its hash at this login.
std::optional<LoginMatch> Authenticate(const QString &username, const QString &password);
// Stores the user as CurrentUser and applies the company's and then the user's own copy counts.
void ApplyLogin(const LoginMatch &user);
// True when at least one active user can log in (has a login name).
bool HasLoginUser();
// Adds a user of type "Admin"; returns its number. Throws db::Error or std::invalid_argument.
qint32 CreateAdministrator(const QString &name, const QString &username, const QString &password);

// --- permission check ---
bool HasPermission(const QString &name);

// --- work tables ---
void DropTable(const QString &name);

// --- second copy ---
// The single-copy lock of this user's desktop: in XDG_RUNTIME_DIR (else the temporary
// folder), named after the display.
QString SingleInstanceLockPath();
// Takes the single-copy lock (by default SingleInstanceLockPath()); false when another
// copy holds it.
bool AcquireSingleInstance(const QString &lockPath = {});
void ReleaseSingleInstance();

// The standard refusal texts.
inline const char *kRefuseScreen = "You do not have permission to view this screen.";
inline const char *kRefuseSave = "You do not have permission to save this record.";
inline const char *kRefuseViewReport = "You do not have permission to view this report.";
inline const char *kRefuseRunReport = "You do not have permission to run this report.";
inline const char *kRefuseOperation = "You do not have permission to perform this operation.";
inline const char *kInvalidPermission = "Invalid Permission";

} // namespace MainMod
