#include "shell/Startup.h"
#include "shell/MDI.h"
#include "shell/frmAbout.h"
#include "shell/frmLogin.h"
#include "inventory/frmKitEntry.h"

// One line per window or report procedure that a command opens or runs.
void registerAllWindows()
{
    MDI::registerWindow(QStringLiteral("frmLogin"), [] { return new frmLogin; });
    MDI::registerWindow(QStringLiteral("frmKitEntry"), [] { return new frmKitEntry; });
    MDI::registerWindow(QStringLiteral("frmAbout"), [] { return new frmAbout; });
}
