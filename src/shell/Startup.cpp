#include "shell/Startup.h"
#include "shell/MDI.h"
#include "shell/frmFirstAdmin.h"
#include "shell/frmLogin.h"
#include "shell/core/MainMod.h"
#include "orders/frmOrderEntry.h"
#include "purchasing/frmPurchaseOrderEntry.h"
#include "db/Database.h"
#include "platform/MessageBox.h"
#include "platform/TransactionWatch.h"
#include "platform/Ui.h"
#include "platform/core/Refusal.h"

#include <QDir>
#include <QTextStream>
#include <cstdio>
#include <iostream>

VarnockApplication::VarnockApplication(int &argc, char **argv) : QApplication(argc, argv)
{
    TransactionWatch::install();
}

bool VarnockApplication::notify(QObject *receiver, QEvent *event)
{
    bool handled = false;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}

namespace Startup {

namespace {
void fatal(const QString &text)
{
    Msg::show(text, QStringLiteral("Varnock"), Msg::Buttons::OK, Msg::Icon::Critical);
}
} // namespace

int Main(const QString &programDir, const QString &lockPath, bool createDatabase)
{
    try {
        MainMod::ReadConfig(QDir(programDir).filePath(QStringLiteral("config.txt")));
        MainMod::OpenDatabase(programDir, createDatabase);
    } catch (const Refusal &r) {
        fatal(r.text());
        return 1;
    } catch (const db::Error &e) {
        fatal(e.message());
        return 1;
    }

    registerAllWindows();
    auto *mdi = new MDI;
    mdi->setAttribute(Qt::WA_DeleteOnClose);

    bool hasCompany = false;
    if (!guarded([&] { hasCompany = MainMod::LoadCompanyInfo(); })) {
        delete mdi;
        return 1;
    }
    if (!hasCompany) {
        // The Setup window comes up with the main window; start-up goes on.
        mdi->show();
        if (MainMod::OpenSetupWindow)
            MainMod::OpenSetupWindow();
        else
            mdi->openWindow(QStringLiteral("frmCompanyInfo"));
    }
    frmOrderEntry::CopyingOrder = false;
    frmPurchaseOrderEntry::CopyingPurchaseOrder = false;

    if (!MainMod::AcquireSingleInstance(lockPath)) {
        Msg::show(QStringLiteral("This application is already running."), QStringLiteral("Application Already Running"),
            Msg::Buttons::OK, Msg::Icon::None);
        delete mdi;
        return 0;
    }

    {
        HourglassGuard hourglass;
        mdi->show();
        // A Setup window opened above stays usable beside the login window.
        mdi->setLoggedIn(false, false);
    }
    bool needAdmin = false;
    if (!guarded([&] { needAdmin = !MainMod::HasLoginUser(); })) {
        delete mdi;
        return 1;
    }
    if (needAdmin) {
        bool added = false;
        {
            // Gone before the main window, its parent, is deleted below.
            frmFirstAdmin dialog(mdi);
            added = dialog.exec() == QDialog::Accepted;
        }
        if (!added) {
            delete mdi;
            return 0;
        }
    }
    mdi->showLogin();
    return -1;
}

int CreateAdminFromCommandLine(const QString &programDir, const QString &login, QTextStream &input)
{
    try {
        MainMod::ReadConfig(QDir(programDir).filePath(QStringLiteral("config.txt")));
        MainMod::OpenDatabase(programDir, true);
        const QString password = input.readLine();
        if (password.trimmed().isEmpty()) {
            std::cerr << "varnock: no password on standard input\n";
            return 2;
        }
        MainMod::CreateAdministrator(login, login, password);
        std::cout << "Administrator \"" << login.toStdString() << "\" created.\n";
        return 0;
    } catch (const Refusal &r) {
        std::cerr << "varnock: " << r.text().toStdString() << "\n";
    } catch (const db::Error &e) {
        std::cerr << "varnock: " << e.message().toStdString() << "\n";
    }
    return 1;
}

} // namespace Startup
