#include "platform/TransactionWatch.h"
#include "db/Database.h"
#include "platform/MessageBox.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

namespace TransactionWatch {

namespace {
#ifdef NDEBUG
Mode g_mode = Mode::RollBack;
#else
Mode g_mode = Mode::Fail;
#endif

const QString kRolledBack = QStringLiteral("A database transaction was still open after %1; it has been rolled back.");

// `later`: the message waits for the event loop (it is about to wait itself, and a box opened
// from inside its wait would run a loop within it).
void report(const char *where, bool later)
{
    if (g_mode == Mode::Fail)
        qFatal("A database transaction was left open after %s.", where);
    db::abandonTransaction();
    const QString text = kRolledBack.arg(QLatin1String(where));
    if (later)
        QTimer::singleShot(0, qApp, [text] { Msg::error(text); });
    else
        Msg::error(text);
}

// The files are looked at every few seconds while the program waits, so that a workstation
// cut off between two saves says so before anyone types the next.
void checkFiles()
{
    static QElapsedTimer since;
    if (since.isValid() && since.elapsed() < 2000)
        return;
    since.start();
    if (db::inTransaction() || db::filesInPlace())
        return;
    const QString why = QStringLiteral("The database file \"%1\" was removed, replaced or moved while Varnock had it open.")
                            .arg(QDir::toNativeSeparators(db::fileName()));
    QTimer::singleShot(0, qApp, [why] {
        if (db::cutOff())
            recoverCutOff(why);
    });
}
} // namespace

void recoverCutOff(const QString &why)
{
    const bool reopened = db::reopenAfterCutOff();
    const QString note = db::reopenNote();
    Msg::show(why + (note.isEmpty() ? QString() : QStringLiteral("\n\n") + note)
                  + (reopened ? QStringLiteral("\n\nVarnock has opened the database again by its name: make the change again.")
                              : QStringLiteral("\n\nIt cannot be opened again, so Varnock will close.")),
        QStringLiteral("Database Error"), Msg::Buttons::OK, Msg::Icon::Critical);
    if (!reopened)
        QCoreApplication::exit(1);
}

void setMode(Mode mode)
{
    g_mode = mode;
}

void install()
{
    static bool installed = false;
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(qApp ? qApp->thread() : nullptr);
    if (installed || !dispatcher)
        return;
    installed = true;
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, qApp, [] {
        if (!db::inTransaction()) {
            checkFiles();
            return;
        }
        // Inside a nested loop (a modal box) the command that opened it is still running: a
        // release build leaves it to that command's end rather than roll back half a save.
        if (QThread::currentThread()->loopLevel() > 1 && g_mode == Mode::RollBack)
            return;
        report("the program went back to waiting for input", true);
    });
}

CommandScope::CommandScope(const char *where) : m_where(where), m_wasOpen(db::inTransaction())
{
}

CommandScope::~CommandScope()
{
    if (!m_wasOpen && db::inTransaction())
        report(m_where, false);
}

} // namespace TransactionWatch
