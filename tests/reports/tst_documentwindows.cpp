// The document report windows: their lists, "Ok" with its permission and selection checks,
// "Cancel", and the menu commands that open them.
#include "Fixture.h"
#include "ReportRecorder.h"
#include "SalesData.h"

#include "db/Database.h"
#include "platform/FileDialogs.h"
#include "reports/Viewer.h"
#include "reports/DocumentReportWindow.h"
#include "shell/MDI.h"
#include "shell/core/MainMod.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

using Msg::Answer;

// A report window of the later kind: a list with "**All ...**", a date and a check-box list.
class frmTestListingRpt : public ReportParamWindow {
public:
    // Each control is made through the base-class helpers and kept in a member, so runReport and
    // the tests reach it directly instead of searching by object name.
    frmTestListingRpt() : ReportParamWindow(QStringLiteral("Test Listing"), 6000, 4000)
    {
        setObjectName(QStringLiteral("frmTestListingRpt"));
        cmbCustomer = addList("cmbCustomer", QStringLiteral("Customer:"), 120, 120, 3000);
        dtStartDate = addDatePicker("dtStartDate", QStringLiteral("Start Date:"), 120, 600);
        lstLocations = addCheckList("lstLocations", 120, 1100, 3000, 1500);
    }
    // The customer numbers pair with the texts by position after the "**All Customers**" entry, so
    // choosing Bolt makes chosenNumber return 9.
    void fillChoices() override
    {
        fillWithAll(cmbCustomer, QStringLiteral("**All Customers**"), {QStringLiteral("Acme"), QStringLiteral("Bolt")}, {7, 9});
        fillCheckList(lstLocations, {QStringLiteral("Main"), QStringLiteral("North"), QStringLiteral("South")});
    }
    // Records a line instead of printing: the chosen number, a space, then the checked location
    // texts joined by commas, as in "9 Main,South".
    void runReport() override
    {
        ran << QString::number(chosenNumber(cmbCustomer)) + QLatin1Char(' ') + checkedTexts(lstLocations).join(QLatin1Char(','));
    }
    QComboBox *cmbCustomer;
    QDateEdit *dtStartDate;
    QListWidget *lstLocations;
    // Gains one entry for each run that gets past the "Ok" checks.
    QStringList ran;
};

namespace {
// One row per document report window: the menu command that opens it, the class name used to find
// it, the object name of its record list, the permission it needs, the message shown when nothing
// is chosen, and the layout the run must record.
struct WindowCase {
    const char *command;
    const char *className;
    const char *list;
    const char *permission;
    const char *nothingChosen;
    const char *layout;
};

// Rows are also picked by position elsewhere: index 2 is the pick ticket window and index 3 the
// invoice window, so reordering this table changes what those tests open.
const WindowCase kWindows[] = {
    {"SalesOrder", "frmSalesOrderRpt", "cmbOrdersID", "Sales Order Report", "You must select an Order.", "crptSalesOrderReport"},
    {"SalesOrderBO", "frmSalesOrderBORpt", "cmbOrdersID", "Sales Order Report", "You must select an Order.",
        "crptSalesOrderBOReport"},
    {"PickTicket", "frmPickTicketRpt", "cmbOrders", "Pick Ticket Report", "You must select an Invoice.", "crptPickTicketReport"},
    {"Invoice", "frmInvoiceReport", "cmbInvoice", "Invoice Report", "You must select an Invoice.", "crptInvoiceReport"},
    {"PackingSlip", "frmPackingSlipRpt", "cmbShipment", "Packing Slip Report", "You must select an Invoice.",
        "crptPackingSlipReport"},
};

// Returns the item texts in list order; an empty box gives an empty list.
QStringList entries(QComboBox *box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}
} // namespace

class tst_documentwindows : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    // Filled by init in creation order, so index i of each list belongs to the i-th order made
    // there.
    QList<qint64> m_orders, m_shipments, m_invoices;

    // Runs the menu command and then looks the window up by class name, so a second call for the
    // same row shows whether the open window is handed back.
    ChildForm *open(const WindowCase &c)
    {
        m_db->mdi()->runCommand(QLatin1String(c.command));
        return m_db->mdi()->findWindow(QLatin1String(c.className));
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    // Builds a fresh database for every test, with three orders that each have one line, one
    // shipment and one invoice, so every document list starts with exactly three entries.
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        m_orders.clear();
        m_shipments.clear();
        m_invoices.clear();
        for (int i = 0; i < 3; ++i) {
            m_orders << sales::addOrder(100);
            sales::addLine(m_orders.last(), 1, 2, 0, 0, QStringLiteral("Chair"));
            m_shipments << sales::addShipment(m_orders.last());
            m_invoices << sales::addInvoice(m_orders.last(), m_shipments.last());
        }
        AppState::CompanySettings.SalesOrderPrintQty = 4;
        AppState::CompanySettings.PackingSlipPrintQty = 3;
    }
    void cleanup() { m_db.reset(); }

    // Adds one data row per table entry, named by the window class and carrying its index.
    void windows_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kWindows)); ++i)
            QTest::newRow(kWindows[i].className) << i;
    }

    void windows()
    {
        QFETCH(int, index);
        const WindowCase &c = kWindows[index];
        // A plain user without the report permission is logged in first; the permission is granted
        // only after the refusal has been checked.
        const int user = fx::loginAs(QStringLiteral("User"));
        // The menu command stays enabled without the permission; the refusal happens only when
        // "Ok" is pressed.
        QVERIFY(m_db->mdi()->commandAction(QLatin1String(c.command))->isEnabled());
        fx::ReportRecorder rec;
        fx::ScriptedMessages msgs;
        ChildForm *w = open(c);
        QVERIFY(w);
        auto *list = fx::find<QComboBox>(w, QLatin1String(c.list));
        // Newest first, nothing chosen, no typing.
        const QList<qint64> &numbers = QString::fromLatin1(c.list) == QLatin1String("cmbShipment")  ? m_shipments
                                       : QString::fromLatin1(c.list) == QLatin1String("cmbInvoice") ? m_invoices
                                                                                                    : m_orders;
        // Newest first: if the three ids were 5, 6 and 7, the list must read 7, 6, 5.
        QCOMPARE(
            entries(list), (QStringList{QString::number(numbers[2]), QString::number(numbers[1]), QString::number(numbers[0])}));
        QCOMPARE(list->currentIndex(), -1);
        QVERIFY(!list->isEditable());
        QCOMPARE(fx::find<QPushButton>(w, QStringLiteral("btnOK"))->text(), QStringLiteral("Ok"));
        QCOMPARE(fx::find<QPushButton>(w, QStringLiteral("btnCancel"))->text(), QStringLiteral("Cancel"));

        // Refused: the window stays open with its choice.
        list->setCurrentIndex(1);
        msgs.expect(
            Answer::OK, QStringLiteral("You do not have permission to run this report."), QStringLiteral("Invalid Permission"));
        fx::find<QPushButton>(w, QStringLiteral("btnOK"))->click();
        // The permission refusal uses the exclamation icon, while the empty-selection message
        // below uses none.
        QCOMPARE(msgs.seen().last().icon, Msg::Icon::Exclamation);
        QVERIFY(m_db->mdi()->findWindow(QLatin1String(c.className)));
        QCOMPARE(list->currentIndex(), 1);

        // Nothing chosen.
        fx::grant(user, QLatin1String(c.permission));
        // The permission is granted before the selection is cleared, so "Ok" now gets past the
        // permission check and stops at the selection check.
        list->setCurrentIndex(-1);
        msgs.expect(Answer::OK, QLatin1String(c.nothingChosen), QStringLiteral("Invalid Selection"));
        fx::find<QPushButton>(w, QStringLiteral("btnOK"))->click();
        QCOMPARE(msgs.seen().last().icon, Msg::Icon::None);
        QVERIFY(m_db->mdi()->findWindow(QLatin1String(c.className)));
        QVERIFY(rec.runs.isEmpty());

        // Typing chooses by the leading characters; "Ok" previews the chosen record and closes.
        QTest::keyClicks(list, QString::number(numbers[1]));
        QCOMPARE(list->currentText(), QString::number(numbers[1]));
        fx::find<QPushButton>(w, QStringLiteral("btnOK"))->click();
        // The window is deleted later through a posted event, so those events are flushed before
        // checking that it is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_db->mdi()->findWindow(QLatin1String(c.className)));
        QCOMPARE(rec.runs.size(), 1);
        QCOMPARE(rec.last().layout, QLatin1String(c.layout));
        QCOMPARE(rec.last().mode, ReportMode::Preview);
        // The first cell of the report data carries the chosen record's number.
        QCOMPARE(rec.last().doc->data().value(0, 0).toLongLong(), numbers[1]);
        // Only the refusal and the empty-selection message were shown; a successful run adds none.
        QCOMPARE(msgs.seen().size(), 2);
        // Any busy cursor set during the run must be restored by the time the window closes.
        QVERIFY(QApplication::overrideCursor() == nullptr);

        // "Cancel" closes and runs nothing.
        w = open(c);
        fx::find<QPushButton>(w, QStringLiteral("btnCancel"))->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_db->mdi()->findWindow(QLatin1String(c.className)));
        QCOMPARE(rec.runs.size(), 1);
    }

    // Opening the invoice window again returns the same window without refilling it, so an invoice
    // added in the meantime does not appear, and the chosen index stays at 2.
    void openWindowIsReusedUnchanged()
    {
        fx::loginAs(QStringLiteral("Admin"));
        ChildForm *w = open(kWindows[3]);
        auto *list = fx::find<QComboBox>(w, QStringLiteral("cmbInvoice"));
        list->setCurrentIndex(2);
        sales::addInvoice(m_orders[0], m_shipments[0]);
        QCOMPARE(open(kWindows[3]), w);
        QCOMPARE(list->count(), 3);
        QCOMPARE(list->currentIndex(), 2);
    }

    // Checks the base-class helpers on the test window: "**All Customers**" is chosen at index 0
    // on opening, and typing "bo" picks Bolt, so matching the leading characters ignores case.
    void windowHelpers()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        auto *w = new frmTestListingRpt;
        m_db->mdi()->addChild(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Test Listing"));
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("**All Customers**"));
        QCOMPARE(w->cmbCustomer->currentIndex(), 0);
        QCOMPARE(w->dtStartDate->date(), QDate(2026, 12, 13));
        QCOMPARE(w->dtStartDate->text(), QStringLiteral("12/13/2026"));
        QTest::keyClicks(w->cmbCustomer, QStringLiteral("bo"));
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Bolt"));
        // The items are checked in reverse order, but runReport lists them in list order, giving
        // "Main,South".
        w->lstLocations->item(2)->setCheckState(Qt::Checked);
        w->lstLocations->item(0)->setCheckState(Qt::Checked);
        w->btnOK->click();
        QCOMPARE(w->ran, QStringList{QStringLiteral("9 Main,South")});
        // Admin passes every check, so no message appears.
        QVERIFY(msgs.seen().isEmpty());
    }

    // The hidden cmbOrdersID holds the same entries as the visible cmbOrders; the run takes its
    // number from the hidden list.
    void pickTicketPassesTheHiddenListsNumber()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ReportRecorder rec;
        auto *w = qobject_cast<frmPickTicketRpt *>(open(kWindows[2]));
        QVERIFY(w);
        QVERIFY(w->cmbOrdersID->isHidden());
        QCOMPARE(entries(w->cmbOrdersID), entries(w->cmbOrders));
        // The companion list decides the number.
        w->cmbOrdersID->setItemText(0, QString::number(m_orders[0]));
        w->cmbOrders->setCurrentIndex(0);
        w->btnOK->click();
        QCOMPARE(rec.last().doc->data().value(0, 0).toLongLong(), m_orders[0]);
    }

    // The payment is recorded on m_invoices[2], the newest invoice, which index 0 selects below,
    // so its check line must appear on the single page.
    void invoiceThroughTheMenuIntoTheViewerAndOutAsPdf()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        db::exec(QStringLiteral("INSERT INTO Payments (Invoice, Customer, Method, CheckNum, Amount) "
                                "VALUES (?, 'Acme', 'Check', '1001', 1234.5)"),
            {m_invoices[2]});
        auto *w = qobject_cast<frmInvoiceReport *>(open(kWindows[3]));
        w->cmbInvoice->setCurrentIndex(0);
        w->btnOK->click();
        Viewer *v = Viewer::instance();
        QVERIFY(v);
        QVERIFY(!v->subWindow()->isHidden());
        const report::PageModel &m = v->document()->pages();
        QCOMPARE(m.pageCount(), 1);
        QVERIFY(m.pages[0].texts().contains(QStringLiteral("Page 1 of 1")));
        QVERIFY(m.pages[0].texts().contains(QStringLiteral("Check:1001 $1,234.50")));

        QTemporaryDir dir;
        // The save dialog is replaced by a handler that returns a path in the temporary folder,
        // and the old handler is put back afterwards.
        auto previous = FileDialogs::setSaveHandler([&](QWidget *, const QString &, const QString &, const QString &) {
            return dir.filePath(QStringLiteral("inv.pdf"));
        });
        // The export is started by finding the viewer action with this text.
        for (QAction *a : v->actions())
            if (a->text() == QLatin1String("Export PDF..."))
                a->trigger();
        FileDialogs::setSaveHandler(previous);
        QProcess p;
        // The external pdftotext tool writes the PDF's text to standard output; the test waits up
        // to sixty seconds for it to finish.
        p.start(QStringLiteral("pdftotext"), {dir.filePath(QStringLiteral("inv.pdf")), QStringLiteral("-")});
        QVERIFY(p.waitForFinished(60000));
        const QString text = QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY(text.contains(QStringLiteral("INVOICE")));
        QVERIFY(text.contains(QStringLiteral("Check:1001 $1,234.50")));
        QVERIFY(text.contains(QStringLiteral("Page 1 of 1")));
        QVERIFY(msgs.seen().isEmpty());
    }
};

// Creates the application object and runs every private slot of the test class.
QTEST_MAIN(tst_documentwindows)
#include "tst_documentwindows.moc"
