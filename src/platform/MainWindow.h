#pragma once
// The main window as the child windows use it: its size, the windows and procedures its
// commands open and run, and a place for a window's own dialogs, so that no window includes
// the shell. The shell sets its implementation at start-up, as it sets the providers of
// Neighbours.h. Without one, or while no main window is up, there is nothing to find, open
// or add to, and a procedure registered goes nowhere.

#include "platform/ChildForm.h"

#include <QList>
#include <QSize>
#include <QString>
#include <QVariant>
#include <functional>

namespace MainWindow {

// A procedure that a command runs, given the command's argument (invalid when it has none).
using Procedure = std::function<void(const QVariant &argument)>;

// What the shell implements; the functions below call it.
class Host {
public:
    virtual ~Host() = default;
    virtual bool isUp() const = 0;
    virtual QSize size() const = 0;
    virtual QSize clientSize() const = 0;
    virtual ChildForm *findWindow(const QString &className) const = 0;
    virtual ChildForm *openWindow(const QString &className) = 0;
    virtual bool isRegistered(const QString &target) const = 0;
    virtual QList<ChildForm *> windows() const = 0;
    virtual void addChild(ChildForm *form) = 0;
    virtual void registerProcedure(const QString &name, Procedure procedure) = 0;
};
void setHost(Host *host);

// True while the main window is up.
bool isUp();
// The main window's size, which navigators and centred dialogs are placed against; and the
// size of its client area, where the child windows stand. Empty while it is not up.
QSize size();
QSize clientSize();

// The open window of that registered class name, or nullptr.
ChildForm *findWindow(const QString &className);
// Brings the open window of that name to the front, or opens the registered window with its
// load actions; nullptr when nothing is registered by that name or no main window is up.
ChildForm *openWindow(const QString &className);
// True when a window or a procedure is registered by that name.
bool isRegistered(const QString &target);
// The open child windows, oldest first.
QList<ChildForm *> windows();
// Puts a window that no command opens (a window's own dialog) into the main window, runs its
// load actions and shows it. Only while the main window is up.
void addChild(ChildForm *form);

// Registers a procedure that commands run by name ("Reports.PrintCategoryListing").
void registerProcedure(const QString &name, Procedure procedure);
void registerProcedure(const QString &name, std::function<void()> procedure);

} // namespace MainWindow
