// Purchase order entry with its real neighbours: the container sales order a purchase order's
// save fills in sales order entry, saved there; a stored sales order's lines copied into a new
// purchase order by the sales order navigator's "Create PO"; and a new vendor handed back from
// Vendor Entry.
#include "Drafts.h"
#include "Fakes.h"
#include "Fixture.h"

#include "db/Database.h"
#include "inventory/core/StockLedger.h"
#include "orders/frmOrderEntry.h"
#include "orders/frmOrderNavigator.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MoneyEdit.h"
#include "platform/core/AppState.h"
#include "platform/core/Clock.h"
#include "purchasing/core/PurchaseOrderSave.h"
#include "purchasing/core/PurchaseOrders.h"
#include "purchasing/frmPurchaseOrderEntry.h"
#include "purchasing/frmVendorEntry.h"
#include "shell/MDI.h"
#include "shell/Startup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using Msg::Answer;
using PO = frmPurchaseOrderEntry;

namespace {
// Title of the landed cost confirmation that each purchase order save raises in these tests; every
// script answers it No.
const QString kLandedTitle = QStringLiteral("Update Landed Cost Confirmation");
// Title shared by both refusal messages below, which the purchase order's save shows when it
// cannot build the container sales order; containerOrderRefused answers them OK.
const QString kTitle = QStringLiteral("Create Sales Order");
const QString kNoType = QStringLiteral("The container sales order was not created: there is no sales type \"Container\".");
const QString kStored = QStringLiteral("The container sales order was not created: Sales Order Entry shows a stored order.");
} // namespace

// Each test function and each data row runs against a fresh TestDb and fakes built in init() and
// dropped in cleanup(), so nothing stored by one row is seen by the next.
class tst_purchasinglinks : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    std::unique_ptr<fx::FakeNeighbours> m_fakes;
    // Item name to Item ID, filled by addItem and cleared in init(); a name never added maps to 0,
    // and "Gone" keeps its ID here after its row is deleted.
    QHash<QString, qint32> m_item;

    // Inserts an Acme item with WarehousePrice equal to the FOB price, LandedCost 1 and Inactive
    // 0, and remembers its ID under its name.
    qint32 addItem(const QString &name, const QString &partNo, const QString &description, const QString &category, double fob,
        double factoryCost, double cubes, double weight)
    {
        // The ID comes from the insert query itself, so it is the row just added.
        const qint32 id = qint32(db::lastInsertId(db::exec(
            QStringLiteral("INSERT INTO Item (Name, Vendor, VendorPartNumber, Description, Category, FOBPrice, WarehousePrice, "
                           "FactoryCost, LandedCost, Cubes, Weight, Inactive) VALUES (?, 'Acme', ?, ?, ?, ?, ?, ?, 1, ?, ?, 0)"),
            {name, partNo, description, category, fob, fob, factoryCost, cubes, weight})));
        m_item.insert(name, id);
        return id;
    }
    // The item's ID as text, for splicing into expected row strings; an unknown name gives "0".
    QString id(const QString &item) const { return QString::number(m_item.value(item)); }

    // A stored purchase order of Acme at Main: lines "item:qty:price each", numbered 1, 2, 3 ...
    qint32 storePurchaseOrder(const QStringList &lines)
    {
        // Cubes and weight are fixed at 1.5 and 2 for every line, not taken from the item; the
        // container rows expect these, e.g. Chair qty 10 gives CubesExt 15 and WeightExt 20,
        // although the Chair item has cubes 1 and weight 3.
        std::vector<PurchaseOrderLine> rows;
        int n = 0;
        for (const QString &l : lines) {
            const QStringList f = l.split(QLatin1Char(':'));
            PurchaseOrderLine p;
            p.number = ++n;
            // Looked up while the item still exists, so a line for "Gone" keeps its ID even after
            // the item is deleted later.
            p.itemId = m_item.value(f[0]);
            p.itemName = f[0];
            p.quantity = f[1].toInt();
            p.priceEach = Money::fromText(f[2]);
            p.cubesEach = 1.5;
            p.weightEach = 2;
            rows.push_back(p);
        }
        return drafts::saveNewPurchaseOrder(QStringLiteral("Acme"), QStringLiteral("Main"), rows);
    }
    // Opens the window, or fails the cast and gives null if the MDI hands back some other class.
    PO *purchaseOrderEntry() { return qobject_cast<PO *>(m_db->mdi()->openWindow(QStringLiteral("frmPurchaseOrderEntry"))); }
    frmOrderEntry *orderEntry() const
    {
        // Finds without opening, so a null result means the window has closed, which the tests
        // read as a completed save.
        return qobject_cast<frmOrderEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmOrderEntry")));
    }
    frmOrderEntry *openOrderEntry()
    {
        return qobject_cast<frmOrderEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmOrderEntry")));
    }
    static void choose(QComboBox *box, const QString &text)
    {
        // The text must already be in the list; QVERIFY2 here only leaves this helper, so a
        // failure still ends the test but not at the caller's line.
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
        // setCurrentIndex alone does not emit activated, which Qt sends only for user choices, so
        // it is emitted here to run the window's handlers as a real pick would.
        emit box->activated(i);
    }
    static void enterLine(frmOrderEntry *w, const QString &item, const QString &qty)
    {
        // Item and quantity must both be set before Insert, which adds the line from them.
        w->setItemText(item);
        w->txtQty->setText(qty);
        w->btnInsert->click();
    }
    // A new Regular order of Acme from Main, saved by the window: lines "item:qty".
    qint32 saveSalesOrder(const QStringList &lines)
    {
        frmOrderEntry *w = openOrderEntry();
        w->setCustomerText(QStringLiteral("Acme"));
        choose(w->cmbLocationOE, QStringLiteral("Main"));
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        for (const QString &l : lines)
            enterLine(w, l.section(QLatin1Char(':'), 0, 0), l.section(QLatin1Char(':'), 1));
        // Any message box the save raises goes to this script, which expects none.
        fx::ScriptedMessages msgs;
        w->btnSave->click();
        // A window still open means the save did not finish, and 0 is returned so no stale ID is
        // used.
        if (orderEntry())
            return 0;
        // The newest ID is taken as this order's; the copy test relies on IDs rising (39999 set,
        // 40000 expected).
        return db::scalar(QStringLiteral("SELECT MAX(ID) FROM Orders")).toInt();
    }
    static QStringList gridColumn(Grid *grid, int col)
    {
        QStringList out;
        // Row 0 is the header, so rows start at 1 and each data row gives one string.
        for (int r = 1; r < grid->rows(); ++r)
            out << grid->textMatrix(r, col);
        return out;
    }
    // Every stored line of the order, all sixteen columns the container order fills, as numbers
    // and texts read back (15.0 is "15").
    static QStringList orderLines(qint32 order)
    {
        // Column order here fixes the order of the fields in each expected string; order 0 matches
        // no rows and gives an empty list.
        QSqlQuery q = db::exec(QStringLiteral("SELECT ItemNumber, ItemName, VendorPartNumber, ItemDescription, Quantity, Shipped, "
                                              "PriceEach, PriceExt, CubesEach, CubesExt, WeightEach, WeightExt, Item, CostEach, "
                                              "CostExt, Category FROM OrderItems WHERE OrderID = ? ORDER BY ItemNumber"),
            {order});
        QStringList out;
        while (q.next()) {
            QStringList cells;
            // Each value is turned to text, so 15.0 reads "15" and 12.5 reads "12.5".
            for (int c = 0; c < 16; ++c)
                cells << q.value(c).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    qint64 figure(const QString &item, qint64 StockFigures::*which) const
    {
        // The member pointer picks which figure to read, e.g. &StockFigures::SpokenFor or
        // &StockFigures::OnOrder, always at location Main.
        return StockLedger::figures(m_item.value(item), QStringLiteral("Main")).*which;
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        // The database exists before the shared state is reset and before the fakes are made.
        m_db = std::make_unique<fx::TestDb>();
        m_db->mdi()->show();
        fx::resetState();
        m_fakes = std::make_unique<fx::FakeNeighbours>();
        // The real windows answer for both entry windows; the reports stay recorded.
        registerNeighbours();
        // Main is the only location; both entry windows choose it by name.
        db::exec(QStringLiteral("INSERT INTO Location (Name, Address1, City, State, Zip) VALUES ('Main', '1 Main St', "
                                "'Springfield', 'IL', '62701')"));
        db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Acme')"));
        db::exec(QStringLiteral("INSERT INTO Term (Name) VALUES ('Net 30')"));
        // The term is inserted first since the customer names it.
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive, RetainItemPrice, Terms) VALUES ('Acme', 0, 0, 'Net 30')"));
        // Sofas is the category chosen in the container order before its save.
        db::exec(QStringLiteral("INSERT INTO ProductCategoryForContainer (ProductCategory) VALUES ('Sofas')"));
        m_item.clear();
        // Chair and Desk have FOB 55 and 20, which become the container order's selling prices,
        // and factory costs 2.5 and 100, which become a new purchase order's prices.
        addItem(
            QStringLiteral("Chair"), QStringLiteral("C-1"), QStringLiteral("Oak chair"), QStringLiteral("Chairs"), 55, 2.5, 1, 3);
        addItem(
            QStringLiteral("Gone"), QStringLiteral("G-1"), QStringLiteral("Deleted later"), QStringLiteral("Misc"), 9, 1, 1, 1);
        addItem(
            QStringLiteral("Desk"), QStringLiteral("D-1"), QStringLiteral("Pine desk"), QStringLiteral("Desks"), 20, 100, 2, 10);
        addItem(
            QStringLiteral("Lamp"), QStringLiteral("L-1"), QStringLiteral("Brass lamp"), QStringLiteral("Lamps"), 8, 4, 0.5, 1);
        // Logs in a clerk with no extra rights passed.
        fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("clerk"));
    }
    void cleanup()
    {
        // Windows close while the database and fakes still exist; the fakes go before the
        // database.
        m_db->closeWindows();
        m_fakes.reset();
        m_db.reset();
    }

    // ---------------------------------------------------------------- container sales order

    void containerOrderSavedInSalesOrderEntry_data()
    {
        // "" leaves sales order entry closed, "new" fills an unsaved order, "copy" opens a stored
        // order as a copy.
        QTest::addColumn<QString>("before"); // what sales order entry shows before the purchase order's save
        QTest::addColumn<QStringList>("purchaseLines");
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("subTotal");
        QTest::addColumn<QString>("totalCost");
        // Price each is the item's FOB (55) and cost each the purchase price (40): 10 × 55 = 550
        // and 10 × 40 = 400; %1 takes the Chair ID later.
        const QString chair = QStringLiteral("1|Chair|C-1|Oak chair|10|0|55|550|1.5|15|2|20|%1|40|400|Chairs");
        // %1 is the line number, filled here by desk.arg(2) or arg(3), which leaves %2 as the
        // lowest marker for the item ID filled later; sums are 5 × 20 = 100 and 5 × 12.50 = 62.5,
        // so subtotal 550 + 100 = 650 and cost 400 + 62.5 = 462.5.
        const QString desk = QStringLiteral("%1|Desk|D-1|Pine desk|5|0|20|100|1.5|7.5|2|10|%2|12.5|62.5|Desks");
        QTest::newRow("not open") << "" << QStringList{"Chair:10:40", "Desk:5:12.50"} << QStringList{chair, desk.arg(2)} << "650"
                                  << "462.5";
        // The new order keeps its customer and memo; its own lines are replaced.
        QTest::newRow("a new order shown") << "new" << QStringList{"Chair:10:40", "Desk:5:12.50"}
                                           << QStringList{chair, desk.arg(2)} << "650"
                                           << "462.5";
        // The copy of a stored order is a new order too.
        QTest::newRow("a stored order's copy shown")
            << "copy" << QStringList{"Chair:10:40", "Desk:5:12.50"} << QStringList{chair, desk.arg(2)} << "650"
            << "462.5";
        // A line whose item was deleted gives no sales order line; the others keep their numbers.
        QTest::newRow("an item deleted since")
            << "" << QStringList{"Chair:10:40", "Gone:3:1", "Desk:5:12.50"} << QStringList{chair, desk.arg(3)} << "650"
            << "462.5";
    }
    void containerOrderSavedInSalesOrderEntry()
    {
        QFETCH(QString, before);
        QFETCH(QStringList, purchaseLines);
        QFETCH(QStringList, stored);
        QFETCH(QString, subTotal);
        QFETCH(QString, totalCost);
        // Stays 0 unless a stored order is copied, so the later check that the new order differs
        // holds trivially otherwise.
        qint32 earlier = 0;
        if (before == QLatin1String("copy"))
            earlier = saveSalesOrder({QStringLiteral("Lamp:2")});
        const qint32 po = storePurchaseOrder(purchaseLines);
        // Deleted after the purchase order is stored, so its line exists there but has no item to
        // copy.
        db::exec(QStringLiteral("DELETE FROM Item WHERE Name = 'Gone'"));
        // Read after the copy row's order is saved, so it already includes those lamps; the final
        // check then shows the replaced Lamp line added nothing.
        const qint64 lampSpoken = figure(QStringLiteral("Lamp"), &StockFigures::SpokenFor);
        if (before == QLatin1String("new")) {
            frmOrderEntry *o = openOrderEntry();
            o->setCustomerText(QStringLiteral("Acme"));
            choose(o->cmbSalesType, QStringLiteral("Regular"));
            enterLine(o, QStringLiteral("Lamp"), QStringLiteral("3"));
            o->txtMemo->setText(QStringLiteral("Keep me"));
        } else if (before == QLatin1String("copy")) {
            frmOrderEntry *o = openOrderEntry();
            // The static flag is set before OpenOrder so the order loads as an unsaved copy, which
            // the empty ID label confirms.
            frmOrderEntry::CopyingOrder = true;
            o->OpenOrder(earlier);
            QVERIFY(o->lblID->text().isEmpty());
        }

        PO *p = purchaseOrderEntry();
        p->OpenPurchaseOrder(po);
        // Checking this makes the purchase order's save also build the container sales order in
        // sales order entry.
        p->chkSalesOrder->setChecked(true);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::No, {}, kLandedTitle);
        p->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        // Exactly one message: the landed cost question, and nothing about the sales order.
        QCOMPARE(msgs.seen().size(), 1);

        frmOrderEntry *w = orderEntry();
        QVERIFY(w);
        QCOMPARE(w->cmbSalesType->currentText(), QStringLiteral("Container"));
        QVERIFY(!w->cmbSalesType->isEnabled());
        QCOMPARE(w->txtAddedFromPO->text(), QStringLiteral("Yes"));
        QCOMPARE(w->lblSubTotal->valueText(), subTotal);
        // Only the new order kept a customer; for the other rows it is entered here.
        if (before == QLatin1String("new"))
            QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Acme"));
        else
            w->setCustomerText(QStringLiteral("Acme"));
        // Choosing the customer keeps the container type.
        QCOMPARE(w->cmbSalesType->currentText(), QStringLiteral("Container"));
        choose(w->cmbLocationOE, QStringLiteral("Main"));
        choose(w->cmbProductCategory, QStringLiteral("Sofas"));
        // The pick ticket question is answered No, yet one sales order print is still expected
        // below.
        msgs.expect(Answer::No, QStringLiteral("Do you want to print a Pick Ticket for this Container Sale?"),
            QStringLiteral("Pick Ticket Print"));
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        // Two messages in all: the landed cost question from before and this one.
        QCOMPARE(msgs.seen().size(), 2);
        QVERIFY(!orderEntry());

        const qint32 order = db::scalar(QStringLiteral("SELECT MAX(ID) FROM Orders")).toInt();
        QVERIFY(order != earlier);
        // Chair rows get the Chair ID in %1; Desk rows have only %2 left, which takes the Desk ID.
        for (QString &s : stored)
            s = s.arg(s.contains(QLatin1String("|Chair|")) ? id(QStringLiteral("Chair")) : id(QStringLiteral("Desk")));
        QCOMPARE(orderLines(order), stored);
        QCOMPARE(db::scalar(QStringLiteral("SELECT Customer || '|' || Status || '|' || SalesType || '|' || ProductCategory || '|' "
                                           "|| Location || '|' || SubTotal || '|' || TotalCost || '|' || COALESCE(Memo, '') "
                                           "FROM Orders WHERE ID = ?"),
                     {order})
                     .toString(),
            QStringLiteral("Acme|Open|Container|Sofas|Main|%1|%2|%3")
                .arg(subTotal, totalCost, before == QLatin1String("new") ? QStringLiteral("Keep me") : QString()));
        // The container's goods are spoken for at the ship-from location; the replaced line is not.
        QCOMPARE(figure(QStringLiteral("Chair"), &StockFigures::SpokenFor), 10);
        QCOMPARE(figure(QStringLiteral("Desk"), &StockFigures::SpokenFor), 5);
        QCOMPARE(figure(QStringLiteral("Lamp"), &StockFigures::SpokenFor), lampSpoken);
        // The filter matches the order ID followed by a comma, so another order's print with a
        // longer number is not counted.
        QCOMPARE(m_fakes->reports.calls.filter(QStringLiteral("PrintSalesOrder(%1,").arg(order)).size(), 1);
        // The two documents are not linked: the purchase order stands as saved.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrderItems WHERE PO = ?"), {po}).toInt(),
            int(purchaseLines.size()));
    }

    // Sales order entry as the purchase order's save finds it; a refused container order
    // leaves it as it was and the purchase order saved.
    void containerOrderRefused_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("containerType");
        QTest::addColumn<QString>("message");
        QTest::newRow("a stored order shown") << "stored" << true << kStored;
        QTest::newRow("no sales type Container, not open") << "" << false << kNoType;
        QTest::newRow("no sales type Container, a new order shown") << "new" << false << kNoType;
    }
    void containerOrderRefused()
    {
        QFETCH(QString, before);
        QFETCH(bool, containerType);
        QFETCH(QString, message);
        // Removing the Container type gives the kNoType refusal.
        if (!containerType)
            db::exec(QStringLiteral("DELETE FROM SalesType WHERE Name = 'Container'"));
        const qint32 po = storePurchaseOrder({QStringLiteral("Chair:10:40")});
        frmOrderEntry *o = nullptr;
        // Stays 0 unless a stored order is shown, so storedBefore is empty and the ID label is
        // expected blank.
        qint32 shown = 0;
        if (before == QLatin1String("stored")) {
            shown = saveSalesOrder({QStringLiteral("Lamp:2"), QStringLiteral("Desk:1")});
            QVERIFY(shown);
            o = openOrderEntry();
            o->OpenOrder(shown);
        } else if (before == QLatin1String("new")) {
            o = openOrderEntry();
            o->setCustomerText(QStringLiteral("Acme"));
            choose(o->cmbSalesType, QStringLiteral("Regular"));
            enterLine(o, QStringLiteral("Lamp"), QStringLiteral("2"));
            enterLine(o, QStringLiteral("Desk"), QStringLiteral("1"));
        }
        const QStringList storedBefore = orderLines(shown);

        PO *p = purchaseOrderEntry();
        p->OpenPurchaseOrder(po);
        p->chkSalesOrder->setChecked(true);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::No, {}, kLandedTitle);
        // The refusal comes after the landed cost question and is acknowledged with OK.
        msgs.expect(Answer::OK, message, kTitle);
        p->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(msgs.seen().size(), 2);
        // The purchase order is saved with its one line despite the refusal.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrderItems WHERE PO = ?"), {po}).toInt(), 1);

        // With nothing open before, the refusal must not open sales order entry.
        if (!o) {
            QVERIFY(!orderEntry());
            return;
        }
        QCOMPARE(orderEntry(), o);
        QCOMPARE(o->lblID->text(), shown ? QString::number(shown) : QString());
        // Column 1 holds item names; the shown order keeps its own lines.
        QCOMPARE(gridColumn(o->vsfgItems, 1), (QStringList{QStringLiteral("Lamp"), QStringLiteral("Desk")}));
        QCOMPARE(o->cmbSalesType->currentText(), QStringLiteral("Regular"));
        QVERIFY(o->txtAddedFromPO->text().isEmpty());
        // Lamp 2 × 8 + Desk 1 × 20 = 36, the subtotal of the shown order alone.
        QCOMPARE(o->lblSubTotal->valueText(), QStringLiteral("36"));
        if (shown) {
            // Saving the stored order afterwards writes its own lines back, not the container's.
            msgs.answerAll(Answer::No);
            o->btnSave->click();
            QVERIFY(!orderEntry());
            QCOMPARE(orderLines(shown), storedBefore);
            // Only the stored order exists, so no container order was saved along the way.
            QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Orders")).toInt(), 1);
        }
    }

    // ---------------------------------------------------------------- purchase order from a sales order

    void copyStoredSalesOrderIntoNewPurchaseOrder()
    {
        // Order numbers wider than 16 bits.
        fx::setLastAutonumber(QStringLiteral("Orders"), 39999);
        const qint32 order = saveSalesOrder(
            {QStringLiteral("Chair:3"), QStringLiteral("Desk:2"), QStringLiteral("Chair:1"), QStringLiteral("Gone:4")});
        QCOMPARE(order, 40000);
        const QStringList orderBefore = orderLines(order);
        // All four lines are stored, since "Gone" still existed when the order was saved.
        QCOMPARE(orderBefore.size(), 4);
        // The item master now, not as the order was taken; a deleted item's line is skipped.
        db::exec(QStringLiteral("UPDATE Item SET Name = 'Oak Chair', FactoryCost = 3.25 WHERE Name = 'Chair'"));
        db::exec(QStringLiteral("DELETE FROM Item WHERE Name = 'Gone'"));
        const qint64 chairSpoken = figure(QStringLiteral("Chair"), &StockFigures::SpokenFor);

        // The sales order navigator's "Create PO" on the order's row.
        auto *nav = qobject_cast<frmOrderNavigator *>(m_db->mdi()->openWindow(QStringLiteral("frmOrderNavigator")));
        QVERIFY(nav);
        // Find fills the grid; findRowByKey gives the data row of the order, above the header row
        // 0.
        nav->btnFind->click();
        const int row = nav->vsfgOrders->findRowByKey(order);
        QVERIFY(row > 0);
        nav->vsfgOrders->setRow(row);
        nav->btnCreatePO->click();
        PO *p = qobject_cast<PO *>(m_db->mdi()->findWindow(QStringLiteral("frmPurchaseOrderEntry")));
        QVERIFY(p);
        QCOMPARE(gridColumn(p->vsfgItems, PO::ColNumber), (QStringList{"1", "2", "3"}));
        QCOMPARE(gridColumn(p->vsfgItems, PO::ColItem), (QStringList{"Oak Chair", "Desk", "Oak Chair"}));
        QCOMPARE(gridColumn(p->vsfgItems, PO::ColQty), (QStringList{"3", "2", "1"}));
        QCOMPARE(gridColumn(p->vsfgItems, PO::ColReceived), (QStringList{"0", "0", "0"}));
        // Price each is the current FactoryCost: Chair 3.25 and Desk 100, so 3 × 3.25 + 2 × 100 +
        // 1 × 3.25 = 213.
        QCOMPARE(gridColumn(p->vsfgItems, PO::ColPriceEach), (QStringList{"3.25", "100", "3.25"}));
        QCOMPARE(p->lblSubTotal->valueText(), QStringLiteral("213"));
        // The grid stays disabled until a vendor is chosen.
        QVERIFY(!p->vsfgItems->isEnabled());

        choose(p->cmbVendor, QStringLiteral("Acme"));
        QVERIFY(p->vsfgItems->isEnabled());
        // Only the index is set, with no activated signal, unlike the vendor pick.
        p->cmbLocation->setCurrentIndex(p->cmbLocation->findText(QStringLiteral("Main")));
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::No, {}, kLandedTitle);
        p->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        // The newest purchase order is taken to be the one just saved.
        const qint32 po = db::scalar(QStringLiteral("SELECT MAX(PO) FROM PurchaseOrder")).toInt();
        QCOMPARE(
            db::column(QStringLiteral("SELECT ItemNumber || ':' || ItemName || ':' || Item || ':' || Quantity || ':' || "
                                      "Received || ':' || PriceEach FROM PurchaseOrderItems WHERE PO = ? ORDER BY ItemNumber"),
                {po}),
            (QStringList{QStringLiteral("1:Oak Chair:%1:3:0:3.25").arg(id(QStringLiteral("Chair"))),
                QStringLiteral("2:Desk:%1:2:0:100").arg(id(QStringLiteral("Desk"))),
                QStringLiteral("3:Oak Chair:%1:1:0:3.25").arg(id(QStringLiteral("Chair")))}));
        // Chair is on order 3 + 1 = 4 across its two lines.
        QCOMPARE(figure(QStringLiteral("Chair"), &StockFigures::OnOrder), 4);
        QCOMPARE(figure(QStringLiteral("Desk"), &StockFigures::OnOrder), 2);
        // The sales order is not touched.
        QCOMPARE(orderLines(order), orderBefore);
        // Spoken-for stock is unchanged, so making the purchase order did not touch the sales
        // order's allocation.
        QCOMPARE(figure(QStringLiteral("Chair"), &StockFigures::SpokenFor), chairSpoken);
        QCOMPARE(db::scalar(QStringLiteral("SELECT Status FROM Orders WHERE ID = ?"), {order}).toString(), QStringLiteral("Open"));
    }

    // ---------------------------------------------------------------- a new vendor handed back

    void newVendorHandedBack_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("vendorShown");
        // The row name is the test label; vendorShown is what the purchase order's vendor box
        // should show after the hand-back.
        QTest::newRow("new purchase order") << ""
                                            << "Zed";
        QTest::newRow("purchase order entry closed meanwhile") << "closed"
                                                               << "Zed";
        // Its vendor stays: choosing one would clear the location its next save reverses at.
        QTest::newRow("a stored purchase order opened meanwhile") << "stored"
                                                                  << "Acme";
    }
    void newVendorHandedBack()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, vendorShown);
        // Zed's item exists before the vendor row does, so the item list after the hand-back can
        // show it.
        db::exec(QStringLiteral("INSERT INTO Item (Name, Vendor, FactoryCost, Inactive) VALUES ('Zed Table', 'Zed', 70, 0)"));
        const qint32 po = storePurchaseOrder({QStringLiteral("Chair:2:40")});
        PO *p = purchaseOrderEntry();
        // Choosing the "(Add New Vendor)" entry opens Vendor Entry and raises the static flag
        // checked next.
        choose(p->cmbVendor, QStringLiteral("(Add New Vendor)"));
        QVERIFY(frmVendorEntry::VendorEntryFromPurchaseOrder);
        auto *v = qobject_cast<frmVendorEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmVendorEntry")));
        QVERIFY(v);
        if (meanwhile == QLatin1String("closed")) {
            p->btnExit->click();
            // Posted deferred deletes run now, so the closed window is truly gone before it is
            // looked up.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmPurchaseOrderEntry")));
        } else if (meanwhile == QLatin1String("stored")) {
            p->OpenPurchaseOrder(po);
        }
        fx::ScriptedMessages msgs;
        // Typed key by key into the editable combo's line edit, as a user would.
        QTest::keyClicks(v->cmbName->lineEdit(), QStringLiteral("Zed"));
        v->txtCity->setText(QStringLiteral("Trenton"));
        v->btnSave->click();
        // Flushes the deletion of Vendor Entry after its save closes it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // On failure, the texts of any messages seen are shown joined by '|'.
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QVERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmVendorEntry")));
        // The flag is cleared by the save, so a later Vendor Entry is not tied to a purchase
        // order.
        QVERIFY(!frmVendorEntry::VendorEntryFromPurchaseOrder);
        QCOMPARE(db::scalar(QStringLiteral("SELECT City FROM Vendor WHERE Name = 'Zed'")).toString(), QStringLiteral("Trenton"));

        // Looked up again, because in the "closed" row the old pointer refers to a deleted window
        // and the hand-back must have opened a new one.
        p = qobject_cast<PO *>(m_db->mdi()->findWindow(QStringLiteral("frmPurchaseOrderEntry")));
        QVERIFY(p);
        QVERIFY(p->cmbVendor->findText(QStringLiteral("Zed")) >= 0);
        QCOMPARE(p->cmbVendor->currentText(), vendorShown);
        if (vendorShown == QLatin1String("Zed")) {
            // With Zed chosen, the item list holds only Zed's items, so Acme's Chair is absent.
            QVERIFY(p->cmbItem->isEnabled());
            QVERIFY(p->cmbItem->findText(QStringLiteral("Zed Table")) >= 0);
            QVERIFY(p->cmbItem->findText(QStringLiteral("Chair")) < 0);
        } else {
            // The stored order stays shown with its number, location and line.
            QCOMPARE(p->txtPONumber->text(), QString::number(po));
            QCOMPARE(p->cmbLocation->currentText(), QStringLiteral("Main"));
            QCOMPARE(gridColumn(p->vsfgItems, PO::ColItem), QStringList{QStringLiteral("Chair")});
        }
    }
};

// Builds the application object and runs every private slot, with init() and cleanup() around each
// test function and data row.
QTEST_MAIN(tst_purchasinglinks)
#include "tst_purchasinglinks.moc"
