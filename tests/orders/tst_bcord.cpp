// Load BC Order: the scanned order batches and handing one to order entry, which is enabled
// again however the window closes.
#include "Fakes.h"
#include "Fixture.h"

#include "db/Database.h"
#include "orders/frmBCOrd.h"
#include "orders/frmOrderEntry.h"
#include "shell/MDI.h"
#include "shell/Startup.h"

#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>

using Msg::Answer;

// Each test starts on a new database holding five scanned rows, and drives frmBCOrd either through
// fx::FakeNeighbours or through the real order entry window.
class tst_bcord : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    static void scan(const QString &number, const QString &date, const QString &type, const QString &item, int qty)
    {
        // One call writes one scanned row; rows that share a number, date and sale type show as
        // one batch in the picker.
        db::exec(
            QStringLiteral("INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, Qty) VALUES (?, ?, ?, ?, ?)"),
            {number, date, type, item, qty});
    }
    // As order entry's "Load BC Order" opens it.
    frmBCOrd *open()
    {
        // The provider gives a factory for the named window, and calling it yields the dialog.
        // When there is none, the test gets nullptr.
        IBCOrderDialog *dialog = MDI::neighbourProvider<IBCOrderDialog>(QStringLiteral("frmBCOrd"))();
        if (!dialog)
            return nullptr;
        dialog->Open();
        return qobject_cast<frmBCOrd *>(dialog->neighbourWindow());
    }
    // The picker counts as open while the MDI still finds a frmBCOrd window.
    bool isOpen() const { return m_db->mdi()->findWindow(QStringLiteral("frmBCOrd")) != nullptr; }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        fx::loginAs(QStringLiteral("Admin"));
        scan(QStringLiteral("BB7"), QStringLiteral("12/01/2026"), QStringLiteral("Regular"), QStringLiteral("Lamp"), 1);
        // The two AA1 Regular rows of 2026-12-02 form one batch. The Container row of that date
        // and the 2026-12-01 row are batches of their own, so five rows give four entries.
        scan(QStringLiteral("AA1"), QStringLiteral("2026-12-02"), QStringLiteral("Regular"), QStringLiteral("Chair"), 2);
        scan(QStringLiteral("AA1"), QStringLiteral("2026-12-02"), QStringLiteral("Regular"), QStringLiteral("Desk"), 1);
        scan(QStringLiteral("AA1"), QStringLiteral("2026-12-02"), QStringLiteral("Container"), QStringLiteral("Desk"), 5);
        scan(QStringLiteral("AA1"), QStringLiteral("2026-12-01"), QStringLiteral("Regular"), QStringLiteral("Desk"), 3);
    }
    void cleanup() { m_db.reset(); }

    void listsEachBatchOnce()
    {
        fx::FakeNeighbours fakes;
        frmBCOrd *w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Load BC Order"));
        QStringList entries;
        for (int i = 0; i < w->cmbOrder->count(); ++i)
            entries << w->cmbOrder->itemText(i);
        // Entries read "number  -  date  -  sale type", with each date as stored. They sort by
        // number, then by date text, then by sale type.
        QCOMPARE(entries, (QStringList{"AA1  -  2026-12-01  -  Regular", "AA1  -  2026-12-02  -  Container",
                              "AA1  -  2026-12-02  -  Regular", "BB7  -  12/01/2026  -  Regular"}));
        // Nothing is preselected, so OK without a choice is refused.
        QCOMPARE(w->cmbOrder->currentIndex(), -1);
        // Opening the picker disables order entry, and that is the only call it makes.
        QCOMPARE(fakes.orderEntry.calls, QStringList{QStringLiteral("setFormEnabled(false)")});
        QVERIFY(!fakes.orderEntry.formEnabled);
    }

    void okHandsTheBatchOver()
    {
        fx::FakeNeighbours fakes;
        frmBCOrd *w = open();
        {
            fx::ScriptedMessages msgs;
            msgs.expect(Answer::OK, QStringLiteral("You must select an Order."), QStringLiteral("Invalid Selection"));
            w->btnOK->click();
            // The refusal is shown with no icon.
            QCOMPARE(msgs.seen().first().icon, Msg::Icon::None);
        }
        QVERIFY(isOpen());
        QVERIFY(!fakes.orderEntry.formEnabled);
        // Index 3 is BB7, the last entry in the sorted list.
        w->cmbOrder->setCurrentIndex(3);
        w->btnOK->click();
        // Order entry is enabled again before the batch is named to it and loaded.
        QCOMPARE(fakes.orderEntry.calls,
            (QStringList{QStringLiteral("setFormEnabled(false)"), QStringLiteral("setFormEnabled(true)"),
                QStringLiteral("SetBCOrderLoaded(BB7, 12/01/2026, Regular)"), QStringLiteral("LoadBCOrd()")}));
        QVERIFY(fakes.orderEntry.formEnabled);
        // QTRY_VERIFY polls, because the window may close only after the click returns.
        QTRY_VERIFY(!isOpen());
        // The scanned rows stay until order entry saves the order.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemBC")).toInt(), 5);
    }

    // Order entry closed while the window was open: OK still closes it, and nothing is handed over.
    void okWithOrderEntryGoneJustCloses()
    {
        fx::FakeNeighbours fakes;
        frmBCOrd *w = open();
        // Closing the fake order entry leaves the picker open with nobody to hand the batch to.
        fakes.orderEntry.close();
        w->cmbOrder->setCurrentIndex(0);
        w->btnOK->click();
        QTRY_VERIFY(!isOpen());
        // Only the disabling logged on opening appears; setFormEnabled(true) never reaches the
        // closed order entry.
        QCOMPARE(fakes.orderEntry.calls, QStringList{QStringLiteral("setFormEnabled(false)")});
    }

    // Opened by the button of Sales Order Entry, which fills the top-left corner, the picker
    // lies wholly inside the main window's client area: Ok, Cancel and its close box in reach.
    void opensInsideTheMainWindow()
    {
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES ('Acme', 0)"));
        // The real neighbours are registered instead of fakes, so order entry's own button opens
        // the picker.
        registerNeighbours();
        m_db->mdi()->show();
        // Waits until the shell is on screen, so the geometries compared below are real.
        QVERIFY(QTest::qWaitForWindowExposed(m_db->mdi()));
        auto *entry = qobject_cast<frmOrderEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmOrderEntry")));
        QVERIFY(entry);
        entry->cmbCustomer->setCurrentIndex(entry->cmbCustomer->findText(QStringLiteral("Acme")));
        entry->btnLoadBCOrder->click();
        // Lets the picker finish opening before it is looked up.
        QCoreApplication::processEvents();
        auto *w = qobject_cast<frmBCOrd *>(m_db->mdi()->findWindow(QStringLiteral("frmBCOrd")));
        QVERIFY(w);
        // Both rectangles are in the MDI area's viewport coordinates. On failure, the message
        // gives the frame's edges and the client size.
        const QRect client = m_db->mdi()->area()->viewport()->rect();
        const QRect frame = w->subWindow()->geometry();
        QVERIFY2(client.contains(frame), qPrintable(QStringLiteral("x %1 to %2, y %3 to %4 in %5 x %6")
                                                        .arg(frame.left())
                                                        .arg(frame.right())
                                                        .arg(frame.top())
                                                        .arg(frame.bottom())
                                                        .arg(client.width())
                                                        .arg(client.height())));
        w->btnCancel->click();
        QTRY_VERIFY(!isOpen());
        // Cancel re-enables the real order entry window.
        QVERIFY(entry->isEnabled());
    }

    void everyClosingEnablesOrderEntry_data()
    {
        QTest::addColumn<bool>("closeBox");
        QTest::newRow("cancel") << false;
        QTest::newRow("close box") << true;
    }
    void everyClosingEnablesOrderEntry()
    {
        QFETCH(bool, closeBox);
        fx::FakeNeighbours fakes;
        frmBCOrd *w = open();
        // A batch is chosen but not accepted, and either way of closing must still enable order
        // entry.
        w->cmbOrder->setCurrentIndex(0);
        if (closeBox)
            w->subWindow()->close();
        else
            w->btnCancel->click();
        QTRY_VERIFY(!isOpen());
        QCOMPARE(fakes.orderEntry.calls,
            (QStringList{QStringLiteral("setFormEnabled(false)"), QStringLiteral("setFormEnabled(true)")}));
    }
};

QTEST_MAIN(tst_bcord)
#include "tst_bcord.moc"
