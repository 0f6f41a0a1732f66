/*
 * Opens each customer window by its registered name through the main window and returns it as the
 * interface its caller drives.
 */
#include "customers/CustomerWindows.h"
#include "platform/MainWindow.h"

namespace CustomerWindows {

namespace {
template <class T> T *open(const char *className)
{
    // dynamic_cast gives nullptr when nothing opened or the window does not implement T.
    return dynamic_cast<T *>(MainWindow::openWindow(QLatin1String(className)));
}
} // namespace

ICustomerEntry *openCustomerEntry()
{
    return open<ICustomerEntry>("frmCustomerEntry");
}

ICustomerNameChange *openNameChange()
{
    return open<ICustomerNameChange>("frmCustomerNameChange");
}

} // namespace CustomerWindows
