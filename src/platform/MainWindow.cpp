/*
 * Forwards each main-window query and action to the single Host given to setHost, which is kept in
 * a file-level pointer. Every call first checks that a host is set, and most also check that it
 * reports itself up. Otherwise they return an empty size, nullptr or an empty list, or do nothing.
 */
#include "platform/MainWindow.h"

namespace MainWindow {

namespace {
Host *g_host = nullptr;
} // namespace

void setHost(Host *host)
{
    g_host = host;
}

bool isUp()
{
    return g_host && g_host->isUp();
}

QSize size()
{
    return isUp() ? g_host->size() : QSize();
}

QSize clientSize()
{
    return isUp() ? g_host->clientSize() : QSize();
}

ChildForm *findWindow(const QString &className)
{
    return isUp() ? g_host->findWindow(className) : nullptr;
}

ChildForm *openWindow(const QString &className)
{
    return isUp() ? g_host->openWindow(className) : nullptr;
}

// Unlike the other calls, this one and registerProcedure need only a host, not one that is up, so
// procedures can be registered before the main window shows.
bool isRegistered(const QString &target)
{
    return g_host && g_host->isRegistered(target);
}

QList<ChildForm *> windows()
{
    return isUp() ? g_host->windows() : QList<ChildForm *>();
}

void addChild(ChildForm *form)
{
    if (isUp())
        g_host->addChild(form);
}

void registerProcedure(const QString &name, Procedure procedure)
{
    if (g_host)
        g_host->registerProcedure(name, std::move(procedure));
}

void registerProcedure(const QString &name, std::function<void()> procedure)
{
    // The argument-free procedure is wrapped in a lambda that ignores the command's argument, so
    // both overloads reach the Host the same way.
    registerProcedure(name, Procedure([procedure = std::move(procedure)](const QVariant &) { procedure(); }));
}

} // namespace MainWindow
