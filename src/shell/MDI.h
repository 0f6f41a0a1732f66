#pragma once
// The main window: a multiple-document frame whose menu bar is the command table.

#include "platform/ChildForm.h"
#include "platform/MainWindow.h"

#include <QHash>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStringList>
#include <QVariant>
#include <functional>

class QAction;
class QMenu;

class MDI : public QMainWindow {
    Q_OBJECT
public:
    explicit MDI(QWidget *parent = nullptr);
    ~MDI() override;

    static MDI *instance();
    // The main window as platform/MainWindow.h gives it to the child windows; start-up sets it.
    static MainWindow::Host &host();

    // Windows and procedures that commands open or run, by target name. A procedure
    // command hands its argument from the command table (invalid when it has none).
    using Procedure = std::function<void(const QVariant &argument)>;
    static void registerWindow(const QString &className, std::function<ChildForm *()> factory);
    static void registerProcedure(const QString &name, Procedure procedure);
    static void registerProcedure(const QString &name, std::function<void()> procedure);
    static void unregister(const QString &target);
    static bool isRegistered(const QString &target);
    // The class names of every registered window, sorted.
    static QStringList registeredWindows();
    // What is registered now (empty when nothing is), so that it can be put back.
    static std::function<ChildForm *()> windowFactory(const QString &className);
    static Procedure procedure(const QString &name);
    // A neighbour provider (platform/Neighbours.h): opens the registered window, or opens it
    // again when it was closed, and gives its operations.
    template <class I> static std::function<I *()> neighbourProvider(const QString &className)
    {
        return [className]() -> I * {
            MDI *mdi = instance();
            return mdi ? dynamic_cast<I *>(mdi->openWindow(className)) : nullptr;
        };
    }

    // Runs a command by its control name, as a click on it would.
    void runCommand(const QString &name);
    QAction *commandAction(const QString &name) const;
    QMenu *menu(const QString &path) const;

    // Opens (or re-uses) the child window of the given class name.
    ChildForm *openWindow(const QString &className);
    ChildForm *findWindow(const QString &className) const;
    // Puts a form into the main window, runs its load actions and shows it.
    void addChild(ChildForm *form);

    template <class T> T *child(bool create = true)
    {
        for (QMdiSubWindow *sub : m_area->subWindowList())
            if (T *t = qobject_cast<T *>(sub->widget()))
                return t;
        if (!create)
            return nullptr;
        T *t = new T;
        addChild(t);
        return t;
    }

    QMdiArea *area() const { return m_area; }

    // Menus: at start-up and after Log Off only File and File > Exit are enabled.
    // lockWindows: open child windows are disabled while nobody is logged in (after Log Off).
    void setLoggedIn(bool loggedIn, bool lockWindows = true);
    void logOff();
    void showLogin();
    // File > Exit and the login window's Close: ends the program; the open windows close
    // without their closing actions.
    void exitApplication();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildMenus();
    // Once the program is ending, tells every open window to close without its closing actions.
    void skipClosingActionsIfExiting();

    QMdiArea *m_area = nullptr;
    QHash<QString, QMenu *> m_menus;
    QHash<QString, QAction *> m_actions;
};
