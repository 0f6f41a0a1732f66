#include "customers/CustomerWindows.h"
#include "shell/MDI.h"

namespace CustomerWindows {

namespace {
template <class T> T *open(const char *className)
{
    MDI *mdi = MDI::instance();
    return mdi ? dynamic_cast<T *>(mdi->openWindow(QLatin1String(className))) : nullptr;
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
