// Sales Order Entry while other workstations save the same order: a save refuses what another
// save changed since the window opened the order (and stores nothing), saves over a mere status
// or payment change, and never writes the shipped quantities it read back over the stored ones.
#include "Fakes.h"
#include "Fixture.h"

#include "customers/core/Customers.h"
#include "db/Database.h"
#include "inventory/core/StockLedger.h"
#include "orders/core/OrderSave.h"
#include "orders/core/SalesOrders.h"
#include "orders/frmOrderEntry.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/core/AppState.h"
#include "platform/core/Clock.h"
#include "shell/MDI.h"
#include "shell/core/DbMaintenance.h"
#include "shipping/core/Receivables.h"
#include "shipping/core/ShipmentSave.h"
#include "shipping/core/Shipments.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

using Msg::Answer;

namespace {

// The exact text expected from the window when it refuses a save; every refusal in these tests
// passes it to ScriptedMessages::expect, so it must match the window's wording word for word.
const QString kChanged = QStringLiteral(
    "This order was changed at another workstation after you opened it. Open it again to see the changes; nothing was saved.");
// Title paired with kChanged in each refused-save expectation.
const QString kChangedTitle = QStringLiteral("Order Changed");

// Another workstation ships the order: quantities by line, as its Shipment Entry saves them.
qint32 shipElsewhere(qint32 order, const QList<int> &quantities)
{
    // The stored header supplies customer and location, so the shipment draft agrees with the
    // order as saved rather than with test constants.
    const auto h = Shipments::order(order);
    ShipmentSave::Draft d;
    d.orderId = order;
    d.customer = h->customer;
    d.shipDate = Clock::today();
    d.location = h->location;
    // Quantities map to the order's lines by position; lines past the end of the list ship 0. For
    // example, {0, 5} on a Chair/Desk order ships nothing of Chair and 5 Desks, and {3} ships 3
    // Chairs and 0 Desks.
    const std::vector<Shipments::Line> lines = Shipments::orderLines(order);
    for (size_t i = 0; i < lines.size(); ++i) {
        const Shipments::Line &l = lines[i];
        const qint64 qty = i < size_t(quantities.size()) ? quantities.at(int(i)) : 0;
        d.lines.push_back({l.lineNumber, l.item, l.itemName, qty, 0, l.costEach, l.ordered, l.priceEach});
    }
    // The returned shipment ID lets whatRefusesTheSave find the invoice for its payment row.
    return ShipmentSave::save(d).shipmentId;
}

} // namespace

// Each test slot gets a fresh database, MDI area, login and fakes from init, and cleanup releases
// them in reverse order.
class tst_orderconcurrency : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    std::unique_ptr<fx::FakeNeighbours> m_fakes;
    // Item name to the Item ID inserted in init; storeOrder and spoken look items up by name, and
    // a name not inserted yields 0.
    QHash<QString, qint32> m_items;

    // A window of Sales Order Entry, as each workstation has its own.
    frmOrderEntry *openWindow(qint32 order)
    {
        // Every workstation is simulated by its own window in the one MDI area; the pointer is not
        // deleted here, and cleanup closes it through closeWindows.
        auto *w = new frmOrderEntry;
        w->setObjectName(QStringLiteral("frmOrderEntry"));
        m_db->mdi()->addChild(w);
        // The window holds the order as stored at this moment, so anything saved elsewhere
        // afterwards is what its own save is judged against.
        w->OpenOrder(order);
        return w;
    }
    // An order for Acme at Main stored by the order save: lines "item:qty".
    qint32 storeOrder(const QStringList &lines)
    {
        // Each line is priced 10 and costed 2 per unit, and with no freight the total equals the
        // subtotal.
        OrderSave::Draft d;
        d.customer = QStringLiteral("Acme");
        d.location = QStringLiteral("Main");
        d.orderDate = QDate(2026, 12, 1);
        d.salesType = QStringLiteral("Regular");
        d.freight = Money();
        for (const QString &l : lines) {
            OrderLine line;
            // Lines are numbered from 1 in list order, so stored() returns them in the order given
            // here.
            line.number = qint32(d.lines.size()) + 1;
            line.item = l.section(QLatin1Char(':'), 0, 0);
            line.itemId = m_items.value(line.item);
            // Everything after the first colon is the quantity: "Chair:10" gives item Chair and
            // quantity 10.
            line.quantity = l.section(QLatin1Char(':'), 1).toDouble();
            line.priceEach = Money::fromDouble(10);
            line.costEach = Money::fromDouble(2);
            line.computeExtensions();
            d.subTotal += line.priceExt;
            d.lines.push_back(line);
        }
        d.total = d.subTotal;
        return OrderSave::save(d).orderId;
    }
    // The user picks grid row r and types a new quantity over it.
    static void retype(frmOrderEntry *w, int row, const QString &qty)
    {
        // Row 0 is selected first so that selecting row r is always a move from another row.
        w->vsfgItems->setRow(0);
        w->vsfgItems->setRow(row);
        w->txtQty->setText(qty);
        w->btnInsert->click();
    }
    static QStringList stored(qint32 order)
    {
        // One string per line, "name:quantity:shipped" in line order; for example "Chair:10:4" is
        // 10 ordered with 4 shipped.
        return db::column(QStringLiteral("SELECT ItemName || ':' || Quantity || ':' || Shipped FROM OrderItems WHERE OrderID = ? "
                                         "ORDER BY ItemNumber"),
            {order});
    }
    // Stock committed at Main for the item. In saveAfterAShipmentElsewhere, 10 ordered with 4
    // shipped leaves 6.
    qint64 spoken(const QString &item) { return StockLedger::figures(m_items.value(item), QStringLiteral("Main")).SpokenFor; }
    static QString memo(qint32 order) { return db::scalar(QStringLiteral("SELECT Memo FROM Orders WHERE ID = ?"), {order}).toString(); }
    // A refused save leaves its window open, so this checks that the window is still among the MDI
    // sub-windows.
    bool isOpen(frmOrderEntry *w) const
    {
        for (QMdiSubWindow *sub : m_db->mdi()->area()->subWindowList())
            if (sub->widget() == w)
                return true;
        return false;
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        // The login happens after the state reset so that it is not wiped, and the fakes are built
        // only once a user is logged in.
        m_db = std::make_unique<fx::TestDb>();
        m_db->mdi()->show();
        fx::resetState();
        fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("clerk"));
        m_fakes = std::make_unique<fx::FakeNeighbours>();
        m_items.clear();
        // Main and Acme are the names that storeOrder and the scanned order refer to.
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Main')"));
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive, RetainItemPrice) VALUES ('Acme', 0, 0)"));
        // Both items cost 2 and sell for 10, matching the prices storeOrder writes.
        for (const char *name : {"Chair", "Desk"})
            m_items.insert(QString::fromLatin1(name),
                qint32(db::lastInsertId(db::exec(QStringLiteral("INSERT INTO Item (Name, WarehousePrice, LandedCost, Inactive) "
                                                                "VALUES (?, 10, 2, 0)"),
                    {QString::fromLatin1(name)}))));
    }
    void cleanup()
    {
        // Teardown reverses init: windows first, then fakes, then the database they used.
        m_db->closeWindows();
        m_fakes.reset();
        m_db.reset();
    }

    // A shipment saved while the order was open: its save refuses and keeps what was typed;
    // opened again, the order saves without undoing the shipment.
    void saveAfterAShipmentElsewhere()
    {
        // Ten Chairs are ordered, the window opens, another workstation ships 4, and only then
        // does the user type a memo.
        const qint32 order = storeOrder({QStringLiteral("Chair:10")});
        frmOrderEntry *w = openWindow(order);
        shipElsewhere(order, {4});
        w->txtMemo->setText(QStringLiteral("Call first"));
        {
            // The block ends this ScriptedMessages before the second half makes its own, so the
            // refusal expectation is checked on its own.
            fx::ScriptedMessages msgs;
            msgs.expect(Answer::OK, kChanged, kChangedTitle);
            w->btnSave->click();
            QVERIFY(!msgs.pendingExpectations());
        }
        QVERIFY(isOpen(w));
        QCOMPARE(w->txtMemo->text(), QStringLiteral("Call first"));
        // Nothing from the refused save is stored: shipped stays 4, the memo stays empty, and 10 −
        // 4 = 6 remain committed.
        QCOMPARE(stored(order), QStringList{QStringLiteral("Chair:10:4")});
        QCOMPARE(memo(order), QString());
        QCOMPARE(spoken(QStringLiteral("Chair")), 6);

        // Reopening reloads the order, so grid column 5 of row 1 now shows the 4 shipped.
        w->OpenOrder(order);
        QCOMPARE(w->vsfgItems->textMatrix(1, 5), QStringLiteral("4"));
        w->txtMemo->setText(QStringLiteral("Call first"));
        fx::ScriptedMessages msgs;
        // This save raises no message and stores the memo, and it keeps shipped at 4 instead of
        // writing back a value the window read earlier.
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(stored(order), QStringList{QStringLiteral("Chair:10:4")});
        QCOMPARE(memo(order), QStringLiteral("Call first"));
        QCOMPARE(spoken(QStringLiteral("Chair")), 6);
        // With 4 of 10 shipped, the saved status is Partially Shipped.
        QCOMPARE(SalesOrders::find(order)->status, QStringLiteral("Partially Shipped"));
    }

    // Two windows on one order: the later save is refused, the earlier one's change stays and
    // the stock is committed for it alone.
    void twoWindowsOnOneOrder()
    {
        const qint32 order = storeOrder({QStringLiteral("Chair:10"), QStringLiteral("Desk:5")});
        frmOrderEntry *a = openWindow(order);
        // Both windows load the order before either of them saves.
        frmOrderEntry *b = openWindow(order);
        retype(a, 1, QStringLiteral("14"));
        retype(b, 2, QStringLiteral("7"));
        fx::ScriptedMessages msgs;
        // The first save goes through; that change alone is what makes b's later save refused.
        a->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        msgs.expect(Answer::OK, kChanged, kChangedTitle);
        b->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(isOpen(b));
        // The refused window keeps what was typed: 7 still shows in row 2, column 4.
        QCOMPARE(b->vsfgItems->textMatrix(2, 4), QStringLiteral("7"));
        QCOMPARE(stored(order), (QStringList{QStringLiteral("Chair:14:0"), QStringLiteral("Desk:5:0")}));
        // Chair is committed at 14 from a's save, and Desk stays at 5 because b's 7 was never
        // stored.
        QCOMPARE(spoken(QStringLiteral("Chair")), 14);
        QCOMPARE(spoken(QStringLiteral("Desk")), 5);
    }

    // Which saves of other workstations refuse the open window's save: those that change what
    // it shows and writes (lines, shipped quantities, header), not a payment.
    void whatRefusesTheSave_data()
    {
        // elsewhere selects the action taken by another workstation; refused says whether the
        // window's save must then be refused.
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("refused");
        QTest::newRow("another shipment") << QStringLiteral("ship") << true;
        QTest::newRow("the other window's save") << QStringLiteral("save") << true;
        QTest::newRow("customer renamed") << QStringLiteral("rename") << true;
        QTest::newRow("item names copied onto the lines") << QStringLiteral("names") << true;
        QTest::newRow("line costs updated") << QStringLiteral("costs") << true;
        QTest::newRow("voided by maintenance") << QStringLiteral("void") << true;
        QTest::newRow("a payment") << QStringLiteral("payment") << false;
        // These rows rewrite values without changing them, or change only status or payment, so
        // the save must go through.
        QTest::newRow("statuses recomputed") << QStringLiteral("status") << false;
        QTest::newRow("item names already right") << QStringLiteral("same names") << false;
    }
    void whatRefusesTheSave()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, refused);
        // Desk shipped and invoiced before the window opens; Chair still open.
        const qint32 order = storeOrder({QStringLiteral("Chair:10"), QStringLiteral("Desk:5")});
        // All 5 Desks ship before the window opens; the payment row finds its invoice by this
        // shipment.
        const qint32 shipment = shipElsewhere(order, {0, 5});
        frmOrderEntry *w = openWindow(order);

        if (elsewhere == QLatin1String("ship")) {
            // This ships 3 Chairs, and the Desk line gets 0.
            shipElsewhere(order, {3});
        } else if (elsewhere == QLatin1String("save")) {
            frmOrderEntry *other = openWindow(order);
            other->txtMemo->setText(QStringLiteral("Other"));
            other->btnSave->click();
        } else if (elsewhere == QLatin1String("rename")) {
            Customers::rename(QStringLiteral("Acme"), QStringLiteral("Acme Co"));
        } else if (elsewhere == QLatin1String("names")) {
            db::exec(QStringLiteral("UPDATE Item SET Name = 'Armchair' WHERE Name = 'Chair'"));
            DbMaintenance::fixItemNames();
        } else if (elsewhere == QLatin1String("same names")) {
            DbMaintenance::fixItemNames();
        } else if (elsewhere == QLatin1String("costs")) {
            db::exec(QStringLiteral("UPDATE Item SET LandedCost = 3"));
            DbMaintenance::updateOrderItemCosts(QDate(2026, 11, 1), QDate(2026, 12, 31));
        } else if (elsewhere == QLatin1String("void")) {
            // Maintenance is given this order's ID; the row expects the resulting change to refuse
            // the save.
            DbMaintenance::updateOrderStatus({order});
        } else if (elsewhere == QLatin1String("payment")) {
            const qint32 invoice = db::scalar(QStringLiteral("SELECT ID FROM Invoice WHERE Shipment = ?"), {shipment}).toInt();
            Receivables::receivePayment({invoice, QStringLiteral("Acme"), Clock::today(), Money::fromDouble(20), Money(),
                QStringLiteral("Check"), QString(), QStringLiteral("other")});
        } else if (elsewhere == QLatin1String("status")) {
            // Status is first set to Open so that the recompute over all orders writes it back.
            db::exec(QStringLiteral("UPDATE Orders SET Status = 'Open' WHERE ID = ?"), {order});
            DbMaintenance::updateOrderStatus({});
        }

        // Taken after the other workstation's action, so a refused save must leave the lines
        // exactly as that action left them.
        const QStringList before = stored(order);
        w->txtMemo->setText(QStringLiteral("Mine"));
        fx::ScriptedMessages msgs;
        if (refused)
            msgs.expect(Answer::OK, kChanged, kChangedTitle);
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(msgs.seen().size(), refused ? 1 : 0);
        // The memo is stored exactly when the save is not refused.
        QCOMPARE(memo(order) == QLatin1String("Mine"), !refused);
        if (refused)
            QCOMPARE(stored(order), before);
        // Whatever happened, the lines keep what the shipments shipped.
        QCOMPARE(db::scalar(QStringLiteral("SELECT Shipped FROM OrderItems WHERE OrderID = ? AND ItemNumber = 2"), {order}).toInt(),
            5);
    }

    // A scanned order loaded by two windows is saved once.
    void scannedOrderLoadedTwice()
    {
        // A single scanned order, BC-1, for 3 Chairs.
        db::exec(QStringLiteral("INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, Qty) "
                                "VALUES ('BC-1', '12/1/2026', 'Regular', 'Chair', 3)"));
        QList<frmOrderEntry *> windows;
        // Each window loads the same scanned order for Acme at Main, without any order being
        // stored yet.
        for (int i = 0; i < 2; ++i) {
            auto *w = new frmOrderEntry;
            w->setObjectName(QStringLiteral("frmOrderEntry"));
            m_db->mdi()->addChild(w);
            w->setCustomerText(QStringLiteral("Acme"));
            w->cmbLocationOE->setCurrentIndex(w->cmbLocationOE->findText(QStringLiteral("Main")));
            w->SetBCOrderLoaded(QStringLiteral("BC-1"), QStringLiteral("12/1/2026"), QStringLiteral("Regular"));
            w->LoadBCOrd();
            windows << w;
        }
        fx::ScriptedMessages msgs;
        // The first save stores the order; the second is refused with its own text and title.
        windows[0]->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        msgs.expect(Answer::OK,
            QStringLiteral("This scanned order was saved at another workstation after you loaded it; nothing was saved."),
            QStringLiteral("Scanned Order Saved"));
        windows[1]->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        // Only one order row exists, and 3 Chairs are committed, not 6.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Orders")).toInt(), 1);
        QCOMPARE(spoken(QStringLiteral("Chair")), 3);
    }
};

// QTEST_MAIN supplies main, which runs every private slot. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_orderconcurrency)
#include "tst_orderconcurrency.moc"
