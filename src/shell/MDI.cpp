/*
 * The main window: it builds its menus from the command table, keeps two registries keyed by
 * target name (window factories and procedures), and sends each triggered action through
 * runCommand. A child window is re-used when one with the same objectName is already open;
 * otherwise its factory makes it and addChild places it. ShellHost lets child forms reach the
 * current main window through g_instance, and only isUp checks that one exists. Targets must be
 * registered before setLoggedIn(true), because a command's availability is decided when that call
 * runs.
 */
#include "shell/MDI.h"
#include "shell/CommandTable.h"
#include "shell/frmLogin.h"
#include "shell/core/MainMod.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenuBar>

namespace {
// Set by the constructor, and cleared by the destructor only while it still points at that window.
MDI *g_instance = nullptr;
// Built on first use, so a registration made during static initialization elsewhere still finds
// the table ready.
QHash<QString, std::function<ChildForm *()>> &factories()
{
    static QHash<QString, std::function<ChildForm *()>> f;
    return f;
}
QHash<QString, MDI::Procedure> &procedures()
{
    static QHash<QString, MDI::Procedure> p;
    return p;
}

// Whichever main window is up, as the child windows see it.
class ShellHost : public MainWindow::Host {
public:
    // The other methods dereference g_instance unchecked, so callers must check isUp before using
    // them.
    bool isUp() const override { return g_instance; }
    QSize size() const override { return g_instance->size(); }
    QSize clientSize() const override { return g_instance->area()->viewport()->size(); }
    ChildForm *findWindow(const QString &className) const override { return g_instance->findWindow(className); }
    ChildForm *openWindow(const QString &className) override { return g_instance->openWindow(className); }
    bool isRegistered(const QString &target) const override { return MDI::isRegistered(target); }
    // Sub-windows whose widget is not a ChildForm are skipped.
    QList<ChildForm *> windows() const override
    {
        QList<ChildForm *> out;
        for (QMdiSubWindow *sub : g_instance->area()->subWindowList())
            if (auto *form = qobject_cast<ChildForm *>(sub->widget()))
                out << form;
        return out;
    }
    void addChild(ChildForm *form) override { g_instance->addChild(form); }
    void registerProcedure(const QString &name, MainWindow::Procedure procedure) override
    {
        MDI::registerProcedure(name, std::move(procedure));
    }
};
} // namespace

MDI::MDI(QWidget *parent) : QMainWindow(parent)
{
    g_instance = this;
    setObjectName(QStringLiteral("MDI"));
    setWindowTitle(QStringLiteral(" Varnock"));
    m_area = new QMdiArea(this);
    m_area->setObjectName(QStringLiteral("MDIClient"));
    m_area->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(m_area);
    // The menus must be filled before the resize below, because the menu bar's height depends on
    // its actions.
    buildMenus();
    // The client area is 13680 x 10215 twips; the menu bar, filled now, comes on top.
    resize(twips(13680), twips(10215) + menuBar()->heightForWidth(twips(13680)));
    // With nobody logged in, only File and Exit stay enabled. No child windows exist yet, so
    // lockWindows changes nothing here.
    setLoggedIn(false, false);
}

MDI::~MDI()
{
    // Children are destroyed along with the area, so while exiting their closing actions are
    // turned off first.
    skipClosingActionsIfExiting();
    if (g_instance == this)
        g_instance = nullptr;
}

MDI *MDI::instance()
{
    return g_instance;
}

MainWindow::Host &MDI::host()
{
    static ShellHost h;
    return h;
}

void MDI::registerWindow(const QString &className, std::function<ChildForm *()> factory)
{
    factories().insert(className, std::move(factory));
}

void MDI::registerProcedure(const QString &name, Procedure procedure)
{
    procedures().insert(name, std::move(procedure));
}

// Wraps a procedure that takes no argument into the QVariant form; whatever argument the command
// carries is dropped.
void MDI::registerProcedure(const QString &name, std::function<void()> procedure)
{
    procedures().insert(name, [procedure = std::move(procedure)](const QVariant &) { procedure(); });
}

// One name may sit in both registries, so it is removed from each.
void MDI::unregister(const QString &target)
{
    factories().remove(target);
    procedures().remove(target);
}

// An unregistered name yields an empty std::function.
std::function<ChildForm *()> MDI::windowFactory(const QString &className)
{
    return factories().value(className);
}

MDI::Procedure MDI::procedure(const QString &name)
{
    return procedures().value(name);
}

bool MDI::isRegistered(const QString &target)
{
    return factories().contains(target) || procedures().contains(target);
}

QStringList MDI::registeredWindows()
{
    QStringList names = factories().keys();
    names.sort();
    return names;
}

void MDI::buildMenus()
{
    for (const MenuDef &m : menuTable()) {
        // Example: "Reports/Sales" gives slash 7, parent "Reports" and object name "Sales". "File"
        // gives -1, and mid(0) keeps the whole path.
        const int slash = int(m.path.lastIndexOf(QLatin1Char('/')));
        QMenu *menu = nullptr;
        if (slash < 0) {
            menu = menuBar()->addMenu(m.caption);
        } else {
            QMenu *parentMenu = m_menus.value(m.path.left(slash));
            menu = parentMenu ? parentMenu->addMenu(m.caption) : menuBar()->addMenu(m.caption);
        }
        menu->setObjectName(m.path.mid(slash + 1));
        menu->menuAction()->setObjectName(m.path.mid(slash + 1));
        m_menus.insert(m.path, menu);
    }
    for (const CommandDef &c : commandTable()) {
        QMenu *menu = m_menus.value(c.menu);
        // A command whose menu path is not in menuTable is left without an action.
        if (!menu)
            continue;
        QAction *a = menu->addAction(c.caption);
        a->setObjectName(c.name);
        // The lambda holds its own copy of the name and looks the command up again at each
        // trigger.
        const QString name = c.name;
        connect(a, &QAction::triggered, this, [this, name] { runCommand(name); });
        m_actions.insert(c.name, a);
    }
}

QAction *MDI::commandAction(const QString &name) const
{
    return m_actions.value(name);
}

QMenu *MDI::menu(const QString &path) const
{
    return m_menus.value(path);
}

void MDI::runCommand(const QString &name)
{
    const CommandDef *cmd = findCommand(name);
    if (!cmd)
        return;
    guarded([&] {
        // permitted takes a C string, so the refusal is converted to UTF-8 bytes that live only
        // for the length of this call.
        if (!cmd->permission.isEmpty() && !permitted(cmd->permission, cmd->refusal.toUtf8().constData()))
            return;
        switch (cmd->kind) {
        case CommandKind::Exit: exitApplication(); return;
        case CommandKind::LogOff: logOff(); return;
        case CommandKind::Procedure:
            // A procedure target that was never registered does nothing, and no message is shown.
            if (const Procedure p = procedures().value(cmd->target))
                p(cmd->argument);
            return;
        case CommandKind::Window: openWindow(cmd->target); return;
        }
    });
}

ChildForm *MDI::findWindow(const QString &className) const
{
    for (QMdiSubWindow *sub : m_area->subWindowList())
        if (sub->widget() && sub->widget()->objectName() == className)
            return qobject_cast<ChildForm *>(sub->widget());
    return nullptr;
}

// Returns nullptr for a class with no factory, which also applies to showLogin if frmLogin was
// never registered.
ChildForm *MDI::openWindow(const QString &className)
{
    if (ChildForm *open = findWindow(className)) {
        if (open->subWindow())
            m_area->setActiveSubWindow(open->subWindow());
        return open;
    }
    const auto factory = factories().value(className);
    if (!factory)
        return nullptr;
    ChildForm *form = factory();
    // Re-use finds an open window by this name.
    form->setObjectName(className);
    addChild(form);
    return form;
}

void MDI::addChild(ChildForm *form)
{
    QMdiSubWindow *sub = m_area->addSubWindow(form);
    // The sub-window deletes itself, and with it the form, when it is closed.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // Example: a form named "frmAbout" gets the frame "frmAboutFrame".
    sub->setObjectName(form->objectName() + QStringLiteral("Frame"));
    sub->setWindowTitle(form->windowTitle());
    form->loadActions();
    form->fitToControls();
    sub->show();
    // Once more as laid out for real (the frame's inside is known exactly only when shown).
    form->fitToControls();
    form->keepInsideWorkArea();
    m_area->setActiveSubWindow(sub);
}

void MDI::setLoggedIn(bool loggedIn, bool lockWindows)
{
    for (QMenu *m : std::as_const(m_menus))
        m->menuAction()->setEnabled(loggedIn);
    for (auto it = m_actions.cbegin(); it != m_actions.cend(); ++it) {
        const CommandDef *cmd = findCommand(it.key());
        const bool builtIn = cmd && (cmd->kind == CommandKind::Exit || cmd->kind == CommandKind::LogOff);
        // A command whose window or report is not available yet stays disabled.
        const bool available = builtIn || (cmd && isRegistered(cmd->target));
        it.value()->setEnabled(loggedIn && available);
    }
    // File and Exit are enabled again after the loops, so a user who is not logged in can still
    // leave the program.
    if (QMenu *file = m_menus.value(QStringLiteral("File")))
        file->menuAction()->setEnabled(true);
    if (QAction *exit = m_actions.value(QStringLiteral("Exit")))
        exit->setEnabled(true);
    // Nobody is logged in: open windows keep their contents but cannot act.
    if (loggedIn || lockWindows)
        for (QMdiSubWindow *sub : m_area->subWindowList())
            if (sub->widget() && sub->widget()->objectName() != QLatin1String("frmLogin"))
                sub->setEnabled(loggedIn);
}

void MDI::logOff()
{
    setLoggedIn(false);
    showLogin();
}

void MDI::showLogin()
{
    openWindow(QStringLiteral("frmLogin"));
}

void MDI::exitApplication()
{
    MainMod::ExitApplication();
    // Runs only when ExitApplication has set MainMod::Exiting.
    skipClosingActionsIfExiting();
}

void MDI::skipClosingActionsIfExiting()
{
    if (!MainMod::Exiting)
        return;
    for (QMdiSubWindow *sub : m_area->subWindowList())
        if (auto *form = qobject_cast<ChildForm *>(sub->widget()))
            form->skipClosingActions();
}

void MDI::closeEvent(QCloseEvent *event)
{
    skipClosingActionsIfExiting();
    m_area->closeAllSubWindows();
    // Any sub-window that refused to close keeps the list non-empty, and then the main window
    // stays open.
    if (!m_area->subWindowList().isEmpty()) {
        event->ignore();
        return;
    }
    event->accept();
}
