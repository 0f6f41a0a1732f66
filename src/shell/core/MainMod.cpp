#include "shell/core/MainMod.h"
#include "platform/core/Passwords.h"
#include "db/ConnectText.h"
#include "db/Database.h"
#include "db/RowLocks.h"
#include "db/UniqueNames.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/core/Refusal.h"
#include "platform/core/UserStanding.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSqlRecord>
#include <QStandardPaths>
#include <algorithm>
#include <memory>

namespace MainMod {

QString ConnectText;
bool Exiting = false;
std::function<void()> OpenSetupWindow;
std::function<void()> EndEventLoop = [] { QCoreApplication::exit(0); };

QStringList parseConfigValues(const QString &text)
{
    QStringList values;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        while (i < n && (text[i] == QLatin1Char(' ') || text[i] == QLatin1Char('\t')))
            ++i;
        if (i >= n)
            break;
        QString value;
        if (text[i] == QLatin1Char('"')) {
            ++i;
            while (i < n && text[i] != QLatin1Char('"'))
                value += text[i++];
            if (i < n)
                ++i; // closing quote
            // Whatever follows up to the separator belongs to nothing.
            while (i < n && text[i] != QLatin1Char(',') && text[i] != QLatin1Char('\n'))
                ++i;
        } else {
            while (i < n && text[i] != QLatin1Char(',') && text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r'))
                value += text[i++];
            value = value.trimmed();
        }
        values << value;
        // Step over one separator (a CRLF line end counts as one).
        if (i < n && text[i] == QLatin1Char('\r'))
            ++i;
        if (i < n && (text[i] == QLatin1Char(',') || text[i] == QLatin1Char('\n')))
            ++i;
        // Blank lines carry no value.
        while (i < n && (text[i] == QLatin1Char('\n') || text[i] == QLatin1Char('\r')))
            ++i;
    }
    return values;
}

void ReadConfig(const QString &configPath)
{
    QFile f(configPath);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Refusal(
            QStringLiteral("The configuration file \"%1\" is missing or cannot be read.").arg(QDir::toNativeSeparators(configPath)),
            QStringLiteral("Varnock"));
    const QStringList values = parseConfigValues(QString::fromUtf8(f.readAll()));
    if (values.size() < 3)
        throw Refusal(QStringLiteral("The configuration file \"%1\" must hold three values; the third names the database.")
                          .arg(QDir::toNativeSeparators(configPath)),
            QStringLiteral("Varnock"));
    ConnectText = values.at(2);
}

QString databaseFileFromConnectText(const QString &connectText, const QString &programDir)
{
    return db::parseConnectText(connectText, programDir).file;
}

void OpenDatabase(const QString &programDir, bool createIfMissing)
{
    // The connection text is read from config.txt's own text: with the installation's
    // password put in front, a bare path would no longer read as one. The embedded engine
    // takes no password; a server gets the installation's.
    const db::ConnectTarget target = db::parseConnectText(ConnectText, programDir);
    if (target.engine == db::Engine::PostgreSQL) {
        db::Server server = target.server;
        server.password = AppSettings::databasePassword();
        server.defaultPassword = AppSettings::databasePasswordIsDefault();
        db::open(server, createIfMissing);
        return;
    }
    const QString &file = target.file;
    if (file.isEmpty())
        throw db::Error(QStringLiteral("The configuration file does not name a database."));
    // A mistyped name must not start the program on a new, empty database; nor must an empty
    // file, which SQLite would make into one as if it were missing.
    const QFileInfo info(file);
    if (!createIfMissing && !info.exists())
        throw db::Error(QStringLiteral("The database \"%1\" does not exist.\n\n"
                                       "Check the third value of config.txt, or start Varnock once with "
                                       "--create-database to create a new, empty database there.")
                            .arg(QDir::toNativeSeparators(file)));
    if (!createIfMissing && info.isFile() && info.size() == 0)
        throw db::Error(QStringLiteral("The database \"%1\" is an empty file (0 bytes), not a database.\n\n"
                                       "Check the third value of config.txt, or start Varnock once with "
                                       "--create-database to create a new, empty database in it.")
                            .arg(QDir::toNativeSeparators(file)));
    db::open(file);
}

namespace {
QString text(const QSqlRecord &r, const char *name)
{
    const QVariant v = r.value(QLatin1String(name));
    return v.isNull() ? QString() : v.toString();
}

int count(const QSqlRecord &r, const char *name)
{
    const QVariant v = r.value(QLatin1String(name));
    if (v.isNull())
        return 0;
    const qint64 n = leadingInteger(v.toString());
    return (n < -32768 || n > 32767) ? 0 : int(n);
}
} // namespace

bool LoadCompanyInfo()
{
    const QSqlRecord r = db::firstRow(db::limitOne(QStringLiteral("SELECT * FROM Company ORDER BY ID")));
    if (r.isEmpty())
        return false;
    CompanySettingsRecord &c = AppState::CompanySettings;
    c.Name = text(r, "Name");
    c.Address1 = text(r, "Address1");
    c.Address2 = text(r, "Address2");
    c.City = text(r, "City");
    c.State = text(r, "State");
    c.Zip = text(r, "Zip");
    c.Phone = text(r, "Phone");
    c.Fax = text(r, "Fax");
    c.Email = text(r, "Email");
    c.Website = text(r, "Website");
    c.TaxID = text(r, "TaxID");
    c.Logo = text(r, "Logo");
    c.KeyPressDelay = r.value(QStringLiteral("KeyPressDelay")).isNull() ? 0.0 : leadingNumber(text(r, "KeyPressDelay"));
    c.ImageDirectory = text(r, "ImageDirectory");
    c.SalesOrderFooter = text(r, "SalesOrderFooter");
    c.InvoiceFooter = text(r, "InvoiceFooter");
    c.PackingSlipFooter = text(r, "PackingSlipFooter");
    c.AcknowledgementFooter = text(r, "AcknowledgementFooter");
    c.SalesOrderPrintQty = count(r, "SalesOrderPrintQty");
    c.InvoicePrintQty = count(r, "InvoicePrintQty");
    c.PackingSlipPrintQty = count(r, "PackingSlipPrintQty");
    c.PickTicketPrintQty = count(r, "PickTicketPrintQty");
    return true;
}

std::optional<LoginMatch> Authenticate(const QString &username, const QString &password)
{
    // The login name as every save stores it (db::uniquenames::asSaved: tab and non-breaking space
    // are blanks too); the password trimmed as before.
    const QString user = db::uniquenames::asSaved(username);
    const QString pass = password.trimmed();
    if (user.isEmpty() || pass.isEmpty())
        return std::nullopt;
    // A person is known by the login (letter case aside), never by the display name: a login one
    // row holds logs in by that row's Inactive mark alone. Older data may hold a login on more
    // than one row, which cannot be told apart: while any of them cannot log in (made inactive),
    // nobody logs in under it. A row stored with blanks around its login beside the same login
    // without them (left so by the upgrade) is another login, one nobody can type, as before the
    // upgrade; only where no row holds the login as typed does one stored with blanks log in.
    const QVariantList ids = db::uniquenames::findHolders(db::uniquenames::Kind::Login, user);
    if (ids.isEmpty())
        return std::nullopt;
    const QStringList marks(ids.size(), QStringLiteral("?"));
    const auto rows = db::rows(
        QStringLiteral("SELECT ID, Type, Username, Password, %2 AS InactiveMark FROM %1 "
                       "WHERE ID IN (%3) ORDER BY ID")
            .arg(db::ident(QStringLiteral("User")), UserStanding::inactiveColumn(), marks.join(QLatin1Char(','))),
        ids);
    const auto active = [](const QSqlRecord &r) { return r.value(QStringLiteral("InactiveMark")).toInt() == 0; };
    const bool heldByAnInactive = std::any_of(rows.cbegin(), rows.cend(), [&](const QSqlRecord &r) { return !active(r); });
    for (const QSqlRecord &r : rows) {
        const QString stored = text(r, "Password");
        if (!active(r) || !Passwords::verify(pass, stored))
            continue;
        // The password is right: the one who typed it hears why, not that it is wrong.
        if (heldByAnInactive)
            throw Refusal(QString::fromLatin1(kLoginHeldTwice).arg(text(r, "Username")), QLatin1String(kLoginHeldTwiceTitle));
        LoginMatch m;
        m.id = qint32(r.value(QStringLiteral("ID")).toLongLong());
        m.type = text(r, "Type");
        m.username = text(r, "Username");
        if (!Passwords::isHash(stored)) {
            db::exec(QStringLiteral("UPDATE %1 SET Password = ? WHERE ID = ?").arg(db::ident(QStringLiteral("User"))),
                {Passwords::hash(pass), m.id});
        }
        return m;
    }
    return std::nullopt;
}

void ApplyLogin(const LoginMatch &user)
{
    AppState::CurrentUser.ID = user.id;
    AppState::CurrentUser.Username = user.username;
    AppState::CurrentUser.Type = user.type;
    // Counts start from the company's, or from zero without a company row, so nothing
    // carries over from the previous user.
    if (!LoadCompanyInfo()) {
        AppState::CompanySettings.SalesOrderPrintQty = AppState::CompanySettings.InvoicePrintQty = 0;
        AppState::CompanySettings.PackingSlipPrintQty = AppState::CompanySettings.PickTicketPrintQty = 0;
    }
    const QSqlRecord r = db::firstRow(
        QStringLiteral("SELECT SalesOrderPrintQty, InvoicePrintQty, PackingSlipPrintQty, PickTicketPrintQty FROM %1 WHERE ID = ?")
            .arg(db::ident(QStringLiteral("User"))),
        {user.id});
    if (r.isEmpty())
        return;
    auto apply = [&](const char *name, int &target) {
        const QVariant v = r.value(QLatin1String(name));
        if (!v.isNull())
            target = count(r, name);
    };
    apply("SalesOrderPrintQty", AppState::CompanySettings.SalesOrderPrintQty);
    apply("InvoicePrintQty", AppState::CompanySettings.InvoicePrintQty);
    apply("PackingSlipPrintQty", AppState::CompanySettings.PackingSlipPrintQty);
    apply("PickTicketPrintQty", AppState::CompanySettings.PickTicketPrintQty);
}

bool HasLoginUser()
{
    return db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 AND TRIM(COALESCE(Username, '')) <> '' "
                                     "AND COALESCE(Password, '') <> ''")
                          .arg(db::ident(QStringLiteral("User")), UserStanding::activeCondition()))
               .toLongLong()
           > 0;
}

qint32 CreateAdministrator(const QString &name, const QString &username, const QString &password)
{
    const QString saved = db::uniquenames::asSaved(name);
    const QString login = db::uniquenames::asSaved(username);
    if (saved.isEmpty() || login.isEmpty() || password.trimmed().isEmpty())
        throw Refusal(QStringLiteral("Name, login name and password are required."), QStringLiteral("Required Fields"));
    if (name.contains(QLatin1Char('\'')) || username.contains(QLatin1Char('\'')))
        throw Refusal(QStringLiteral("You cannot use apostrophe in user names"), QStringLiteral("Invalid Username"));
    const QString table = db::ident(QStringLiteral("User"));
    const Refusal taken(QStringLiteral("This username already exists.  Please choose a different username."),
        QStringLiteral("Invalid Username"));
    // Slow by design: hashed before the write transaction begins.
    const QString hash = Passwords::hash(password);
    db::Transaction tx;
    if (db::uniquenames::find(db::uniquenames::Kind::Login, login).isValid())
        throw taken;
    // A user's name is unique too: User Entry finds the user by it.
    if (db::uniquenames::find(db::uniquenames::Kind::User, saved).isValid())
        throw Refusal(QStringLiteral("A user with this name already exists.  Please choose a different name."),
            QStringLiteral("Invalid Username"));
    qint32 id = 0;
    try {
        id = qint32(db::insert(QStringLiteral("User"),
            QStringLiteral("INSERT INTO %1 (Name, Type, Inactive, DateEntered, Username, Password, WebPermission) "
                           "VALUES (?, 'Admin', 0, ?, ?, ?, 'None')")
                .arg(table),
            {saved, isoDate(Clock::today()), login, hash}));
    } catch (const db::Error &e) {
        // The name or the login name stored at another workstation meanwhile.
        if (db::isDuplicateKey(e))
            throw taken;
        throw;
    }
    tx.commit();
    return id;
}

void ExitApplication()
{
    Exiting = true;
    // The tables the session searched get their statistics brought up to date.
    if (db::isOpen())
        db::updateStatistics(db::Statistics::WhereNeeded);
    db::close();
    if (EndEventLoop)
        EndEventLoop();
}

void DropTable(const QString &name)
{
    try {
        db::exec(QStringLiteral("DROP TABLE IF EXISTS %1").arg(db::ident(name)));
    } catch (const db::Error &) {
        // A work table that is not there is fine.
    }
}

namespace {
std::unique_ptr<QLockFile> g_lock;
}

QString SingleInstanceLockPath()
{
    // One copy per desktop: the display names the desktop, so two sessions of one account
    // (two displays) each run their own copy.
    QString desktop = qEnvironmentVariable("WAYLAND_DISPLAY");
    if (desktop.isEmpty())
        desktop = qEnvironmentVariable("DISPLAY");
    for (QChar &c : desktop)
        if (!c.isLetterOrNumber() && c != QLatin1Char('.') && c != QLatin1Char('-'))
            c = QLatin1Char('_');
    const QString suffix = desktop.isEmpty() ? QString() : QLatin1Char('-') + desktop;
    // The user's own runtime folder; other users' copies never see it.
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QFileInfo(runtime).isDir())
        return QDir(runtime).filePath(QStringLiteral("varnock%1.lock").arg(suffix));
    // Without one, the temporary folder is shared: the login name keeps users apart.
    return QDir(QDir::tempPath())
        .filePath(QStringLiteral("varnock-%1%2.lock").arg(qEnvironmentVariable("USER", QStringLiteral("user")), suffix));
}

bool AcquireSingleInstance(const QString &lockPath)
{
    const QString path = lockPath.isEmpty() ? SingleInstanceLockPath() : lockPath;
    auto lock = std::make_unique<QLockFile>(path);
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return false;
    g_lock = std::move(lock);
    return true;
}

void ReleaseSingleInstance()
{
    g_lock.reset();
}

} // namespace MainMod
