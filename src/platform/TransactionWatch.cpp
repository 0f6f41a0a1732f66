#include "platform/TransactionWatch.h"
#include "db/Database.h"
#include "platform/MessageBox.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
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

// How often the files are looked at: every open workstation notices a file put in the
// database's place within this, also when nothing happens on screen.
constexpr int kCheckFilesMs = 1000;

// Said that Varnock will close: it is said once, and nothing more is looked at.
bool g_closing = false;
// A box about the files is up (the user has not answered it yet).
bool g_saying = false;
QTimer *g_closer = nullptr;

// On a timer of its own, whether or not anything happens on screen: at the login window, under
// a modal box, with no input for hours. Outside a transaction (a save waiting on a question
// of its own goes on first).
void checkFiles()
{
    if (g_closing || db::inTransaction() || db::filesInPlace() || !db::cutOff())
        return;
    recoverCutOff(QStringLiteral("The database file \"%1\" was removed, replaced or moved while Varnock had it open.")
                      .arg(QDir::toNativeSeparators(db::fileName())));
}

// Ends the program: every event loop is told to end, also one begun later (a dialog whose
// caller goes on after it, or the main loop not yet entered), until the program has ended.
void closeProgram()
{
    QCoreApplication::exit(1);
    if (!g_closer) {
        g_closer = new QTimer(qApp);
        QObject::connect(g_closer, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    }
    g_closer->start(100);
}
} // namespace

void recoverCutOff(const QString &why)
{
    if (g_closing)
        return;
    // The stale files are set aside and the file opened again now, before a word is said: the
    // box waits for the user, and another program must not open a copy through them meanwhile.
    const bool reopened = db::reopenAfterCutOff();
    const QString note = db::reopenNote();
    if (!reopened)
        g_closing = true;
    else if (g_saying)
        return; // a box about the files is up already, and the file is open again
    g_saying = true;
    Msg::show(why + (note.isEmpty() ? QString() : QStringLiteral("\n\n") + note)
                  + (reopened ? QStringLiteral("\n\nVarnock has opened the database again by its name: make the change again.")
                              : QStringLiteral("\n\nIt cannot be opened again, so Varnock will close.")),
        QStringLiteral("Database Error"), Msg::Buttons::OK, Msg::Icon::Critical);
    g_saying = false;
    if (!reopened)
        closeProgram();
}

void reset()
{
    g_closing = false;
    g_saying = false;
    if (g_closer)
        g_closer->stop();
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
    auto *files = new QTimer(qApp);
    QObject::connect(files, &QTimer::timeout, qApp, checkFiles);
    files->start(kCheckFilesMs);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, qApp, [] {
        if (!db::inTransaction())
            return;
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
