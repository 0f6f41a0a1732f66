/*
 * Test base class for purchase order entry. setUp builds a fresh test database and shows the MDI
 * shell. It installs the fake neighbours and then registers the real ones, inserts two locations,
 * their states, two vendors and six items (one inactive, one whose name and vendor contain a
 * quote), and logs in as Admin. Helpers drive the window the way a user would: open it through the
 * menu command, pick from lists, leave fields and press buttons. store() writes an order straight
 * through the draft saver. The query helpers then read back stock figures, movement rows and row
 * counts. setUp must run before any helper, and tearDown drops the fakes before the database.
 */
#pragma once

// Shared by the purchase order entry tests: a database with two locations, two vendors and a few
// items, and the steps a user takes in the window.
#include "Drafts.h"
#include "Fakes.h"
#include "Fixture.h"
#include "ReportRecorder.h"

#include "db/Database.h"
#include "platform/Grid.h"
#include "platform/MoneyEdit.h"
#include "platform/Ui.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/report/PageModel.h"
#include "orders/frmOrderEntry.h"
#include "purchasing/core/ContainerOrder.h"
#include "purchasing/core/PurchaseOrderSave.h"
#include "purchasing/core/PurchaseOrders.h"
#include "purchasing/frmPurchaseOrderEntry.h"
#include "purchasing/frmPurchaseOrderNavigator.h"
#include "purchasing/frmVendorEntry.h"
#include "shell/MDI.h"
#include "shell/Startup.h"
#include "shell/core/MainMod.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>

using Msg::Answer;
using W = frmPurchaseOrderEntry;

// These are the exact texts the window's message boxes show, matched by scripted answers and
// checks.
const QString kLandedTitle = QStringLiteral("Update Landed Cost Confirmation");
const QString kDeleteTitle = QStringLiteral("Delete Confirmation");
const QString kExists = QStringLiteral("This item already exists.  Please select the item to update its quantities.");
const QString kNotEnough = QStringLiteral("You must enter Item, Quantity, and Price before saving.");
const QString kExcess = QStringLiteral(
    "Qty received is greater than qty ordered.  Would you like to adjust the qty ordered to match the qty received?");
const QString kLocationQuestion = QStringLiteral("Changing the location will effect all items on order and received for the "
                                                 "previous location.  Are you sure you want to change the location?");

// One order line for store(). The price is text read by Money::fromText, and an item name missing
// from m_item gives id 0.
struct Line {
    QString item;
    int qty = 0;
    int received = 0;
    QString price = QStringLiteral("1");
};

class PurchaseOrderFixture : public QObject {
protected:
    std::unique_ptr<fx::TestDb> m_db;
    std::unique_ptr<fx::FakeNeighbours> m_fakes;
    // Maps each item name to the id addItem received; inserting the same name again replaces the
    // id.
    QHash<QString, qint32> m_item;

    qint32 addItem(const QString &name, const QString &vendor, const QVariant &cost, const QVariant &cubes = 1,
        const QVariant &weight = 2, int inactive = 0)
    {
        // The vendor part number is the name's first letter plus "-1" (Chair gives "C-1"), and
        // every item gets landed cost 7.
        const qint32 id = qint32(db::lastInsertId(
            db::exec(QStringLiteral("INSERT INTO Item (Name, Vendor, FactoryCost, Cubes, Weight, VendorPartNumber, Inactive, "
                                    "LandedCost) VALUES (?, ?, ?, ?, ?, ?, ?, 7)"),
                {name, vendor, cost, cubes, weight, name.left(1) + QStringLiteral("-1"), inactive})));
        m_item.insert(name, id);
        return id;
    }

    // Menu command Purchase Orders > "Purchase Order Entry/Receipt".
    W *open()
    {
        m_db->mdi()->runCommand(QStringLiteral("PurchaseOrderEntry"));
        return qobject_cast<W *>(m_db->mdi()->findWindow(QStringLiteral("frmPurchaseOrderEntry")));
    }
    bool isOpen() const
    {
        // A hidden subwindow counts as closed; only a visible one holding the entry window counts
        // as open.
        for (QMdiSubWindow *sub : m_db->mdi()->area()->subWindowList())
            if (qobject_cast<W *>(sub->widget()) && !sub->isHidden())
                return true;
        return false;
    }
    static void choose(QComboBox *box, const QString &text, bool activate = true)
    {
        const int i = box->findText(text);
        // On a missing text, QVERIFY2 records the failure and returns from choose() only, so the
        // caller goes on.
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
        if (activate)
            emit box->activated(i);
    }
    static void leave(QWidget *w)
    {
        // The focus-out is sent synchronously with the Tab reason, so it runs the field's leave
        // check without moving focus.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(w, &out);
    }
    // The user picks the item, leaves the list, types quantity and price and presses Insert.
    static void insertLine(W *w, const QString &item, const QString &qty, const QString &price = {})
    {
        choose(w->cmbItem, item);
        leave(w->cmbItem);
        w->txtQty->setText(qty);
        leave(w->txtQty);
        // An empty price skips the field and leaves the price the window filled in.
        if (!price.isEmpty()) {
            w->txtPriceEach->setText(price);
            leave(w->txtPriceEach);
        }
        w->btnInsert->click();
    }
    W *newOrder(const QString &vendor = QStringLiteral("Acme"), const QString &location = QStringLiteral("Main"))
    {
        W *w = open();
        choose(w->cmbVendor, vendor);
        // The location only changes the index, with no activated signal; an empty location keeps
        // the window's default.
        if (!location.isEmpty())
            choose(w->cmbLocation, location, false);
        return w;
    }
    static bool typeReceived(W *w, int row, const QString &text)
    {
        QAbstractItemModel *m = w->vsfgItems->model();
        // Grid rows start at 1 below the header, while model rows start at 0, so grid row 1 is
        // model row 0. The return is setData's result.
        return m->setData(m->index(row - 1, W::ColReceived), text, Qt::EditRole);
    }
    static QString cell(W *w, int row, int col) { return w->vsfgItems->textMatrix(row, col); }
    static QStringList column(W *w, int col)
    {
        QStringList out;
        // Starting at 1 skips the header row.
        for (int r = 1; r < w->vsfgItems->rows(); ++r)
            out << cell(w, r, col);
        return out;
    }

    // A stored purchase order, as an earlier save of this window leaves it.
    qint32 store(const QList<Line> &lines, const QString &location = QStringLiteral("Main"),
        const QString &vendor = QStringLiteral("Acme"))
    {
        std::vector<PurchaseOrderLine> rows;
        int n = 0;
        for (const Line &l : lines) {
            PurchaseOrderLine p;
            // Lines are numbered 1..n in list order, with fixed cubes 1 and weight 2 whatever the
            // item holds.
            p.number = ++n;
            p.itemId = m_item.value(l.item);
            p.itemName = l.item;
            p.quantity = l.qty;
            p.received = l.received;
            p.priceEach = Money::fromText(l.price);
            p.cubesEach = 1;
            p.weightEach = 2;
            rows.push_back(p);
        }
        const qint32 po = drafts::saveNewPurchaseOrder(vendor, location, rows);
        // Received over earlier receipts: only the stock figures matter here.
        db::exec(QStringLiteral("DELETE FROM PurchaseOrderReceiptHistory WHERE PO = ?"), {po});
        return po;
    }
    W *openStored(qint32 po)
    {
        W *w = open();
        w->OpenPurchaseOrder(po);
        return w;
    }
    // Save and Close, with the landed-cost question answered.
    static void save(W *w, fx::ScriptedMessages &msgs, Answer landed = Answer::No)
    {
        // The answer is queued before the click because the question is asked while the click
        // runs.
        msgs.expect(landed, {}, kLandedTitle);
        w->btnSave->click();
    }
    static QVariant value(const QString &sql, const QVariantList &binds = {}) { return db::scalar(sql, binds); }
    QVariant figure(const QString &column, const QString &item, const QString &location = QStringLiteral("Main"))
    {
        // The column name is spliced into the SQL, so it must be a real ItemLocation column; item
        // and location are bound.
        return value(QStringLiteral("SELECT %1 FROM ItemLocation WHERE Item = ? AND Location = ?").arg(column),
            {m_item.value(item), location});
    }
    // Every movement row of the item, "AdjQty/AdjOrder at Location: Notes".
    QStringList moves(const QString &item)
    {
        QStringList out;
        QSqlQuery q = db::exec(
            QStringLiteral("SELECT AdjQty, AdjOrder, Location, Notes FROM Adjustments WHERE Item = ? ORDER BY ID"),
            {QString::number(m_item.value(item))});
        while (q.next())
            out << QStringLiteral("%1/%2 at %3: %4")
                       .arg(q.value(0).isNull() ? QStringLiteral("-") : q.value(0).toString(),
                           q.value(1).isNull() ? QStringLiteral("-") : q.value(1).toString(), q.value(2).toString(),
                           q.value(3).toString());
        return out;
    }
    static int count(const QString &table) { return value(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt(); }

    void setUp()
    {
        m_db = std::make_unique<fx::TestDb>();
        // Shown, so that leaving a box runs its check as it does for a user.
        m_db->mdi()->show();
        m_fakes = std::make_unique<fx::FakeNeighbours>();
        // The real window, not the fake, answers for purchase order entry here.
        registerNeighbours();
        db::exec(QStringLiteral("INSERT INTO Location (Name, Address1, Address2, City, State, Zip) VALUES "
                                "('Main', '1 Main St', 'Suite 5', 'Springfield', 'IL', '62701'), "
                                "('Annex', '9 Annex Rd', '', 'Shelbyville', 'IN', '46176')"));
        db::exec(QStringLiteral("INSERT INTO State (State) VALUES ('IL'), ('IN')"));
        // The doubled quote is SQL escaping, which stores O'Brien & Sons, the vendor the last
        // addItem uses.
        db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Acme'), ('O''Brien & Sons')"));
        m_item.clear();
        addItem(QStringLiteral("Chair"), QStringLiteral("Acme"), 2.5);
        addItem(QStringLiteral("Desk"), QStringLiteral("Acme"), 100);
        addItem(QStringLiteral("Lamp"), QStringLiteral("Acme"), 50.5);
        addItem(QStringLiteral("Stool"), QStringLiteral("Acme"), 4);
        addItem(QStringLiteral("Old"), QStringLiteral("Acme"), 1, 1, 2, 1);
        addItem(QStringLiteral("Sofa's Arm"), QStringLiteral("O'Brien & Sons"), 9);
        fx::loginAs(QStringLiteral("Admin"));
    }
    void tearDown()
    {
        // The fakes are dropped before the database they sit beside.
        m_fakes.reset();
        m_db.reset();
    }
};
