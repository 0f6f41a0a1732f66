#pragma once
// The shell's own routines: configuration, the connection, loading the company settings,
// login and ending the program. The state they write lives in platform/core/AppState.h.

#include "platform/core/AppState.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace MainMod {

// The connection text that config.txt names.
extern QString ConnectText;

// --- ending the program ---
// Set when the program ends by File > Exit (or the login window's Close): from then on the
// windows close without their closing actions.
extern bool Exiting;
// Sets Exiting, closes the connection and ends the event loop at once; nothing is asked.
// The windows use MDI::exitApplication, which also closes them without their closing actions.
void ExitApplication();
// What ends the event loop; tests replace it, since a real exit would stop every later loop.
extern std::function<void()> EndEventLoop;

// --- configuration ---
// The values of config.txt: a value ends at a comma or a line end; blanks and tabs before
// it are skipped; a value starting with a double quote runs to the next one, commas kept.
QStringList parseConfigValues(const QString &text);
// Reads config.txt; throws a Refusal with a clear message when it cannot.
void ReadConfig(const QString &configPath);
// The database file that ConnectText names ("Data Source=<file>" or a bare path),
// relative paths taken from the program's folder.
QString databaseFileFromConnectText(const QString &connectText, const QString &programDir);
// Opens the connection from ConnectText (an SQLite file or a PostgreSQL server database,
// db/ConnectText.h); throws db::Error. A database file that does not exist, or a server
// database without Varnock's tables, is refused unless `createIfMissing` (a new database
// only on purpose; a server's database itself is never created).
void OpenDatabase(const QString &programDir, bool createIfMissing = false);

// --- company settings ---
// Loads the first Company row; false (and nothing read) when there is none.
bool LoadCompanyInfo();
// Called by start-up when Company is empty; the UI sets it to open the Setup window.
extern std::function<void()> OpenSetupWindow;

// --- login ---
struct LoginMatch {
    qint32 id = 0;
    QString username; // as the row stores it: what the session records as EnteredBy
    QString type;
};
// The first active user whose login name and password match the trimmed texts, or nothing: the
// rows db::uniquenames::findHolders reads the login by (stored as typed, letter case aside; only
// where none is, stored with blanks around it). A plain stored password is replaced by its hash at
// this login. A login held by more than one user (older data), one of them inactive, logs nobody
// in: with the password of an active one, a Refusal (kLoginHeldTwice) says so.
inline const char *
    kLoginHeldTwice = "The login \"%1\" is held by more than one user, and not all of them are active, so it cannot be told whose it "
                      "is. An administrator must give each user a login of their own in User Entry; Find Duplicate Names in Database "
                      "Maintenance lists such logins.";
inline const char *kLoginHeldTwiceTitle = "Login Held by More Than One User";
std::optional<LoginMatch> Authenticate(const QString &username, const QString &password);
// Stores the user as CurrentUser and applies the company's copy counts (zero without a
// company row) and then the user's own.
void ApplyLogin(const LoginMatch &user);
// True when at least one active user can log in (has a login name).
bool HasLoginUser();
// Adds a user of type "Admin"; returns its number. Throws a Refusal (missing or taken
// names) or db::Error.
qint32 CreateAdministrator(const QString &name, const QString &username, const QString &password);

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

} // namespace MainMod
