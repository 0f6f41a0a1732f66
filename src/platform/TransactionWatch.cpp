#include "platform/TransactionWatch.h"
#include "db/Database.h"
#include "platform/MessageBox.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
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
} // namespace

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
