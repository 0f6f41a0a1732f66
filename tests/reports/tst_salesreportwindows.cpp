// The windows of the receivables and sales analyses: their menu commands, lists, permission
// refusals, the choices "Ok" hands on, and the month report's checks.
#include "Fixture.h"
#include "ReportRecorder.h"

#include "db/Database.h"
#include "platform/ChildForm.h"
#include "platform/report/ReportDocument.h"
#include "shell/MDI.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

using Msg::Answer;

namespace {
// Each row drives one pass of windows(). command is run from the menu, className finds the open
// window, caption is its expected title, permission is granted before the second Ok, and layout is
// the report that second Ok must run.
struct WindowCase {
    const char *command, *className, *caption, *permission, *layout;
    const char *list, *allText; // the first list and its "**All ...**" entry (none: nullptr)
};

// SalesByCustomerLocation and SalesOrderSummary need the same "Sales By Customer" permission as
// SalesByCustomer. OpenInvoices and SalesOrderSummary have no first list, so windows() skips the
// list checks for them.
const WindowCase kWindows[] = {
    {"Statements", "frmCustomerStatementReport", "Customer Statements", "Customer Statement Report", "crptCustomerStatements",
        "cmbCustomer", "**All Customers**"},
    {"OpenInvoices", "frmOpenInvoicesReport", "Open Invoices Report", "Open Invoices Report", "crptOpenInvoices", nullptr,
        nullptr},
    {"SalesByCustomer", "frmSalesByCustomer", "Sales By Customer Report", "Sales By Customer", "crptSalesByCustomer",
        "cmbLocation", "**All Locations**"},
    {"SalesByCustomerLocation", "frmSalesByCustomerLocation", "Sales By Customer and Location Report", "Sales By Customer",
        "crptSalesByCustomerLocation", "cmbCustomer", "**All Customers**"},
    {"SalesByRep", "frmSalesByRep", "Sales By Rep Report", "Sales By Rep", "crptSalesByRep", "cmbSalesRep", "**All Sales Reps**"},
    {"SalesByItem", "frmSalesByItem", "Sales By Item Report", "Sales By Item", "crptSalesByItem", "cmbItem", "**All Items**"},
    {"SalesOrderSummary", "frmSalesOrderSummaryReport", "Sales Order Summary Report", "Sales By Customer",
        "crptSalesOrderSummaryReport", nullptr, nullptr},
};

// Returns the box's item texts in display order, so a test can compare a whole list at once. An
// empty box gives an empty list.
QStringList entries(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}
} // namespace

class tst_salesreportwindows : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // Goes through the same command path as the menu, then looks the window up by class name. The
    // result is whatever findWindow returns, so callers check it for null.
    ChildForm *open(const char *command, const char *className)
    {
        m_db->mdi()->runCommand(QLatin1String(command));
        return m_db->mdi()->findWindow(QLatin1String(className));
    }
    // After the click, flushing the deferred deletes destroys a window that closed itself with
    // deleteLater. Without that, a following findWindow would still find a window that has already
    // closed.
    void ok(ChildForm *w)
    {
        fx::find<QPushButton>(w, QStringLiteral("btnOK"))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        // Each test function gets a fresh database, and cleanup() drops it. The rows added here
        // are Bolt (inactive) and Acme as customers, North and Main as locations, and Table
        // (inactive) and Chair as items.
        m_db = std::make_unique<fx::TestDb>();
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES ('Bolt', 1), ('Acme', 0)"));
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('North'), ('Main')"));
        db::exec(QStringLiteral("INSERT INTO Item (Name, Inactive) VALUES ('Table', 1), ('Chair', 0)"));
    }
    void cleanup() { m_db.reset(); }

    void windows_data()
    {
        QTest::addColumn<int>("index");
        // Rows are named after the window class, so a failure names the window; only the row index
        // is handed to windows().
        for (int i = 0; i < int(std::size(kWindows)); ++i)
            QTest::newRow(kWindows[i].className) << i;
    }

    void windows()
    {
        QFETCH(int, index);
        const WindowCase &c = kWindows[index];
        // User starts with no report permissions, so the first Ok is refused. The permission is
        // granted later in this function.
        const int user = fx::loginAs(QStringLiteral("User"));
        fx::addUser(QStringLiteral("Sam"), QStringLiteral("sam"), QStringLiteral("x"), QStringLiteral("Sales Rep"), {}, true);
        fx::addUser(QStringLiteral("Rita"), QStringLiteral("rita"), QStringLiteral("x"), QStringLiteral("Sales Rep"));
        // The menu command is enabled even without the permission; the refusal only comes from the
        // window's Ok.
        QVERIFY(m_db->mdi()->commandAction(QLatin1String(c.command))->isEnabled());
        fx::ReportRecorder rec;
        fx::ScriptedMessages msgs;
        ChildForm *w = open(c.command, c.className);
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QLatin1String(c.caption));
        QCOMPARE(fx::find<QDateEdit>(w, QStringLiteral("dtStart"))->date(), QDate(2026, 12, 13));
        if (c.list) {
            auto *list = fx::find<QComboBox>(w, QLatin1String(c.list));
            QCOMPARE(list->currentIndex(), 0);
            const QStringList e = entries(list);
            QCOMPARE(e.first(), QLatin1String(c.allText));
            // Three entries means the "**All ...**" entry plus the two rows of that kind added in
            // the test. For customers one of those rows is the inactive Bolt.
            QCOMPARE(e.size(), 3); // inactive entries too
        }

        // Refused: the window stays open.
        msgs.expect(
            Answer::OK, QStringLiteral("You do not have permission to run this report."), QStringLiteral("Invalid Permission"));
        ok(w);
        // The refusal shows the exclamation icon, leaves the window open and runs no report.
        QCOMPARE(msgs.seen().last().icon, Msg::Icon::Exclamation);
        QVERIFY(m_db->mdi()->findWindow(QLatin1String(c.className)));
        QVERIFY(rec.runs.isEmpty());

        fx::grant(user, QLatin1String(c.permission));
        // Now the second click passes: the window closes and exactly one report is run, opened in
        // preview mode.
        ok(w);
        QVERIFY(!m_db->mdi()->findWindow(QLatin1String(c.className)));
        QCOMPARE(rec.runs.size(), 1);
        QCOMPARE(rec.last().layout, QLatin1String(c.layout));
        QCOMPARE(rec.last().mode, ReportMode::Preview);
    }

    // The ticks choose the report; the chosen names reach the statement.
    void choicesReachTheReports()
    {
        // Admin is logged in, so every window here passes its permission check.
        fx::loginAs(QStringLiteral("Admin"));
        const int rep = fx::addUser(
            QStringLiteral("Sam"), QStringLiteral("sam"), QStringLiteral("x"), QStringLiteral("Sales Rep"));
        // Order 5 belongs to Acme and has Sam as its rep; order 6 belongs to Bolt and has no rep.
        // Each order has one invoice dated the same day.
        db::exec(QStringLiteral("INSERT INTO Orders (ID, Customer, OrderDate, SalesRep) VALUES (5, 'Acme', '2026-12-13', ?), "
                                "(6, 'Bolt', '2026-12-13', NULL)"),
            {rep});
        db::exec(
            QStringLiteral("INSERT INTO Invoice (Customer, InvoiceDate, OrderID, Total) VALUES ('Acme', '2026-12-13', 5, 10), "
                           "('Bolt', '2026-12-13', 6, 20)"));
        // The recorder is created after the inserts, and each Ok below adds one run; rec.last() is
        // the report of the latest Ok.
        fx::ReportRecorder rec;

        ChildForm *w = open("Statements", "frmCustomerStatementReport");
        fx::find<QComboBox>(w, QStringLiteral("cmbCustomer"))->setCurrentText(QStringLiteral("Bolt"));
        ok(w);
        // Choosing Bolt leaves one row, Bolt's single invoice. The period shows the window's start
        // and end dates, both left at the same day.
        QCOMPARE(rec.last().doc->data().rowCount(), 1);
        QCOMPARE(rec.last().doc->text(QStringLiteral("Period")), QStringLiteral("12/13/2026 - 12/13/2026"));

        w = open("SalesByCustomer", "frmSalesByCustomer");
        fx::find<QCheckBox>(w, QStringLiteral("chkDetail"))->setChecked(true);
        ok(w);
        QCOMPARE(rec.last().layout, QStringLiteral("crptSalesByCustomerDetail"));

        w = open("SalesByRep", "frmSalesByRep");
        QVERIFY(fx::find<QRadioButton>(w, QStringLiteral("optAccrual"))->isChecked());
        // cmbSalesRepID runs parallel to cmbSalesRep: "0" stands beside the "All" entry and Sam's
        // user id beside his name. Index 1 therefore picks Sam.
        QCOMPARE(entries(fx::find<QComboBox>(w, QStringLiteral("cmbSalesRepID"))), (QStringList{"0", QString::number(rep)}));
        fx::find<QComboBox>(w, QStringLiteral("cmbSalesRep"))->setCurrentIndex(1);
        fx::find<QCheckBox>(w, QStringLiteral("chkHideCost"))->setChecked(true);
        ok(w);
        // Hiding cost switches to the Redacted layout. Only order 5 has Sam as its rep, so one row
        // is left.
        QCOMPARE(rec.last().layout, QStringLiteral("crptSalesByRepRedacted"));
        QCOMPARE(rec.last().doc->data().rowCount(), 1);

        w = open("SalesOrderSummary", "frmSalesOrderSummaryReport");
        fx::find<QCheckBox>(w, QStringLiteral("chkShowDetail"))->setChecked(true);
        ok(w);
        // The detail tick picks the Detail layout. With no filter, both orders give a row.
        QCOMPARE(rec.last().layout, QStringLiteral("crptSalesOrderSummaryReportDetail"));
        QCOMPARE(rec.last().doc->data().rowCount(), 2);
    }

    // The location lists of the customer and item analyses have no type-ahead; every other
    // list searches from the top as keys are typed.
    void listsSearchAsKeysAreTyped_data()
    {
        // from is handed to the typing helper together with the list, and shown is the entry
        // expected afterwards.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("shown");
        // Each from value shares its first letter with an entry added in the test (Acme Two, Mill,
        // Rosa, Chest). Where shown equals from, the search landed on the first match from the
        // top; the two no-type-ahead location rows expect Mill instead.
        QTest::newRow("statements customer") << "Statements"
                                             << "frmCustomerStatementReport"
                                             << "cmbCustomer"
                                             << "Acme"
                                             << "Acme";
        QTest::newRow("by customer: customer") << "SalesByCustomer"
                                               << "frmSalesByCustomer"
                                               << "cmbCustomer"
                                               << "Acme"
                                               << "Acme";
        QTest::newRow("by customer: location") << "SalesByCustomer"
                                               << "frmSalesByCustomer"
                                               << "cmbLocation"
                                               << "Main"
                                               << "Mill";
        QTest::newRow("by customer and location: customer") << "SalesByCustomerLocation"
                                                            << "frmSalesByCustomerLocation"
                                                            << "cmbCustomer"
                                                            << "Acme"
                                                            << "Acme";
        QTest::newRow("by rep: rep") << "SalesByRep"
                                     << "frmSalesByRep"
                                     << "cmbSalesRep"
                                     << "Rita"
                                     << "Rita";
        QTest::newRow("by item: item") << "SalesByItem"
                                       << "frmSalesByItem"
                                       << "cmbItem"
                                       << "Chair"
                                       << "Chair";
        QTest::newRow("by item: location") << "SalesByItem"
                                           << "frmSalesByItem"
                                           << "cmbLocation"
                                           << "Main"
                                           << "Mill";
        QTest::newRow("by item and month: location") << "SalesByItemMonth"
                                                     << "frmSalesByItemMonthReport"
                                                     << "cmbLocation"
                                                     << "Main"
                                                     << "Main";
    }

    void listsSearchAsKeysAreTyped()
    {
        QFETCH(QString, command);
        QFETCH(QString, className);
        QFETCH(QString, list);
        QFETCH(QString, from);
        // These rows, and the second rep Rosa, create the entries that share a first letter with
        // each from value.
        db::exec(QStringLiteral("INSERT INTO Customer (Name) VALUES ('Acme Two')"));
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Mill')"));
        db::exec(QStringLiteral("INSERT INTO Item (Name) VALUES ('Chest')"));
        fx::addUser(QStringLiteral("Rita"), QStringLiteral("rita"), QStringLiteral("x"), QStringLiteral("Sales Rep"));
        fx::addUser(QStringLiteral("Rosa"), QStringLiteral("rosa"), QStringLiteral("x"), QStringLiteral("Sales Rep"));
        fx::loginAs(QStringLiteral("Admin"));
        // open() takes C strings, so the fetched QStrings are converted to Latin-1 here.
        ChildForm *w = open(command.toLatin1().constData(), className.toLatin1().constData());
        QVERIFY(w);
        QTEST(fx::typeFirstLetterAt(fx::find<QComboBox>(w, list), from), "shown");
    }

    void monthWindowChecks_data()
    {
        QTest::addColumn<bool>("location");
        QTest::addColumn<bool>("item");
        QTest::addColumn<QDate>("begin");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("message");
        // The rows show the order of the checks. A missing item or location is reported before any
        // date check, even when the dates would also fail.
        const QString pick = QStringLiteral("You must select an Item and location.");
        const QString order = QStringLiteral("Begin Month/Year must be less than or equal to end Month/Year.");
        const QString twelve = QStringLiteral("You cannot select more than twelve months.");
        // 15 Jan to 1 Dec counts twelve months, Jan through Dec, and passes even though the end
        // day is lower. 1 Jan 2024 to Jan 2025 counts thirteen months and is refused.
        QTest::newRow("15 Jan to 1 Dec") << true << true << QDate(2024, 1, 15) << QDate(2024, 12, 1) << QString();
        QTest::newRow("1 Jan to 31 Jan next year") << true << true << QDate(2024, 1, 1) << QDate(2025, 1, 31) << twelve;
        // Dec 2024 to Jan 2025 passes although the month number falls, so year and month are
        // compared together. The dates 20 Jun to 10 Jun, in one month, are still refused as out of
        // order.
        QTest::newRow("Dec to Jan") << true << true << QDate(2024, 12, 1) << QDate(2025, 1, 31) << QString();
        QTest::newRow("20 Jun to 10 Jun") << true << true << QDate(2024, 6, 20) << QDate(2024, 6, 10) << order;
        QTest::newRow("no location") << false << true << QDate(2024, 6, 20) << QDate(2024, 6, 10) << pick;
        QTest::newRow("no item") << true << false << QDate(2020, 1, 1) << QDate(2024, 6, 10) << pick;
    }

    void monthWindowChecks()
    {
        QFETCH(bool, location);
        QFETCH(bool, item);
        QFETCH(QDate, begin);
        QFETCH(QDate, end);
        QFETCH(QString, message);
        // No permission asked, neither at the menu nor in the window.
        fx::loginAs(QStringLiteral("User"));
        fx::ReportRecorder rec;
        fx::ScriptedMessages msgs;
        ChildForm *w = open("SalesByItemMonth", "frmSalesByItemMonthReport");
        QVERIFY(w);
        auto *items = fx::find<QListWidget>(w, QStringLiteral("lstItem"));
        auto *locations = fx::find<QComboBox>(w, QStringLiteral("cmbLocation"));
        // The locations come sorted by name, with nothing selected at first (index -1). The item
        // list shows both items, the inactive Table included, all unticked.
        QCOMPARE(entries(locations), (QStringList{"Main", "North"}));
        QCOMPARE(locations->currentIndex(), -1);
        QCOMPARE(items->count(), 2);
        QCOMPARE(items->item(0)->checkState(), Qt::Unchecked);
        // Select All ticks every item and Select None clears them again. The case's own choice is
        // applied only after both buttons.
        fx::find<QPushButton>(w, QStringLiteral("btnSelectAll"))->click();
        QCOMPARE(items->item(1)->checkState(), Qt::Checked);
        fx::find<QPushButton>(w, QStringLiteral("btnSelectNone"))->click();
        QCOMPARE(items->item(1)->checkState(), Qt::Unchecked);
        if (item)
            items->item(0)->setCheckState(Qt::Checked);
        if (location)
            locations->setCurrentIndex(0);
        fx::find<QDateEdit>(w, QStringLiteral("dtBegin"))->setDate(begin);
        fx::find<QDateEdit>(w, QStringLiteral("dtEnd"))->setDate(end);
        // A message is expected only for the failing rows; an empty message means the checks must
        // pass.
        if (!message.isEmpty())
            msgs.expect(Answer::OK, message, QStringLiteral("Invalid Selection"));
        ok(w);
        if (message.isEmpty()) {
            QCOMPARE(rec.runs.size(), 1);
            QCOMPARE(rec.last().layout, QStringLiteral("crptSalesByItemMonthReport"));
            QVERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmSalesByItemMonthReport")));
        } else {
            // Refusals here carry no icon, unlike the permission refusal in windows(). The window
            // stays open and no report runs.
            QCOMPARE(msgs.seen().last().icon, Msg::Icon::None);
            QVERIFY(rec.runs.isEmpty());
            QVERIFY(m_db->mdi()->findWindow(QStringLiteral("frmSalesByItemMonthReport")));
        }
    }
};

QTEST_MAIN(tst_salesreportwindows)
#include "tst_salesreportwindows.moc"
