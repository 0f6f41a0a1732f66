// The main window: its whole command table, guarded commands, re-used windows, Log Off
// and the ways the program ends.
#include "Fixture.h"

#include "db/Database.h"
#include "shell/CommandTable.h"
#include "shell/MDI.h"
#include "shell/frmLogin.h"
#include "shell/core/MainMod.h"
#include "platform/FormKit.h"

#include <QAction>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionTitleBar>

#include <optional>

using Msg::Answer;

namespace {

// Holds the object name of each window whose closeActions ran. init clears it, so a test sees only
// the closings it caused.
QStringList g_closed;                         // closing actions run, by window
// Each procedure registered through StandIn appends its target and the argument it was called
// with. A single run of a procedure command must add exactly one pair.
QList<QPair<QString, QVariant>> g_procedures; // procedures run, with their argument

// A window as later subsystems build them: places itself, keeps what was typed.
class TestWindow : public ChildForm {
    Q_OBJECT
public:
    // Object name and title are both the target, and the tests look the window up with findWindow
    // under that same name.
    explicit TestWindow(const QString &name)
    {
        setObjectName(name);
        setWindowTitle(name);
        // Typed text in this field lets tests check that a refused command, or reopening the
        // window, leaves what the user entered untouched.
        txtNote = new QLineEdit(this);
        txtNote->setObjectName(QStringLiteral("txtNote"));
        resize(200, 100);
    }
    // Counts runs so tests can show that a reused window is not loaded a second time. Placing at
    // (0, 0) is why the first open lands at QPoint(0, 0).
    void loadActions() override
    {
        ++loads;
        placeTwips(0, 0);
    }
    QLineEdit *txtNote;
    int loads = 0;

protected:
    // Records the window by name, so tests can tell which closing actions ran and, after an exit,
    // that none did.
    void closeActions() override { g_closed << objectName(); }
};

// A window that places and sizes itself as the windows do: its outer frame at (left, top)
// twips (none: where the window system puts it), a size in twips (its outer size, or its
// client area's), a caption at the layout's margin of 120 twips and one more control placed
// in twips inside its client area.
enum class Border { Sizeable, FixedOuter, FixedClient };
// Where such a window ends up: where it placed itself, moved in from the right edge or from the
// bottom-right corner, at the top-left corner (larger than the client area), or anywhere inside.
enum class Landing { AsPlaced, RightEdge, BottomRight, TopLeft, Inside };
// Describes one PlacedWindow. place and size are in twips, as is control, which gives the geometry
// of btnLast.
struct PlacedWindowSetup {
    // When empty, loadActions never calls placeTwips and the window stays wherever the window
    // system put it.
    std::optional<QPoint> place;
    QSize size;
    // The control whose right and bottom edges the client area must reach past; see
    // clientAreaHoldsEveryControl.
    QRect control;
    Border border = Border::Sizeable;
};

// Sizes itself in loadActions according to its Border, then places itself if asked. The main
// window then moves it inside its client area.
class PlacedWindow : public ChildForm {
    Q_OBJECT
public:
    // lblFirst at (120, 120) sets the layout margin of 120 twips that the expected client sizes
    // add at the right and bottom.
    explicit PlacedWindow(const PlacedWindowSetup &setup) : m_setup(setup)
    {
        setObjectName(QStringLiteral("frmPlaced"));
        setWindowTitle(QStringLiteral("Placed"));
        label(this, "lblFirst", QStringLiteral("First"), 120, 120, 600);
        btnLast = placeControl<QPushButton>(
            this, "btnLast", setup.control.x(), setup.control.y(), setup.control.width(), setup.control.height());
        btnLast->setText(QStringLiteral("Exit"));
    }
    // Size comes before placement, and only a window with a given place calls placeTwips.
    void loadActions() override
    {
        if (m_setup.border == Border::FixedClient) {
            // FixedClient gives the size as client area in twips and leaves the framing to
            // fixedFrame.
            fixedFrame(this, m_setup.size.width(), m_setup.size.height(), false);
        } else {
            // Otherwise the size is the outer frame, converted with twips before the sub-window is
            // resized.
            subWindow()->resize(twips(m_setup.size.width()), twips(m_setup.size.height()));
            // Pinning minimum and maximum to the current size is what stops a FixedOuter window
            // being resized. clientAreaHoldsEveryControl checks this as equal minimum and maximum
            // sizes.
            if (m_setup.border == Border::FixedOuter)
                subWindow()->setFixedSize(subWindow()->size());
        }
        if (m_setup.place)
            placeTwips(m_setup.place->x(), m_setup.place->y());
    }
    QPushButton *btnLast;

private:
    PlacedWindowSetup m_setup;
};

// Puts a test window or procedure in place of what a target opens or runs, whether or not
// it is built yet, and puts the real one back afterwards.
class StandIn {
public:
    // Swaps the factory or procedure for c.target for a test one for the lifetime of this object.
    // The destructor undoes the swap.
    explicit StandIn(const CommandDef &c) : m_target(c.target)
    {
        // Exit and Log Off have an empty target. Nothing is swapped for them, and the destructor
        // returns early as well.
        if (m_target.isEmpty())
            return;
        // Keeps whatever is registered now. Either function may be empty when nothing is
        // registered under the target.
        m_window = MDI::windowFactory(m_target);
        m_procedure = MDI::procedure(m_target);
        // The lambdas below outlive this constructor, so they capture this copy of the target by
        // value, not the CommandDef.
        const QString target = c.target;
        // A procedure command records its call in g_procedures. Every other kind gets a fresh
        // TestWindow named after the target.
        if (c.kind == CommandKind::Procedure)
            MDI::registerProcedure(target, [target](const QVariant &arg) { g_procedures << qMakePair(target, arg); });
        else
            MDI::registerWindow(target, [target] { return new TestWindow(target); });
    }
    // Unregisters the test entry first. Only non-empty saved functions are put back, so a target
    // that had nothing before ends up unregistered again.
    ~StandIn()
    {
        if (m_target.isEmpty())
            return;
        MDI::unregister(m_target);
        if (m_window)
            MDI::registerWindow(m_target, m_window);
        if (m_procedure)
            MDI::registerProcedure(m_target, m_procedure);
    }
    // Copying is forbidden because two copies would each restore the same registration when
    // destroyed.
    StandIn(const StandIn &) = delete;
    StandIn &operator=(const StandIn &) = delete;

private:
    QString m_target;
    std::function<ChildForm *()> m_window;
    MDI::Procedure m_procedure;
};

// Matches the exact caption among actions that own a submenu, and takes the first match. Returns
// nullptr when none matches, so the caller can report which caption was missing.
QMenu *subMenu(const QList<QAction *> &actions, const QString &caption)
{
    for (QAction *a : actions)
        if (a->menu() && a->text() == caption)
            return a->menu();
    return nullptr;
}

// Every action of the menu bar, menus and commands, depth first.
void collect(const QList<QAction *> &actions, QList<QAction *> &out)
{
    // Each action is added before its submenu's actions. A menu therefore comes before its
    // commands in the output.
    for (QAction *a : actions) {
        out << a;
        // Recurses for nested menus such as Reports > Sales, so the result covers every depth.
        if (a->menu())
            collect(a->menu()->actions(), out);
    }
}

} // namespace

// Lets PlacedWindowSetup serve as a QTest data column and be read back with QFETCH.
Q_DECLARE_METATYPE(PlacedWindowSetup)

class tst_mdi : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // The main window belongs to the TestDb made fresh in init, so it is a new window in each
    // test.
    MDI *mdi() const { return m_db->mdi(); }

    // Every action reachable from the menu bar, menus and commands alike, collected depth first.
    QList<QAction *> allActions() const
    {
        QList<QAction *> out;
        collect(mdi()->menuBar()->actions(), out);
        return out;
    }
    // An action with a submenu is a menu. Every other action counts as one command.
    int commandCount() const
    {
        int n = 0;
        for (QAction *a : allActions())
            n += a->menu() ? 0 : 1;
        return n;
    }
    // The logged-out state: only the actions named File and Exit are enabled, and every other menu
    // and command must be disabled. A failure names the offending action.
    void checkLoggedOut()
    {
        for (QAction *a : allActions()) {
            const bool fileOrExit = a->objectName() == QLatin1String("File") || a->objectName() == QLatin1String("Exit");
            QVERIFY2(a->isEnabled() == fileOrExit, qPrintable(a->objectName()));
        }
    }
    // Triggers the command, then returns its window if one is open under the target and is a
    // TestWindow, or nullptr otherwise; callers check it with QVERIFY.
    TestWindow *openByCommand(const QString &command, const QString &target)
    {
        mdi()->commandAction(command)->trigger();
        return qobject_cast<TestWindow *>(mdi()->findWindow(target));
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    // Clears the shared records and builds a new TestDb, so no window, login or registration
    // carries over between tests.
    void init()
    {
        g_closed.clear();
        g_procedures.clear();
        m_db = std::make_unique<fx::TestDb>();
    }
    // Destroys the TestDb before resetting EndEventLoop.
    void cleanup()
    {
        m_db.reset();
        // Several tests point EndEventLoop at a lambda that captures a local counter. Replacing it
        // with a no-op keeps that lambda from running after its test has returned.
        MainMod::EndEventLoop = [] {};
    }

    // Top-level captions and menu object names differ, for example "Sales Orders" against
    // "Orders", so both lists are checked in order.
    void menusInOrder()
    {
        const QStringList top = {
            "File", "Sales Orders", "Shipments", "Purchase Orders", "AR", "Inventory", "Administrative", "Reports", "Help"};
        const QStringList topNames = {
            "File", "Orders", "Shipments", "PurchaseOrders", "AR", "Inventory", "Administrative", "Reports", "Help"};
        QStringList captions, names;
        // Every top-level entry must own a submenu; a plain command on the menu bar fails here.
        for (QAction *a : mdi()->menuBar()->actions()) {
            QVERIFY(a->menu());
            captions << a->text();
            names << a->menu()->objectName();
        }
        QCOMPARE(captions, top);
        QCOMPARE(names, topNames);

        captions.clear();
        names.clear();
        // The Reports menu is looked up by object name, and each of its entries is a submenu with
        // its own caption and name.
        for (QAction *a : mdi()->menu(QStringLiteral("Reports"))->actions()) {
            QVERIFY(a->menu());
            captions << a->text();
            names << a->menu()->objectName();
        }
        QCOMPARE(captions, (QStringList{"Sales", "Sales Orders", "Shipments", "Purchasing", "Administrative", "Inventory",
                               "Accounts Receivable"}));
        QCOMPARE(names,
            (QStringList{"Sales", "SalesOrderS", "ShipmentsReports", "Purchasing", "Admin", "InventoryReports", "ARReports"}));
        // Together with the positions checked command by command, nothing else is in the menus.
        QCOMPARE(commandCount(), 64);
        // No separators, access-key ampersands or shortcuts may appear anywhere, menus included.
        for (QAction *a : allActions()) {
            QVERIFY(!a->isSeparator());
            QVERIFY2(!a->text().contains(QLatin1Char('&')), qPrintable(a->text())); // no access keys
            QVERIFY(a->shortcut().isEmpty());
        }
    }

    // One row per command, in menu order. The File through Help rows total 64, matching the count
    // checked in menusInOrder.
    void commandTable_data()
    {
        QTest::addColumn<QStringList>("menuPath"); // captions from the menu bar down
        QTest::addColumn<int>("position");         // place in its menu
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");       // a CommandKind: what the command does
        QTest::addColumn<QString>("target"); // the window it opens or the procedure it runs
        QTest::addColumn<QVariant>("argument");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QString>("refusal");

        const QString report = QStringLiteral("You do not have permission to view this report.");
        const QString screen = QStringLiteral("You do not have permission to view this screen.");
        QStringList path;
        // Position within the current menu, advanced by each row and reset to 0 by menu().
        int pos = 0;
        // Switches the path for the rows that follow, so each row's position counts from the start
        // of its own menu.
        auto menu = [&](QStringList p) {
            path = p;
            pos = 0;
        };
        // The object name is also the row tag, so it must be unique across rows. pos++ gives the
        // row its index and moves on to the next.
        auto row = [&](CommandKind kind, const char *caption, const char *name, const char *target, const QVariant &arg = {},
                       const QString &permission = {}, const QString &refusal = {}) {
            QTest::newRow(name) << path << pos++ << QString::fromUtf8(caption) << QString::fromUtf8(name) << int(kind)
                                << QString::fromUtf8(target) << arg << permission << refusal;
        };
        // window() and procedure() only fix the CommandKind. The optional argument, permission and
        // refusal default to empty, meaning no argument and no permission check.
        auto window = [&](const char *caption, const char *name, const char *target, const QVariant &arg = {},
                          const QString &permission = {}, const QString &refusal = {}) {
            row(CommandKind::Window, caption, name, target, arg, permission, refusal);
        };
        auto procedure = [&](const char *caption, const char *name, const char *target, const QVariant &arg = {},
                             const QString &permission = {}, const QString &refusal = {}) {
            row(CommandKind::Procedure, caption, name, target, arg, permission, refusal);
        };

        // Exit and Log Off pass an empty target: they open no window and run no procedure.
        menu({"File"});
        row(CommandKind::Exit, "Exit", "Exit", "");
        row(CommandKind::LogOff, "Log Off", "LogOff", "");
        window("Setup", "CompanyInfo", "frmCompanyInfo");
        menu({"Sales Orders"});
        // Rows with a permission also name the refusal text expected before it is granted; here
        // the report message.
        window("Sales Order Navigator", "OrderNavigator", "frmOrderNavigator", {}, "Order Navigator", report);
        window("Sales Order Entry", "OrderEntry", "frmOrderEntry");
        window("Requisition Navigator", "ReqNav", "frmOrderReqNavigator", {}, "Order Navigator", report);
        menu({"Shipments"});
        window("Shipment Navgator", "ShipmentNavigator", "frmShipmentNavigator");
        window("Shipment Entry", "ShipmentEntry", "frmShipmentEntry");
        menu({"Purchase Orders"});
        window("Purchase Order Navigator", "PurhcaseOrderNavigator", "frmPurchaseOrderNavigator");
        window("Purchase Order Entry/Receipt", "PurchaseOrderEntry", "frmPurchaseOrderEntry");
        menu({"AR"});
        window("Invoice Navigator", "InvoiceNavigator", "frmInvoiceNavigator", {}, "Invoice Navigator", screen);
        window("Receive Payment", "ReceivePayment", "frmReceivePayment");
        menu({"Inventory"});
        window("Item Navigator", "ItemNavigator", "frmItemNavigator");
        window("Item Entry", "ItemEntry", "frmItemEntry");
        window("Kit Entry", "KitEntry", "frmKitEntry");
        window("Adjust Inventory", "AdjustInventory", "frmInventoryAdjustment");
        menu({"Administrative"});
        window("Category Entry", "CategoryEntry", "frmCategoryEntry");
        window("Customer Entry", "CustomerEntry", "frmCustomerEntry");
        window("Customer Price History", "CustomerPriceHistory", "frmCustomerPriceHistory");
        window("Location Entry", "LocationEntry", "frmLocationEntry");
        window("Payment Method Entry", "PaymentMethodEntry", "frmPaymentMethodEntry");
        window("Product Categoy for Container Entry", "ProductCategory", "frmProductCategoryForContainerEntry");
        window("Ship Method Entry", "ShipMethodEntry", "frmShipMethodEntry");
        window("State Entry", "StateEntry", "frmStateEntry");
        window("Terms Entry", "TermsEntry", "frmTermsEntry");
        window("Territory Entry", "TerritoryEntry", "frmTerritoryEntry");
        window("User Entry", "UserEntry", "frmUserEntry");
        window("Vendor Entry", "VendorEntry", "frmVendorEntry");
        window("Zone Entry", "ZoneEntry", "frmZoneEntry");
        window("DB Maintenance", "DBMaint", "frmDBMaint");
        menu({"Reports", "Sales"});
        window("Sales By Customer", "SalesByCustomer", "frmSalesByCustomer");
        window("Sales By Customer and Location", "SalesByCustomerLocation", "frmSalesByCustomerLocation");
        window("Sales By Item", "SalesByItem", "frmSalesByItem");
        window("Sales By Item and Month", "SalesByItemMonth", "frmSalesByItemMonthReport");
        window("Sales By Rep", "SalesByRep", "frmSalesByRep");
        window("Sales Order Summary", "SalesOrderSummary", "frmSalesOrderSummaryReport");
        menu({"Reports", "Sales Orders"});
        window("Sales Order", "SalesOrder", "frmSalesOrderRpt");
        window("Sales Order Back Order ", "SalesOrderBO", "frmSalesOrderBORpt");
        window("Pick Ticket", "PickTicket", "frmPickTicketRpt");
        menu({"Reports", "Shipments"});
        window("Packing Slip", "PackingSlip", "frmPackingSlipRpt");
        menu({"Reports", "Purchasing"});
        window("PO Receipt Report", "POReceiptReport", "frmPurchaseOrderReceiptPrint");
        menu({"Reports", "Administrative"});
        procedure("Category Listing", "CategoryListing", "Reports.PrintCategoryListing");
        // Both customer listings run the same procedure; only the argument differs, true for All
        // and false for Active.
        procedure("Customer Listing - All", "CustomerListing", "Reports.PrintCustomerListing", true);
        procedure("Customer Listing - Active", "CustomerListingActive", "Reports.PrintCustomerListing", false);
        procedure("Customer Contact Info", "CustomerContact", "Reports.PrintCustomerContact");
        procedure("Location Listing", "LocationListing", "Reports.PrintLocationListing");
        procedure("Sales Rep Listing", "SalesRepListing", "Reports.PrintSalesRepListing");
        procedure("Sales Type Listing", "SalesTypeListing", "Reports.PrintSalesTypeListing");
        procedure("Terms Listing", "TermsListing", "Reports.PrintTermsListing");
        procedure("User/Privilege Listing", "UserPrivilegeListing", "Reports.PrintUserPrivilegeListing");
        procedure("Vendor Listing", "VendorListing", "Reports.PrintVendorListing");
        menu({"Reports", "Inventory"});
        window("Item Price List", "ItemPriceList", "frmItemPriceListReport", {}, "Item Price List Report", report);
        // A procedure can be guarded as well; the refusal must appear before it records anything.
        procedure("Item Listing Detail", "ItemListing", "Reports.PrintItemDetail", {}, "Item Detail Report", report);
        window("Available Inventory", "AvailableInventory", "frmAvailableInventoryReport", {}, "Available Inventory Report", report);
        window("Reorder Report", "ReorderReport", "frmReorderReport");
        window("Item History Report", "ItemHistoryReport", "frmItemHistoryReport", {}, "Item History Report", report);
        procedure("Showroom Inventory BC Tags", "InventoryTags", "BCMod.PrintInventoryTags");
        window("Purchase Order BC Labels", "POBCLabels", "frmPOBCLabels");
        window("Shipment BC Labels", "ShipmentBCLabels", "frmShipBCLabels");
        window("Inventory Box Labels", "BoxLabel", "frmItemInvTagReport");
        menu({"Reports", "Accounts Receivable"});
        window("Invoice", "Invoice", "frmInvoiceReport");
        window("Open Invoices", "OpenInvoices", "frmOpenInvoicesReport");
        window("Statements", "Statements", "frmCustomerStatementReport");
        menu({"Help"});
        window("About", "About", "frmAbout");
    }
    // Checks a command's place in the real menus, then what triggering it does as a user without
    // and then with its permission.
    void commandTable()
    {
        QFETCH(QStringList, menuPath);
        QFETCH(int, position);
        QFETCH(QString, caption);
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(QString, target);
        QFETCH(QVariant, argument);
        QFETCH(QString, permission);
        QFETCH(QString, refusal);

        // Where it stands: walk the real menu bar by captions.
        QList<QAction *> level = mdi()->menuBar()->actions();
        // menuPath is walked one caption at a time, so a wrong caption at any depth fails with
        // that caption.
        QMenu *menu = nullptr;
        for (const QString &c : menuPath) {
            menu = subMenu(level, c);
            QVERIFY2(menu, qPrintable(c));
            level = menu->actions();
        }
        // Guards level.at against a position past the end of the menu.
        QVERIFY(position < level.size());
        QAction *action = level.at(position);
        QCOMPARE(action->text(), caption);
        QCOMPARE(action->objectName(), name);
        // commandAction must find by object name the same action that sits at this menu position.
        QCOMPARE(mdi()->commandAction(name), action);

        // What it does, as a user without any permission and then with the one it asks.
        const CommandDef *def = findCommand(name);
        QVERIFY(def);
        QCOMPARE(int(def->kind), kind);
        // Declared before triggering, so the test window or procedure is in place for this whole
        // check and restored when the function returns.
        StandIn standIn(*def);
        // A user named User, with no permission granted yet. Even a guarded command stays enabled,
        // so its refusal can be shown.
        const int user = fx::loginAs(QStringLiteral("User"));
        QVERIFY(action->isEnabled());
        // Each message box must be announced with expect. seen() lists the ones that appeared.
        fx::ScriptedMessages msgs;
        int endings = 0;
        // Counts calls that would end the event loop. Only the Exit row may make one.
        MainMod::EndEventLoop = [&] { ++endings; };
        const bool isProcedure = kind == int(CommandKind::Procedure);
        // Tells whether the command did its work: a recorded procedure call, or an open window
        // under the target.
        auto acted = [&] {
            if (isProcedure)
                return !g_procedures.isEmpty();
            return mdi()->findWindow(target) != nullptr;
        };

        // Guarded commands: the first trigger must show just the refusal, with an exclamation
        // icon, an OK button and the "Invalid Permission" title, and do nothing else.
        if (!permission.isEmpty()) {
            msgs.expect(Answer::OK, refusal, QStringLiteral("Invalid Permission"));
            action->trigger();
            QCOMPARE(msgs.seen().size(), 1);
            QCOMPARE(int(msgs.seen().first().icon), int(Msg::Icon::Exclamation));
            QCOMPARE(int(msgs.seen().first().buttons), int(Msg::Buttons::OK));
            QVERIFY(!acted());
            QVERIFY(mdi()->area()->subWindowList().isEmpty());
            // Grants the named permission to the same user id, without logging in again.
            fx::grant(user, permission);
            // Clears what was seen, so the final check counts only messages from the second
            // trigger.
            msgs.clear();
        }

        // Unguarded commands get their only trigger here; guarded ones get their second, now
        // permitted.
        action->trigger();
        switch (CommandKind(kind)) {
        // Exit ends the event loop once, sets MainMod::Exiting and closes the database.
        case CommandKind::Exit:
            QCOMPARE(endings, 1);
            QVERIFY(MainMod::Exiting);
            QVERIFY(!db::isOpen());
            break;
        // Log Off opens the login window and returns the menus to the logged-out state.
        case CommandKind::LogOff:
            QVERIFY(mdi()->child<frmLogin>(false));
            checkLoggedOut();
            break;
        // Exactly one call, to this row's target, with this row's argument; an empty QVariant when
        // the row gave none.
        case CommandKind::Procedure:
            QVERIFY(acted());
            QCOMPARE(g_procedures.size(), 1);
            QCOMPARE(g_procedures.first().first, target);
            QCOMPARE(g_procedures.first().second, argument);
            break;
        // The opened window is the only sub-window and is the active one.
        case CommandKind::Window: {
            QVERIFY(acted());
            ChildForm *w = mdi()->findWindow(target);
            QCOMPARE(mdi()->area()->subWindowList().size(), 1);
            QCOMPARE(mdi()->area()->activeSubWindow(), w->subWindow());
            break;
        }
        }
        // No message may appear on a permitted trigger.
        QVERIFY(msgs.seen().isEmpty());
        // Any ending other than Exit's would show up as a count of 1 here.
        QCOMPARE(endings, kind == int(CommandKind::Exit) ? 1 : 0);
    }

    // The Sales Rep holds Order Navigator but not Invoice Navigator, so Invoice Navigator's
    // refusal can be tested while another window is open.
    void refusedCommandLeavesOpenWindowsAndWorksOnceGranted()
    {
        StandIn entry(*findCommand(QStringLiteral("OrderEntry")));
        StandIn navigator(*findCommand(QStringLiteral("InvoiceNavigator")));
        const int user = fx::loginAs(QStringLiteral("Sales Rep"), {QStringLiteral("Order Navigator")});
        fx::ScriptedMessages msgs;

        TestWindow *open = openByCommand(QStringLiteral("OrderEntry"), QStringLiteral("frmOrderEntry"));
        QVERIFY(open);
        open->txtNote->setText(QStringLiteral("half typed"));
        // Moving the window and typing in it give state that a refusal must not disturb.
        open->subWindow()->move(40, 30);

        // The Invoice Navigator row's refusal text: the screen message, not the report one.
        msgs.expect(
            Answer::OK, QStringLiteral("You do not have permission to view this screen."), QStringLiteral("Invalid Permission"));
        mdi()->commandAction(QStringLiteral("InvoiceNavigator"))->trigger();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(mdi()->area()->subWindowList().size(), 1);
        QCOMPARE(mdi()->area()->activeSubWindow(), open->subWindow());
        QCOMPARE(open->txtNote->text(), QStringLiteral("half typed"));
        QCOMPARE(open->subWindow()->pos(), QPoint(40, 30));
        // loads still at 1 shows the refusal did not reload the open window.
        QCOMPARE(open->loads, 1);

        // Granted while logged in: the same command now opens its window, no new login.
        fx::grant(user, QStringLiteral("Invoice Navigator"));
        // Clears the refusal already seen, so the next check fails on any new message.
        msgs.clear();
        TestWindow *nav = openByCommand(QStringLiteral("InvoiceNavigator"), QStringLiteral("frmInvoiceNavigator"));
        QVERIFY(nav);
        QVERIFY(msgs.seen().isEmpty());
        // Granting mid-session must not bring up the login window or change the current user.
        QVERIFY(!mdi()->child<frmLogin>(false));
        QCOMPARE(AppState::CurrentUser.ID, user);
        QCOMPARE(open->txtNote->text(), QStringLiteral("half typed"));
    }

    // Opening Kit Entry in between makes Item Entry inactive, so the reopen must bring it to the
    // front as well as reuse it.
    void choosingAnOpenWindowReusesIt()
    {
        StandIn entry(*findCommand(QStringLiteral("ItemEntry")));
        StandIn other(*findCommand(QStringLiteral("KitEntry")));
        fx::loginAs(QStringLiteral("User"));
        fx::ScriptedMessages msgs;

        TestWindow *w = openByCommand(QStringLiteral("ItemEntry"), QStringLiteral("frmItemEntry"));
        QVERIFY(w);
        // (0, 0) comes from TestWindow::loadActions placing itself there.
        QCOMPARE(w->subWindow()->pos(), QPoint(0, 0));
        w->txtNote->setText(QStringLiteral("Oak table"));
        w->subWindow()->move(50, 40);
        TestWindow *kit = openByCommand(QStringLiteral("KitEntry"), QStringLiteral("frmKitEntry"));
        QCOMPARE(mdi()->area()->activeSubWindow(), kit->subWindow());

        // A second trigger of the same command must return the very same object, not a new window.
        TestWindow *again = openByCommand(QStringLiteral("ItemEntry"), QStringLiteral("frmItemEntry"));
        QCOMPARE(again, w);
        // One load, the same typed text and the moved position together show the window was
        // reused, not rebuilt.
        QCOMPARE(w->loads, 1);
        QCOMPARE(w->txtNote->text(), QStringLiteral("Oak table"));
        QCOMPARE(w->subWindow()->pos(), QPoint(50, 40));
        QCOMPARE(mdi()->area()->subWindowList().size(), 2);
        // Brought to the front.
        QCOMPARE(mdi()->area()->activeSubWindow(), w->subWindow());
    }

    // Checks the logged-out state both before any login and after Log Off, with a full Admin
    // session in between.
    void logOffLeavesOnlyFileAndExit()
    {
        // Before the first login, too.
        checkLoggedOut();
        // For Admin, every menu is enabled. A command is enabled exactly when it has an empty
        // target or one that MDI::isRegistered reports.
        fx::loginAs(QStringLiteral("Admin"));
        for (QAction *a : allActions()) {
            if (a->menu()) {
                QVERIFY2(a->isEnabled(), qPrintable(a->text()));
                continue;
            }
            // Each command action's object name must be a row in the command table.
            const CommandDef *c = findCommand(a->objectName());
            QVERIFY(c);
            // Only commands whose window or report is not built yet stay disabled.
            const bool available = c->target.isEmpty() || MDI::isRegistered(c->target);
            // For example About, whose target frmAbout is checked as registered in the line below.
            QVERIFY2(a->isEnabled() == available, qPrintable(a->objectName()));
        }
        QVERIFY(mdi()->commandAction(QStringLiteral("About"))->isEnabled());

        // Log Off must disable everything but File and Exit and leave the login window open.
        mdi()->commandAction(QStringLiteral("LogOff"))->trigger();
        checkLoggedOut();
        QVERIFY(mdi()->child<frmLogin>(false));
    }

    // Clicks the login window's own title-bar close box and checks that only that window goes,
    // while the program keeps running.
    void loginWindowCloseBoxClosesOnlyIt()
    {
        int endings = 0;
        // A call to EndEventLoop would mean the close box ended the program; none may happen.
        MainMod::EndEventLoop = [&] { ++endings; };
        mdi()->show();
        QVERIFY(QTest::qWaitForWindowExposed(mdi()));
        // The main window is shown and exposed first, so the sub-window has real geometry to click
        // on.
        mdi()->showLogin();
        frmLogin *login = mdi()->child<frmLogin>(false);
        QVERIFY(login);
        QMdiSubWindow *sub = login->subWindow();
        QVERIFY(sub && sub->isVisible());
        // The close box can only be clicked if its sub-window flags ask for it.
        QVERIFY(sub->windowFlags().testFlag(Qt::WindowCloseButtonHint));

        // Where the style puts the close button on the title bar as shown.
        QStyleOptionTitleBar title;
        // A QMdiSubWindow draws its title bar itself, with no child widget, so the close button's
        // rectangle is computed from the style as that bar is drawn.
        title.initFrom(sub);
        title.titleBarFlags = sub->windowFlags();
        title.titleBarState = sub->windowState();
        title.subControls = QStyle::SC_All;
        // The title bar sits inside the frame: inset by the frame width on the top, left and
        // right, and as tall as the style's title-bar height.
        const int border = sub->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, sub);
        title.rect = QRect(
            border, border, sub->width() - 2 * border, sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, sub));
        // The rectangle must be valid, lie within the sub-window and hit-test back to the close
        // button, so the click below lands on it.
        const QRect box = sub->style()->subControlRect(QStyle::CC_TitleBar, &title, QStyle::SC_TitleBarCloseButton, sub);
        QVERIFY(box.isValid());
        QVERIFY(sub->rect().contains(box));
        QCOMPARE(
            sub->style()->hitTestComplexControl(QStyle::CC_TitleBar, &title, box.center(), sub), QStyle::SC_TitleBarCloseButton);

        // QPointer becomes null once the login window is destroyed, so it shows the deletion
        // without touching a dangling pointer.
        QPointer<frmLogin> guard = login;
        QTest::mouseMove(sub, box.center());
        QTest::mouseClick(sub, Qt::LeftButton, {}, box.center());
        // Runs pending deferred deletions, so a window removed by deleteLater is gone before the
        // QPointer is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(guard.isNull());
        QVERIFY(!mdi()->findWindow(QStringLiteral("frmLogin")));
        // The program goes on with File > Exit alone.
        QCOMPARE(endings, 0);
        // The database stays open and the main window visible, so File > Exit can still end the
        // program.
        QVERIFY(db::isOpen());
        QVERIFY(mdi()->isVisible());
        checkLoggedOut();
    }

    // Closing the main window runs each open window's closing actions and empties the MDI area,
    // but is not an exit.
    void closingMainWindowRunsClosingActions()
    {
        StandIn a(*findCommand(QStringLiteral("OrderEntry")));
        StandIn b(*findCommand(QStringLiteral("ShipmentEntry")));
        fx::loginAs(QStringLiteral("User"));
        QVERIFY(openByCommand(QStringLiteral("OrderEntry"), QStringLiteral("frmOrderEntry")));
        QVERIFY(openByCommand(QStringLiteral("ShipmentEntry"), QStringLiteral("frmShipmentEntry")));

        // close() returns true only if the close was accepted.
        QVERIFY(mdi()->close());
        // Sorted, so the comparison does not depend on the order in which the windows closed.
        g_closed.sort();
        QCOMPARE(g_closed, (QStringList{"frmOrderEntry", "frmShipmentEntry"}));
        QVERIFY(mdi()->area()->subWindowList().isEmpty());
        // Exiting stays false: this close is not the Exit path that exitRunsNoClosingActions
        // covers.
        QVERIFY(!MainMod::Exiting);
    }

    // Whatever place a window's own rule gives it, it opens wholly inside the main window's
    // client area, moved in as a person would drag it; one larger than that area opens at
    // its top-left corner.
    void childWindowsOpenInsideTheClientArea_data()
    {
        // The setup for the window under test, and a Landing saying where it must end up.
        QTest::addColumn<PlacedWindowSetup>("setup");
        QTest::addColumn<int>("expected"); // a Landing
        // The button reaches 1320 + 1215 = 2535 and 600 + 375 = 975 twips, well inside the 5295 x
        // 1065 windows below.
        const QRect button(1320, 600, 1215, 375);
        const auto fixed = Border::FixedClient;
        // Placed at the corner already, so it must stay exactly there.
        QTest::newRow("at the top-left corner")
            << PlacedWindowSetup{QPoint(0, 0), QSize(5295, 1065), button, fixed} << int(Landing::AsPlaced);
        // x = 11835 is the right edge of the wide window opened first. The frame is moved back in
        // so its right edge meets the client area's, keeping y at twips(300).
        QTest::newRow("past the right edge")
            << PlacedWindowSetup{QPoint(11835, 300), QSize(5295, 1065), button, fixed} << int(Landing::RightEdge);
        // Past the right and bottom edges at once, so its bottom-right corner must meet the client
        // area's.
        QTest::newRow("past both edges") << PlacedWindowSetup{QPoint(12000, 9900), QSize(5295, 1065), button, fixed}
                                         << int(Landing::BottomRight);
        // With no Border given the window is Sizeable. At 15000 x 11000 twips it is larger than
        // the client area and opens at (0, 0).
        QTest::newRow("larger than the client area")
            << PlacedWindowSetup{QPoint(300, 300), QSize(15000, 11000), button} << int(Landing::TopLeft);
        // With no place the window system chooses, and the window need only end up wholly inside.
        QTest::newRow("placed by the window system beside a wide window")
            << PlacedWindowSetup{std::nullopt, QSize(5295, 1065), button, fixed} << int(Landing::Inside);
    }
    // Opens a wide FixedOuter window at the corner first, then the window under test, and checks
    // the frame of the latter against the MDI viewport.
    void childWindowsOpenInsideTheClientArea()
    {
        QFETCH(PlacedWindowSetup, setup);
        QFETCH(int, expected);
        fx::loginAs(QStringLiteral("User"));
        mdi()->show();
        QVERIFY(QTest::qWaitForWindowExposed(mdi()));
        // A wide window at the top-left corner, as Sales Order Entry is when its picker opens.
        mdi()->addChild(new PlacedWindow({QPoint(0, 0), QSize(11835, 8715), QRect(120, 8160, 1335, 435), Border::FixedOuter}));
        // Added after the wide window, so it is placed while that window already covers much of
        // the client area.
        auto *w = new PlacedWindow(setup);
        mdi()->addChild(w);
        // Lets queued geometry changes run before the frame is read.
        QCoreApplication::processEvents();

        // The viewport rectangle is the client area, starting at (0, 0), in the same coordinates
        // as the sub-window frame.
        const QRect client = mdi()->area()->viewport()->rect();
        const QRect frame = w->subWindow()->geometry();
        // Position, size and client size printed into every QVERIFY2 failure, so a wrong landing
        // can be read from the log.
        const QString where = QStringLiteral("%1,%2 %3x%4 in %5x%6")
                                  .arg(frame.x())
                                  .arg(frame.y())
                                  .arg(frame.width())
                                  .arg(frame.height())
                                  .arg(client.width())
                                  .arg(client.height());
        // The expected value names a Landing, stored as int for the data column.
        switch (Landing(expected)) {
        case Landing::TopLeft: QCOMPARE(frame.topLeft(), QPoint(0, 0)); break;
        case Landing::AsPlaced:
            QVERIFY2(client.contains(frame), qPrintable(where));
            QCOMPARE(frame.topLeft(), QPoint(0, 0));
            break;
        case Landing::RightEdge:
            QVERIFY2(client.contains(frame), qPrintable(where));
            // Flush with the right edge: client width 1000 and frame width 400 would give x = 600.
            QCOMPARE(frame.topLeft(), QPoint(client.width() - frame.width(), twips(300)));
            break;
        case Landing::BottomRight:
            QVERIFY2(client.contains(frame), qPrintable(where));
            QCOMPARE(frame.bottomRight(), client.bottomRight());
            break;
        case Landing::Inside: QVERIFY2(client.contains(frame), qPrintable(where)); break;
        }
    }

    // A window with a fixed border cannot be enlarged: its client area holds every control it
    // places, with the margin its layout keeps at the top and left also at the bottom and right,
    // whether its size is stated as its outer size or as its client area. A sizeable window is
    // widened only as far as its controls reach.
    void clientAreaHoldsEveryControl_data()
    {
        // The expected client size is given in twips and converted with twips before it is
        // compared with the pixel size.
        QTest::addColumn<PlacedWindowSetup>("setup");
        // The outer size is 11835 x 8715. The control ends at 120 + 11595 = 11715 and 8160 + 435 =
        // 8595; adding the 120 margin gives exactly 11835 x 8715.
        QTest::addColumn<QSize>("client"); // twips
        // Sales Order Entry: 11835 x 8715 outer, its button row at 8160 + 435.
        QTest::newRow("outer size, controls to its edge")
            << PlacedWindowSetup{QPoint(0, 0), QSize(11835, 8715), QRect(120, 8160, 11595, 435), Border::FixedOuter}
            << QSize(11835, 8715);
        // The control ends at 240 + 4200 = 4440 and 240 + 900 = 1140. The fixed client is grown to
        // 4440 + 120 = 4560 by 1140 + 120 = 1260.
        QTest::newRow("fixed client area, a control past it") << PlacedWindowSetup{QPoint(0, 0), QSize(4000, 1000),
            QRect(240, 240, 4200, 900), Border::FixedClient} << QSize(4560, 1260);
        // The control ends at 2535 x 975, inside 6000 x 3000, so the stated size is kept.
        QTest::newRow("room to spare stays") << PlacedWindowSetup{QPoint(0, 0), QSize(6000, 3000), QRect(1320, 600, 1215, 375),
            Border::FixedClient} << QSize(6000, 3000);
        // Sizeable: the expected client is 4440 x 1140, the control's own right and bottom edges,
        // with no margin added.
        QTest::newRow("sizeable, a control past its edge") << PlacedWindowSetup{QPoint(0, 0), QSize(4000, 1500),
            QRect(240, 240, 4200, 900), Border::Sizeable} << QSize(4440, 1140);
    }
    // Opens one PlacedWindow and compares its client size, which is the form's own size, with the
    // expected twips.
    void clientAreaHoldsEveryControl()
    {
        QFETCH(PlacedWindowSetup, setup);
        QFETCH(QSize, client);
        fx::loginAs(QStringLiteral("User"));
        mdi()->show();
        QVERIFY(QTest::qWaitForWindowExposed(mdi()));
        auto *w = new PlacedWindow(setup);
        mdi()->addChild(w);
        // Processes pending events so loadActions' sizing and any growing for the controls have
        // happened.
        QCoreApplication::processEvents();
        QCOMPARE(w->size(), QSize(twips(client.width()), twips(client.height())));
        // btnLast's geometry is relative to the form, so it must fit within the form's own rect.
        QVERIFY(w->rect().contains(w->btnLast->geometry()));
        // Fixed borders must end with equal minimum and maximum sizes, so the user cannot resize
        // them.
        if (setup.border != Border::Sizeable)
            QCOMPARE(w->subWindow()->minimumSize(), w->subWindow()->maximumSize());
    }

    // Two ways to exit: the File > Exit command, and the Cancel button of the login window that
    // Log Off brings up.
    void exitRunsNoClosingActions_data()
    {
        QTest::addColumn<bool>("fromLogin");
        QTest::newRow("File > Exit") << false;
        QTest::newRow("login window's Close") << true;
    }
    // Leaves an Order Entry window open, then checks that exiting ends the loop once, closes the
    // database and runs no closing actions afterwards.
    void exitRunsNoClosingActions()
    {
        QFETCH(bool, fromLogin);
        StandIn a(*findCommand(QStringLiteral("OrderEntry")));
        fx::loginAs(QStringLiteral("User"));
        QVERIFY(openByCommand(QStringLiteral("OrderEntry"), QStringLiteral("frmOrderEntry")));
        int endings = 0;
        MainMod::EndEventLoop = [&] { ++endings; };

        // Log Off comes first, so a login window exists whose btnCancel can be clicked.
        if (fromLogin) {
            mdi()->logOff();
            mdi()->child<frmLogin>(false)->btnCancel->click();
        } else {
            mdi()->commandAction(QStringLiteral("Exit"))->trigger();
        }
        // Either path must end the event loop exactly once and close the database.
        QCOMPARE(endings, 1);
        QVERIFY(!db::isOpen());
        // Whatever closes from here on runs nothing.
        mdi()->close();
        // Even the close() of the main window afterwards must leave g_closed empty.
        QVERIFY(g_closed.isEmpty());
    }
};

// Creates the application object and runs every private slot of tst_mdi; the moc include below is
// needed because these Q_OBJECT classes are declared in this .cpp.
QTEST_MAIN(tst_mdi)
#include "tst_mdi.moc"
