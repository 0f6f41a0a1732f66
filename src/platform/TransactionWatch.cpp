#include "platform/TransactionWatch.h"
#include "db/Database.h"
#include "platform/MessageBox.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QThread>
#include <QTimer>

#include <algorithm>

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
// What is still to be said about the files, in turn: one box for each time the file was found
// cut off and opened again (or found impossible to open again).
struct Said {
    QString text;
    bool closes = false;
};
QList<Said> g_toSay;
QTimer *g_closer = nullptr;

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

// Mends a cut-off at once: the stale files are set aside and the file opened again before a
// word is said (the box waits for the user, and another program must not open a copy through
// them meanwhile). What is to be said is kept for sayWhatWasFound().
void mend(const QString &why, bool changeRefused)
{
    const bool reopened = db::reopenAfterCutOff();
    const QString note = db::reopenNote();
    if (!reopened)
        g_closing = true;
    g_toSay.append({why + (note.isEmpty() ? QString() : QStringLiteral("\n\n") + note)
                        + (!reopened       ? QStringLiteral("\n\nIt cannot be opened again, so Varnock will close.")
                           : changeRefused ? QStringLiteral("\n\nVarnock has opened the database again by its name: make the change again.")
                                           : QStringLiteral("\n\nVarnock has opened the database again by its name.")),
        !reopened});
}

// Says what the files' mends found, one box after another. While a box about the files is up,
// what is found meanwhile waits for it to close, but for the closing, which is said at once.
void sayWhatWasFound()
{
    const bool closing = std::any_of(g_toSay.cbegin(), g_toSay.cend(), [](const Said &s) { return s.closes; });
    if (g_saying && !closing)
        return;
    const bool outer = !g_saying;
    g_saying = true;
    while (!g_toSay.isEmpty()) {
        const Said said = g_toSay.takeFirst();
        Msg::show(said.text, QStringLiteral("Database Error"), Msg::Buttons::OK, Msg::Icon::Critical);
        if (said.closes) {
            g_toSay.clear();
            closeProgram();
        }
    }
    if (outer)
        g_saying = false;
}

// On a timer of its own, whether or not anything happens on screen: at the login window, under
// a modal box (its own included), with no input for hours. Outside a transaction (a save waiting
// on a question of its own goes on first). The box is shown once this slot has returned: a box
// opened in it would hold the timer itself, and nothing would be looked at until it closed.
void checkFiles()
{
    if (g_closing || db::inTransaction() || db::filesInPlace() || !db::cutOff())
        return;
    mend(db::cutOffCause() + QLatin1Char('.'), true);
    QTimer::singleShot(0, qApp, sayWhatWasFound);
}
} // namespace

void recoverCutOff(const QString &why, bool changeRefused)
{
    if (g_closing)
        return;
    mend(why, changeRefused);
    sayWhatWasFound();
}

void reset()
{
    g_closing = false;
    g_saying = false;
    g_toSay.clear();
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
