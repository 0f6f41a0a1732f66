// Print Purchase Order Receipt: one entry per stored receipt in number, day and receipt
// order, and "Ok" previewing the chosen receipt's document.
#include "Fakes.h"
#include "Fixture.h"

#include "db/Database.h"
#include "purchasing/frmPurchaseOrderReceiptPrint.h"
#include "shell/MDI.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>

using Msg::Answer;

// Each test opens the window through the shell's POReceiptReport command, on a database created in
// init and dropped in cleanup.
class tst_receiptreprint : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // Gives null when no window of that name is found or it is of another class, which the
    // callers' QVERIFY(w) or dereference then exposes.
    frmPurchaseOrderReceiptPrint *open()
    {
        m_db->mdi()->runCommand(QStringLiteral("POReceiptReport"));
        return qobject_cast<frmPurchaseOrderReceiptPrint *>(
            m_db->mdi()->findWindow(QStringLiteral("frmPurchaseOrderReceiptPrint")));
    }
    bool isOpen()
    {
        // Runs pending events first, so a close queued by a button click has taken effect before
        // the window is looked up.
        QApplication::processEvents();
        return m_db->mdi()->findWindow(QStringLiteral("frmPurchaseOrderReceiptPrint")) != nullptr;
    }
    // A receipt of the given lines.
    static void addReceipt(qint32 po, const QString &date, int number, int lines)
    {
        // Stores one row per line number from 1 to lines, each receiving 1 unit, all with the same
        // PO, date and number, so they form one receipt; lines of 0 stores nothing.
        for (int line = 1; line <= lines; ++line)
            db::exec(QStringLiteral("INSERT INTO PurchaseOrderReceiptHistory (PO, ReceiptDate, PODateCount, ItemNumber, Received) "
                                    "VALUES (?, ?, ?, ?, 1)"),
                {po, date, number, line});
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        fx::loginAs(QStringLiteral("Admin"));
    }
    void cleanup()
    {
        m_db.reset();
        QApplication::processEvents();
    }

    void listsEveryReceiptOnceInOrder()
    {
        addReceipt(40000, QStringLiteral("2026-12-01"), 1, 1);
        addReceipt(12, QStringLiteral("2026-12-13"), 2, 1);
        addReceipt(12, QStringLiteral("2026-12-13"), 1, 5);
        addReceipt(12, QStringLiteral("2026-11-02"), 1, 2);
        // A date with a time of day is listed by its day alone, as 12/14/2026.
        addReceipt(9, QStringLiteral("2026-12-14T09:30:00"), 1, 2);
        QVERIFY(m_db->mdi()->commandAction(QStringLiteral("POReceiptReport"))->isEnabled());
        frmPurchaseOrderReceiptPrint *w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Print Purchase Order Receipt"));
        QStringList entries;
        for (int i = 0; i < w->cmbOrder->count(); ++i)
            entries << w->cmbOrder->itemText(i);
        // Sorted by PO as a number (9, 12, 40000, not 40000 before 9 as text), then by day (11/2
        // before 12/13), then by receipt number; the five-line receipt appears once.
        QCOMPARE(entries, (QStringList{QStringLiteral("9  -  12/14/2026  -  1"), QStringLiteral("12  -  11/2/2026  -  1"),
                              QStringLiteral("12  -  12/13/2026  -  1"), QStringLiteral("12  -  12/13/2026  -  2"),
                              QStringLiteral("40000  -  12/1/2026  -  1")}));
        // Opening chooses no entry, which okWithoutChoice relies on.
        QCOMPARE(w->cmbOrder->currentIndex(), -1);

        // Stored later: listed only when the window opens again.
        addReceipt(5, QStringLiteral("2026-12-13"), 1, 1);
        // The count of 5 shows that the receipt stored after the first open is not in the list of
        // the window open() finds.
        QCOMPARE(open()->cmbOrder->count(), 5);
    }

    void okPreviewsTheChosenReceipt_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("call");
        // With the three receipts stored below, index 0 is PO 12's receipt 1, index 1 its receipt
        // 2 and index 2 PO 40000; the call shows the day in ISO form.
        QTest::newRow("second of the day") << 1 << "PrintPOReceipt(12, 2026-12-13, 2, Preview)";
        QTest::newRow("large number") << 2 << "PrintPOReceipt(40000, 2026-12-01, 1, Preview)";
    }
    void okPreviewsTheChosenReceipt()
    {
        QFETCH(int, index);
        QFETCH(QString, call);
        // Created before the click so that the report call and any message box are captured
        // instead of shown.
        fx::FakeNeighbours fakes;
        fx::ScriptedMessages msgs;
        addReceipt(12, QStringLiteral("2026-12-13"), 1, 1);
        addReceipt(12, QStringLiteral("2026-12-13"), 2, 3);
        addReceipt(40000, QStringLiteral("2026-12-01"), 1, 1);
        frmPurchaseOrderReceiptPrint *w = open();
        w->cmbOrder->setCurrentIndex(index);
        w->btnOK->click();
        QCOMPARE(fakes.reports.calls, QStringList{call});
        // A valid choice raises no message, and printing closes the window.
        QVERIFY(msgs.seen().isEmpty());
        QVERIFY(!isOpen());
    }

    void okWithoutChoice_data()
    {
        QTest::addColumn<bool>("withReceipts");
        QTest::newRow("no receipts") << false;
        QTest::newRow("nothing chosen") << true;
    }
    void okWithoutChoice()
    {
        QFETCH(bool, withReceipts);
        if (withReceipts)
            addReceipt(12, QStringLiteral("2026-12-13"), 1, 1);
        fx::FakeNeighbours fakes;
        fx::ScriptedMessages msgs;
        frmPurchaseOrderReceiptPrint *w = open();
        QCOMPARE(w->cmbOrder->count(), withReceipts ? 1 : 0);
        // Scripted before the click; the box is answered OK.
        msgs.expect(Answer::OK, QStringLiteral("You must select a Purchase Order Receipt."), QStringLiteral("Invalid Selection"));
        w->btnOK->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(msgs.seen().at(0).icon, Msg::Icon::None);
        QVERIFY(fakes.reports.calls.isEmpty());
        // After the warning the window stays open so a receipt can still be chosen.
        QVERIFY(isOpen());
    }

    void cancelCloses()
    {
        fx::FakeNeighbours fakes;
        frmPurchaseOrderReceiptPrint *w = open();
        w->btnCancel->click();
        QVERIFY(!isOpen());
        // Cancel closes the window without asking for any report.
        QVERIFY(fakes.reports.calls.isEmpty());
    }
};

QTEST_MAIN(tst_receiptreprint)
#include "tst_receiptreprint.moc"
