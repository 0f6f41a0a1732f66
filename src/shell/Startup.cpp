/*
 * Holds the application object and every start-up path. VarnockApplication runs each event
 * delivery inside a TransactionWatch command scope and a last-resort catch. That catch either
 * stops the program with qFatal (Fail, the default without NDEBUG) or shows the failure through
 * guarded (Show, the default with NDEBUG); setLastResort switches between them. Startup::Main
 * reads config.txt and opens the database, registers windows and builds the main window, then
 * checks the company setup, the single instance and the first administrator before it shows the
 * login window. Each early end deletes the main window and closes the database. The terminal paths
 * do the same database work without windows, writing to standard output and standard error and
 * ending through Endings::exitStatus when a signal was noted.
 */
#include "shell/Startup.h"
#include "shell/Endings.h"
#include "shell/MDI.h"
#include "shell/frmFirstAdmin.h"
#include "shell/frmLogin.h"
#include "shell/core/MainMod.h"
#include "orders/frmOrderEntry.h"
#include "purchasing/frmPurchaseOrderEntry.h"
#include "db/Database.h"
#include "platform/ChildForm.h"
#include "platform/FileDialogs.h"
#include "platform/MessageBox.h"
#include "platform/TransactionWatch.h"
#include "platform/Ui.h"
#include "platform/core/Refusal.h"

#include <QDir>
#include <QMetaEnum>
#include <QScopeGuard>
#include <QTextStream>
#include <cstdio>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <termios.h>
#include <unistd.h>

namespace {
#ifdef NDEBUG
// The shared mode: caughtAtLastResort reads it, and setLastResort overwrites it.
VarnockApplication::LastResort g_lastResort = VarnockApplication::LastResort::Show;
#else
VarnockApplication::LastResort g_lastResort = VarnockApplication::LastResort::Fail;
#endif

// "a KeyPress for txtQty (QLineEdit) in frmOrderEntry"
QString deliveredTo(QObject *receiver, QEvent *event)
{
    // valueToKey gives null for an event type with no enumerator name, such as a user type, and
    // "event" is used then.
    const char *type = QMetaEnum::fromType<QEvent::Type>().valueToKey(event->type());
    QString out = QStringLiteral("a %1 for %2 (%3)")
                      .arg(type ? QLatin1String(type) : QLatin1String("event"), receiver->objectName(),
                          QLatin1String(receiver->metaObject()->className()));
    // Walks up the parents to the nearest ChildForm only. When there is none, the text has no " in
    // " part.
    for (QObject *o = receiver->parent(); o; o = o->parent())
        if (qobject_cast<ChildForm *>(o)) {
            out += QStringLiteral(" in ") + o->objectName();
            break;
        }
    return out;
}

// Rethrows the failure to find its text. A Refusal or a db::Error gives its own message, any other
// std::exception gives what(), and anything else keeps "an unknown exception".
void caughtAtLastResort(QObject *receiver, QEvent *event, const std::exception_ptr &failure)
{
    QString what = QStringLiteral("an unknown exception");
    try {
        std::rethrow_exception(failure);
    } catch (const Refusal &r) {
        what = r.text();
    } catch (const db::Error &e) {
        what = e.message();
    } catch (const std::exception &e) {
        what = QString::fromUtf8(e.what());
    } catch (...) {
    }
    // qFatal ends the process, so in Fail mode nothing below this line runs.
    if (g_lastResort == VarnockApplication::LastResort::Fail)
        qFatal("An exception reached the last-resort catch, delivering %s: %s", qPrintable(deliveredTo(receiver, event)),
            qPrintable(what));
    // Shown as a handler shows it.
    guarded([&] {
        // The failure is thrown again inside guarded so that guarded's handlers show it. Anything
        // not derived from std::exception becomes a std::runtime_error carrying the text found
        // above, so it still has a message.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &) {
            throw;
        } catch (...) {
            throw std::runtime_error(what.toStdString());
        }
    });
}
} // namespace

// Both are installed as the application object is built, before any window exists.
VarnockApplication::VarnockApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    TransactionWatch::install();
    FileDialogs::install();
}

void VarnockApplication::setLastResort(LastResort mode)
{
    g_lastResort = mode;
}

bool VarnockApplication::notify(QObject *receiver, QEvent *event)
{
    // Every delivered event runs inside this scope. The scope ends as notify returns, whether the
    // event was handled or the failure was caught.
    TransactionWatch::CommandScope command("a command");
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        caughtAtLastResort(receiver, event, std::current_exception());
    }
    // Reached only after a failure caught in Show mode: the event then counts as not handled.
    return false;
}

namespace Startup {

namespace {
void fatal(const QString &text)
{
    Msg::show(text, QStringLiteral("Varnock"), Msg::Buttons::OK, Msg::Icon::Critical);
}

// A start in the terminal says, before it saves anything, what the windows' start shows in a box.
void tellUnmarkedSaves()
{
    // Written to standard error so that a terminal path tells it before the first save. Main shows
    // the same notice in a message box instead.
    if (const QString unmarked = db::unmarkedSavesNotice(); !unmarked.isEmpty())
        std::cerr << "varnock: " << unmarked.toStdString() << "\n";
}
} // namespace

int Main(const QString &programDir, const QString &lockPath, bool createDatabase)
{
    try {
        // config.txt is read from programDir. Only a Refusal or a db::Error is caught here; each
        // ends start-up with a critical box and status 1.
        MainMod::ReadConfig(QDir(programDir).filePath(QStringLiteral("config.txt")));
        MainMod::OpenDatabase(programDir, createDatabase);
        // Also an end through exit() (the display lost) closes it.
        Endings::closeAtExit();
    } catch (const Refusal &r) {
        fatal(r.text());
        return 1;
    } catch (const db::Error &e) {
        fatal(e.message());
        return 1;
    }

    // Registration comes before the main window is built.
    registerAllWindows();
    auto *mdi = new MDI;
    // Once shown and closed, the window is deleted by Qt. The early ends below delete it directly
    // through end, before the event loop runs.
    mdi->setAttribute(Qt::WA_DeleteOnClose);
    // A start that ends here closes the database it opened, as File > Exit does.
    const auto end = [&mdi](int status) {
        delete mdi;
        db::close();
        return status;
    };

    bool hasCompany = false;
    // A false result from guarded means the load failed, and start-up ends with status 1.
    if (!guarded([&] { hasCompany = MainMod::LoadCompanyInfo(); }))
        return end(1);
    // With no company row, the main window comes up early with the Setup window. That window is
    // the MainMod::OpenSetupWindow hook when one is set, and frmCompanyInfo otherwise.
    if (!hasCompany) {
        // The Setup window comes up with the main window; start-up goes on.
        mdi->show();
        if (MainMod::OpenSetupWindow)
            MainMod::OpenSetupWindow();
        else
            mdi->openWindow(QStringLiteral("frmCompanyInfo"));
    }
    frmOrderEntry::CopyingOrder = false;
    frmPurchaseOrderEntry::CopyingPurchaseOrder = false;

    // A second copy ends with status 0 after its message, not with an error status.
    if (!MainMod::AcquireSingleInstance(lockPath)) {
        Msg::show(QStringLiteral("This application is already running."), QStringLiteral("Application Already Running"),
            Msg::Buttons::OK, Msg::Icon::None);
        return end(0);
    }
    // Said once, here, not at every save.
    if (const QString unmarked = db::unmarkedSavesNotice(); !unmarked.isEmpty())
        Msg::show(unmarked, QStringLiteral("Varnock"), Msg::Buttons::OK, Msg::Icon::Exclamation);

    {
        // The hourglass shows only for this block. setLoggedIn(false, false) leaves only File and
        // File > Exit enabled but keeps open windows usable.
        HourglassGuard hourglass;
        mdi->show();
        // A Setup window opened above stays usable beside the login window.
        mdi->setLoggedIn(false, false);
    }
    bool needAdmin = false;
    if (!guarded([&] { needAdmin = !MainMod::HasLoginUser(); }))
        return end(1);
    if (needAdmin) {
        bool added = false;
        {
            // Gone before the main window, its parent, is deleted below.
            frmFirstAdmin dialog(mdi);
            // Anything other than Accepted, including a cancel, ends start-up with status 0.
            added = dialog.exec() == QDialog::Accepted;
        }
        if (!added)
            return end(0);
    }
    // -1 tells the caller to run the event loop with the login window up.
    mdi->showLogin();
    return -1;
}

// The scope guard closes the database on every return, and also when an exception other than the
// two caught below leaves the function.
int CreateAdminFromCommandLine(const QString &programDir, const QString &login, QTextStream &input)
{
    // Whatever the outcome, the database is closed before the program ends: its close leaves
    // what was made in the database file itself.
    const auto closed = qScopeGuard([] { db::close(); });
    try {
        MainMod::ReadConfig(QDir(programDir).filePath(QStringLiteral("config.txt")));
        MainMod::OpenDatabase(programDir, true);
        // Asked to end as it opened the database: it ends there.
        if (Endings::endingSignal())
            return Endings::exitStatus(1);
        tellUnmarkedSaves();
        // Only the first line is read. A blank or whitespace-only password returns 2 without
        // creating anything, but the password is passed on untrimmed.
        const QString password = input.readLine();
        if (password.trimmed().isEmpty()) {
            std::cerr << "varnock: no password on standard input\n";
            return 2;
        }
        MainMod::CreateAdministrator(login, login, password);
        std::cout << "Administrator \"" << login.toStdString() << "\" created.\n";
        return Endings::exitStatus(0);
    } catch (const Refusal &r) {
        std::cerr << "varnock: " << r.text().toStdString() << "\n";
    } catch (const db::Error &e) {
        std::cerr << "varnock: " << e.message().toStdString() << "\n";
    }
    // Reached only after a caught Refusal or db::Error, whose message went to standard error.
    return Endings::exitStatus(1);
}

std::optional<QString> ReadPasswordLine()
{
    // Echo is turned off only when stdin is a terminal and its settings could be read. The prompt
    // goes to standard error, which keeps standard output for results.
    termios saved{};
    const bool terminal = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &saved) == 0;
    if (terminal) {
        termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        // TCSAFLUSH also discards any input typed before the prompt.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        std::cerr << "Password: " << std::flush;
    }
    const std::optional<QByteArray> line = Endings::readLine();
    // Shown again however the wait ended, a signal's end too.
    if (terminal) {
        // The saved settings are restored even when readLine returned nothing. The newline that
        // follows stands in for the Enter that was not echoed.
        tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
        std::cerr << std::endl;
    }
    if (!line)
        return std::nullopt;
    // The bytes are decoded in the local 8-bit encoding and not trimmed.
    return QString::fromLocal8Bit(*line);
}

int SetUpInTerminal(const QString &programDir, bool createDatabase)
{
    // A signal to end as it works or waits for an answer ends it here, the database closed.
    const auto asked = [] {
        db::close();
        return Endings::exitStatus(1);
    };
    try {
        MainMod::ReadConfig(QDir(programDir).filePath(QStringLiteral("config.txt")));
        MainMod::OpenDatabase(programDir, createDatabase);
        if (Endings::endingSignal())
            return asked();
        tellUnmarkedSaves();
        // users records whether anyone can log in. The code below decides the status from it.
        bool users = MainMod::HasLoginUser();
        std::cout << "The database that config.txt names holds Varnock's tables, up to date.\n";
        // The administrator is asked for only when stdin is a terminal; otherwise the path goes
        // straight to the checks below.
        if (!users && isatty(STDIN_FILENO)) {
            std::cout << "No user can log in yet: enter the first administrator.\n" << std::flush;
            std::cerr << "Login name: " << std::flush;
            const std::optional<QByteArray> login = Endings::readLine();
            // No line means a signal ended the wait. The newline ends the prompt line before the
            // database is closed.
            if (!login) {
                std::cerr << std::endl;
                return asked();
            }
            const std::optional<QString> password = ReadPasswordLine();
            if (!password)
                return asked();
            // The login name is trimmed, and the password is kept as typed.
            const QString name = QString::fromLocal8Bit(*login).trimmed();
            MainMod::CreateAdministrator(name, name, *password);
            std::cout << "Administrator \"" << name.toStdString() << "\" created.\n";
            users = true;
        }
        db::close();
        // No user and no --create-database is a failure, status 1. With --create-database and no
        // terminal, as on a server, users stays false, the hint at 502 is printed and the status
        // is 0.
        if (!users && !createDatabase) {
            std::cerr << "varnock: No user can log in yet, and there is no terminal here to ask for the first "
                         "administrator: add one with --create-admin LOGIN (the password is read from standard input).\n";
            return Endings::exitStatus(1);
        }
        if (!users)
            std::cout << "It has no users yet: add the first administrator with --create-admin LOGIN (the password is "
                         "read from standard input), or start Varnock at a workstation, which asks for one.\n";
        if (!createDatabase)
            std::cout << "Varnock's windows need a display, and there is none here (DISPLAY and WAYLAND_DISPLAY are "
                         "empty): the set-up is done, and Varnock ends.\n";
        return Endings::exitStatus(0);
    } catch (const Refusal &r) {
        std::cerr << "varnock: " << r.text().toStdString() << "\n";
    } catch (const db::Error &e) {
        std::cerr << "varnock: " << e.message().toStdString() << "\n";
    }
    // After a caught Refusal or db::Error, the database is closed here and the status is 1.
    db::close();
    return Endings::exitStatus(1);
}

bool DisplayAvailable()
{
    // qEnvironmentVariableIsEmpty is also true for an unset variable, so only a variable that is
    // set and non-empty counts.
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!qEnvironmentVariableIsEmpty(name))
            return true;
    return false;
}

} // namespace Startup
