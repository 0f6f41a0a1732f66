// Purchase Order Entry/Receipt as a user works it: lines, received quantities, the commands,
// opening and copying, and what the save stores, posts and prints.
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
#include "purchasing/core/PurchaseOrders.h"
#include "purchasing/frmPurchaseOrderEntry.h"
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

namespace {
const QString kLandedTitle = QStringLiteral("Update Landed Cost Confirmation");
const QString kDeleteTitle = QStringLiteral("Delete Confirmation");
const QString kExists = QStringLiteral("This item already exists.  Please select the item to update its quantities.");
const QString kNotEnough = QStringLiteral("You must enter Item, Quantity, and Price before saving.");
const QString kExcess = QStringLiteral(
    "Qty received is greater than qty ordered.  Would you like to adjust the qty ordered to match the qty received?");
const QString kLocationQuestion = QStringLiteral("Changing the location will effect all items on order and received for the "
                                                 "previous location.  Are you sure you want to change the location?");

struct Line {
    QString item;
    int qty = 0;
    int received = 0;
    QString price = QStringLiteral("1");
};
} // namespace

// The purchase order navigator as purchase order entry's closing reaches it.
class NavigatorStandIn : public ChildForm {
    Q_OBJECT
public:
    Q_INVOKABLE void UpdateGrids() { ++updates; }
    int updates = 0;
};

class tst_purchaseorderentry : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    std::unique_ptr<fx::FakeNeighbours> m_fakes;
    QHash<QString, qint32> m_item;

    qint32 addItem(const QString &name, const QString &vendor, const QVariant &cost, const QVariant &cubes = 1,
        const QVariant &weight = 2, int inactive = 0)
    {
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
        for (QMdiSubWindow *sub : m_db->mdi()->area()->subWindowList())
            if (qobject_cast<W *>(sub->widget()) && !sub->isHidden())
                return true;
        return false;
    }
    static void choose(QComboBox *box, const QString &text, bool activate = true)
    {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
        if (activate)
            emit box->activated(i);
    }
    static void leave(QWidget *w)
    {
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
        if (!location.isEmpty())
            choose(w->cmbLocation, location, false);
        return w;
    }
    static bool typeReceived(W *w, int row, const QString &text)
    {
        QAbstractItemModel *m = w->vsfgItems->model();
        return m->setData(m->index(row - 1, W::ColReceived), text, Qt::EditRole);
    }
    static QString cell(W *w, int row, int col) { return w->vsfgItems->textMatrix(row, col); }
    static QStringList column(W *w, int col)
    {
        QStringList out;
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
        PurchaseOrderLines model;
        model.load(rows, false);
        PurchaseOrders::SaveRequest r;
        r.header.vendor = vendor;
        r.header.location = location;
        r.header.poDate = r.header.shipDate = Clock::today();
        r.lines = &model;
        const qint32 po = PurchaseOrders::save(r).po;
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
        msgs.expect(landed, {}, kLandedTitle);
        w->btnSave->click();
    }
    static QVariant value(const QString &sql, const QVariantList &binds = {}) { return db::scalar(sql, binds); }
    QVariant figure(const QString &column, const QString &item, const QString &location = QStringLiteral("Main"))
    {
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

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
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
    void cleanup()
    {
        m_fakes.reset();
        m_db.reset();
    }

    // ---------------------------------------------------------------- the window

    void opensNewAtTopLeft_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("addItem");
        QTest::addColumn<bool>("addVendor");
        QTest::newRow("none") << QStringList() << false << false;
        QTest::newRow("both") << QStringList{QStringLiteral("Item Entry"), QStringLiteral("Vendor Entry")} << true << true;
        QTest::newRow("vendor only") << QStringList{QStringLiteral("Vendor Entry")} << false << true;
    }
    void opensNewAtTopLeft()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, addItem);
        QFETCH(bool, addVendor);
        fx::loginAs(QStringLiteral("Clerk"), permissions, QStringLiteral("clerk"));
        QAction *command = m_db->mdi()->commandAction(QStringLiteral("PurchaseOrderEntry"));
        QVERIFY(command && command->isEnabled());
        W *w = open();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Purchase Order Entry/Receipt"));
        QCOMPARE(w->subWindow()->pos(), QPoint(0, 0));
        QVERIFY(!w->cmbItem->isEnabled());
        QCOMPARE(w->dtPODate->date(), QDate(2026, 12, 13));
        QCOMPARE(w->dtShipDate->date(), QDate(2026, 12, 13));
        QCOMPARE(w->txtTotalCubes->text(), QStringLiteral("0"));
        QCOMPARE(w->lblTotal->valueText(), QStringLiteral("0"));
        QCOMPARE(w->lblStatus->text(), QString());
        QCOMPARE(w->vsfgItems->rows(), 1);
        QCOMPARE(w->vsfgItems->cols(), 12);
        const QStringList headers{"#", "Item", "Part No.", "Qty", "Received", "Price Each", "Price Ext.", "Cubes Each",
            "Cubes Ext.", "Weight Each", "Weight Ext.", "ID"};
        for (int c = 0; c < 12; ++c)
            QCOMPARE(cell(w, 0, c), headers.at(c));
        QVERIFY(w->vsfgItems->isColHidden(W::ColID));
        QCOMPARE(w->btnAddItem->isEnabled(), addItem);
        QCOMPARE(w->cmbVendor->findText(QStringLiteral("(Add New Vendor)")) == 0, addVendor);
        QCOMPARE(w->cmbVendor->count(), addVendor ? 3 : 2);

        // Choosing the vendor opens the item list with the vendor's active items.
        choose(w->cmbVendor, QStringLiteral("Acme"));
        QVERIFY(w->cmbItem->isEnabled());
        QStringList items;
        for (int i = 0; i < w->cmbItem->count(); ++i)
            items << w->cmbItem->itemText(i);
        QStringList expected{"Chair", "Desk", "Lamp", "Stool"};
        if (addItem)
            expected.prepend(QStringLiteral("(Add New Item)"));
        QCOMPARE(items, expected);
        // The menu command re-uses the open window.
        QCOMPARE(open(), w);
    }

    void vendorChoiceClearsHeaderKeepsLines()
    {
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        QCOMPARE(w->txtAddress1->text(), QStringLiteral("1 Main St"));
        QCOMPARE(w->cmbState->currentText(), QStringLiteral("IL"));
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("3"));
        w->txtETA->setText(QStringLiteral("May"));
        w->txtMemo->setText(QStringLiteral("memo"));
        w->dtPODate->setDate(QDate(2026, 1, 2));
        choose(w->cmbVendor, QStringLiteral("O'Brien & Sons"));
        QCOMPARE(w->txtETA->text(), QString());
        QCOMPARE(w->txtMemo->text(), QString());
        QCOMPARE(w->txtAddress1->text(), QString());
        QCOMPARE(w->dtPODate->date(), QDate(2026, 12, 13));
        QCOMPARE(w->cmbLocation->currentText(), QStringLiteral("Main"));
        QCOMPARE(column(w, W::ColItem), QStringList{QStringLiteral("Chair")});
        QCOMPARE(w->cmbItem->itemText(1), QStringLiteral("Sofa's Arm"));

        // A location without a second address line empties that box.
        choose(w->cmbLocation, QStringLiteral("Annex"), false);
        QCOMPARE(w->txtAddress2->text(), QString());
        QCOMPARE(w->txtCity->text(), QStringLiteral("Shelbyville"));
    }

    // ---------------------------------------------------------------- lines

    void linesNumberedAndRemoved()
    {
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        for (const char *item : {"Chair", "Desk", "Lamp", "Stool"})
            insertLine(w, QLatin1String(item), QStringLiteral("2"));
        QCOMPARE(column(w, W::ColNumber), (QStringList{"1", "2", "3", "4"}));
        QCOMPARE(cell(w, 1, W::ColPriceEach), QStringLiteral("2.5"));
        QCOMPARE(cell(w, 1, W::ColPartNo), QStringLiteral("C-1"));
        QCOMPARE(cell(w, 1, W::ColID), QString::number(m_item.value(QStringLiteral("Chair"))));

        const QString question = QStringLiteral("Are you sure you want to delete line item 2?");
        w->vsfgItems->setRow(2);
        QCOMPARE(w->lblItem->text(), QStringLiteral("2"));
        QCOMPARE(w->cmbItem->currentText(), QStringLiteral("Desk"));
        QCOMPARE(w->txtQty->text(), QStringLiteral("2"));
        msgs.expect(Answer::No, question, kDeleteTitle);
        w->btnRemove->click();
        QCOMPARE(w->vsfgItems->rows(), 5);
        w->vsfgItems->setRow(1);
        w->vsfgItems->setRow(2);
        msgs.expect(Answer::Yes, question, kDeleteTitle);
        w->btnRemove->click();
        QCOMPARE(column(w, W::ColNumber), (QStringList{"1", "2", "3"}));
        QCOMPARE(column(w, W::ColItem), (QStringList{"Chair", "Lamp", "Stool"}));
        QCOMPARE(w->lblItem->text(), QString());
        QVERIFY(!msgs.pendingExpectations());
    }

    void insertRefusals_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("price");
        QTest::addColumn<int>("loadRow"); // 0: a new line
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        const QString cannot = QStringLiteral("Cannot Change Item");
        QTest::newRow("item already on a line") << "Chair"
                                                << "5"
                                                << "" << 0 << kExists << "Item Already Exists";
        QTest::newRow("unchanged") << "Chair"
                                   << "10"
                                   << "2.5" << 1 << "Line Item data has not changed." << cannot;
        QTest::newRow("other item") << "Desk"
                                    << "10"
                                    << "2.5" << 1 << "You cannot change the item." << cannot;
        QTest::newRow("below received") << "Chair"
                                        << "3"
                                        << "2.5" << 1 << "Quantity ordered can't be less than quantity received." << cannot;
        QTest::newRow("no quantity") << "Desk"
                                     << ""
                                     << "5" << 0 << kNotEnough << "Not Enough Information";
        QTest::newRow("fraction") << "Desk"
                                  << "1.5"
                                  << "5" << 0 << kNotEnough << "Not Enough Information";
        QTest::newRow("add new item") << "(Add New Item)"
                                      << "2"
                                      << "5" << 0 << kNotEnough << "Not Enough Information";
    }
    void insertRefusals()
    {
        QFETCH(QString, item);
        QFETCH(QString, qty);
        QFETCH(QString, price);
        QFETCH(int, loadRow);
        QFETCH(QString, text);
        QFETCH(QString, title);
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("10"));
        QVERIFY(typeReceived(w, 1, QStringLiteral("4")));
        if (loadRow)
            w->vsfgItems->setRow(loadRow);
        // Item Entry is not what this is about.
        MainMod::ItemEntryFromPurchaseOrder = false;
        const auto itemEntry = MDI::windowFactory(QStringLiteral("frmItemEntry"));
        MDI::unregister(QStringLiteral("frmItemEntry"));
        choose(w->cmbItem, item);
        leave(w->cmbItem);
        w->txtQty->setText(qty);
        if (!price.isEmpty())
            w->txtPriceEach->setText(price);
        msgs.expect(Answer::OK, text, title);
        w->btnInsert->click();
        MDI::registerWindow(QStringLiteral("frmItemEntry"), itemEntry);
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(w->vsfgItems->rows(), 2);
        QCOMPARE(cell(w, 1, W::ColQty), QStringLiteral("10"));
        QCOMPARE(cell(w, 1, W::ColReceived), QStringLiteral("4"));
    }

    void changeLoadedLine()
    {
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("10"));
        QVERIFY(typeReceived(w, 1, QStringLiteral("9")));
        w->vsfgItems->setRow(1);
        // Received typed after the line was loaded is replaced by the loaded value.
        QVERIFY(typeReceived(w, 1, QStringLiteral("5")));
        w->txtQty->setText(QStringLiteral("12"));
        w->txtPriceEach->setText(QStringLiteral("3"));
        w->btnInsert->click();
        QCOMPARE(cell(w, 1, W::ColQty), QStringLiteral("12"));
        QCOMPARE(cell(w, 1, W::ColReceived), QStringLiteral("9"));
        QCOMPARE(cell(w, 1, W::ColPriceExt), QStringLiteral("36"));
        QCOMPARE(cell(w, 1, W::ColCubesExt), QStringLiteral("12"));
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Open"));
        QCOMPARE(w->lblItem->text(), QString());
    }

    void kits_data()
    {
        QTest::addColumn<QStringList>("members");
        QTest::addColumn<QString>("before"); // an item on a line before the kit, or empty
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QStringList>("lines"); // "item qty"
        QTest::addColumn<int>("refused");
        QTest::newRow("member twice") << QStringList{"Desk", "Chair", "Desk"} << ""
                                      << "3" << QStringList{"Chair 3", "Desk 6"} << 0;
        QTest::newRow("other vendor and inactive skipped") << QStringList{"Sofa's Arm", "Old", "Lamp"} << ""
                                                           << "2" << QStringList{"Lamp 2"} << 0;
        QTest::newRow("member on an earlier line") << QStringList{"Chair", "Lamp", "Stool"} << "Lamp"
                                                   << "1" << QStringList{"Lamp 5", "Chair 1", "Stool 1"} << 1;
        QTest::newRow("member on the last line") << QStringList{"Chair", "Lamp"} << "Chair"
                                                 << "1" << QStringList{"Chair 6", "Lamp 1"} << 0;
        QTest::newRow("half to even") << QStringList{"Lamp"} << ""
                                      << "2.5" << QStringList{"Lamp 2"} << 0;
        QTest::newRow("negative") << QStringList{"Lamp"} << ""
                                  << "-3" << QStringList{"Lamp -3"} << 0;
        QTest::newRow("line loaded") << QStringList{"Lamp", "Stool"} << "Chair"
                                     << "2" << QStringList{"Chair 5", "Lamp 2", "Stool 2"} << 0;
    }
    void kits()
    {
        QFETCH(QStringList, members);
        QFETCH(QString, before);
        QFETCH(QString, qty);
        QFETCH(QStringList, lines);
        QFETCH(int, refused);
        db::exec(QStringLiteral("INSERT INTO Kit (KitName, Status) VALUES ('Set''s', 'Active'), ('Gone', 'InActive')"));
        for (const QString &m : members)
            db::exec(QStringLiteral("INSERT INTO KitItems (KitName, ItemID) VALUES ('Set''s', ?)"), {m_item.value(m)});
        fx::ScriptedMessages msgs;
        for (int i = 0; i < refused; ++i)
            msgs.expect(Answer::OK, kExists, QStringLiteral("Item Already Exists"));
        W *w = newOrder();
        QCOMPARE(w->cmbKit->count(), 1);
        if (!before.isEmpty()) {
            insertLine(w, before, QStringLiteral("5"));
            if (QString::fromLatin1(QTest::currentDataTag()) == QLatin1String("line loaded")) {
                // No price: the loaded line is no item line, so the kit is expanded.
                w->vsfgItems->setRow(1);
                w->txtPriceEach->clear();
            }
        }
        choose(w->cmbKit, QStringLiteral("Set's"));
        w->txtQty->setText(qty);
        w->btnInsert->click();
        QVERIFY(!msgs.pendingExpectations());
        QStringList shown;
        for (int r = 1; r < w->vsfgItems->rows(); ++r) {
            shown << cell(w, r, W::ColItem) + QLatin1Char(' ') + cell(w, r, W::ColQty);
            QCOMPARE(leadingNumber(cell(w, r, W::ColCubesExt)), leadingNumber(cell(w, r, W::ColQty)));
        }
        QCOMPARE(shown, lines);
        QCOMPARE(column(w, W::ColNumber).size(), lines.size());
        QCOMPARE(w->cmbKit->currentIndex(), -1);
    }

    void kitNeedsQuantity()
    {
        db::exec(QStringLiteral("INSERT INTO Kit (KitName, Status) VALUES ('Set', 'Active')"));
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        choose(w->cmbKit, QStringLiteral("Set"));
        for (const QString &qty : {QStringLiteral("0"), QStringLiteral(""), QStringLiteral("abc")}) {
            w->txtQty->setText(qty);
            msgs.expect(Answer::OK, kNotEnough, QStringLiteral("Not Enough Information"));
            w->btnInsert->click();
        }
        QVERIFY(!msgs.pendingExpectations());
    }

    void totalsShownAsMoney()
    {
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Desk"), QStringLiteral("1"));
        insertLine(w, QStringLiteral("Lamp"), QStringLiteral("1"));
        w->txtFreight->setText(QStringLiteral("10"));
        leave(w->txtFreight);
        w->txtMisc->setText(QStringLiteral("2.25"));
        leave(w->txtMisc);
        QCOMPARE(w->lblSubTotal->valueText(), QStringLiteral("150.5"));
        QCOMPARE(w->lblSubTotal->text(), QStringLiteral("$150.50"));
        QCOMPARE(w->lblTotal->text(), QStringLiteral("$162.75"));
        QCOMPARE(w->txtTotalCubes->text(), QStringLiteral("2"));
        QCOMPARE(w->txtTotalWeight->text(), QStringLiteral("4"));
    }

    // ---------------------------------------------------------------- the grid

    void excessReceived_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("answer"); // -1: no question
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("received");
        QTest::newRow("yes raises the order") << "12" << int(Answer::Yes) << "12"
                                              << "12";
        QTest::newRow("no caps the receipt") << "12" << int(Answer::No) << "10"
                                             << "10";
        QTest::newRow("within the order") << "8" << -1 << "10"
                                          << "8";
        QTest::newRow("rounded") << "7.6" << -1 << "10"
                                 << "8";
        QTest::newRow("not a number") << "abc" << -1 << "10"
                                      << "0";
    }
    void excessReceived()
    {
        QFETCH(QString, typed);
        QFETCH(int, answer);
        QFETCH(QString, qty);
        QFETCH(QString, received);
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("10"));
        if (answer >= 0)
            msgs.expect(Answer(answer), kExcess, QStringLiteral("Excess Quantity Received"));
        QVERIFY(typeReceived(w, 1, typed));
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(cell(w, 1, W::ColQty), qty);
        QCOMPARE(cell(w, 1, W::ColReceived), received);
        QCOMPARE(cell(w, 1, W::ColPriceExt), Money::fromText(qty).times(2.5).toPlainText());
        QCOMPARE(w->lblSubTotal->valueText(), cell(w, 1, W::ColPriceExt));
    }

    void onlyReceivedIsTyped()
    {
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("10"));
        QCOMPARE(w->vsfgItems->cellBackColor(1, W::ColReceived), QColor(238, 238, 238));
        for (int c = 0; c < W::ColID; ++c)
            QCOMPARE(w->vsfgItems->editCell(1, c), c == W::ColReceived);
        w->vsfgItems->closePersistentEditor(w->vsfgItems->currentIndex());
        msgs.expect(Answer::Yes, {}, QStringLiteral("Close Purchase Order Confirmation"));
        msgs.answerAll(Answer::No);
        // Closing stores the purchase order and closes the window; reopen it closed.
        w->btnClose->click();
        const qint32 po = value(QStringLiteral("SELECT MAX(PO) FROM PurchaseOrder")).toInt();
        W *again = openStored(po);
        QCOMPARE(again->lblStatus->text(), QStringLiteral("Closed"));
        QVERIFY(!again->vsfgItems->editCell(1, W::ColReceived));
    }

    // ---------------------------------------------------------------- the save

    void saveNewPurchaseOrder()
    {
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("10"));
        QVERIFY(typeReceived(w, 1, QStringLiteral("4")));
        save(w, msgs);
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(!isOpen());
        const qint32 po = value(QStringLiteral("SELECT MAX(PO) FROM PurchaseOrder")).toInt();
        QVERIFY(po > 0);
        const QSqlRecord h = db::firstRow(QStringLiteral("SELECT * FROM PurchaseOrder WHERE PO = ?"), {po});
        QCOMPARE(h.value("Status").toString(), QStringLiteral("Open"));
        QCOMPARE(h.value("Vendor").toString(), QStringLiteral("Acme"));
        QCOMPARE(h.value("EntryDate").toString(), QStringLiteral("2026-12-13"));
        QCOMPARE(h.value("PODate").toString(), QStringLiteral("2026-12-13"));
        QCOMPARE(h.value("EnteredBy").toString(), QStringLiteral("tester"));
        QCOMPARE(h.value("ETA").toString(), QStringLiteral("0"));
        QCOMPARE(h.value("Freight").toDouble(), 0.0);
        QCOMPARE(h.value("Misc").toDouble(), 0.0);
        QCOMPARE(h.value("SubTotal").toDouble(), 25.0);
        QCOMPARE(h.value("ShipToLocation").toString(), QStringLiteral("Main"));
        QCOMPARE(h.value("ShipToAddress2").toString(), QStringLiteral("Suite 5"));
        QCOMPARE(h.value("TotalCubes").toDouble(), 10.0);
        const QSqlRecord l = db::firstRow(QStringLiteral("SELECT * FROM PurchaseOrderItems WHERE PO = ?"), {po});
        QCOMPARE(l.value("ItemNumber").toInt(), 1);
        QCOMPARE(l.value("Quantity").toInt(), 10);
        QCOMPARE(l.value("Received").toInt(), 4);
        QCOMPARE(l.value("PriceExt").toDouble(), 25.0);
        QCOMPARE(value(QStringLiteral("SELECT Received FROM PurchaseOrderReceiptHistory WHERE PO = ? AND PODateCount = 1 "
                                      "AND ReceiptDate = '2026-12-13'"),
                     {po})
                     .toInt(),
            4);
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toInt(), 4);
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toInt(), 6);
        const QString entry = QStringLiteral("Purchase Order %1 Entry").arg(po);
        QCOMPARE(moves(QStringLiteral("Chair")),
            (QStringList{QStringLiteral("4/- at Main: ") + entry, QStringLiteral("-/6 at Main: ") + entry}));
        QCOMPARE(value(QStringLiteral("SELECT AdjBy FROM Adjustments")).toString(), QStringLiteral("tester"));
        QCOMPARE(m_fakes->reports.calls, (QStringList{QStringLiteral("PrintPOReceipt(%1, 2026-12-13, 1, PrintNow)").arg(po),
                                             QStringLiteral("PrintPurchaseOrder(%1, 1, PrintNow, false)").arg(po)}));
    }

    // The report procedures themselves: the receipt of this save, then the purchase order
    // with the status the save stored.
    void savePrintsTheDocuments()
    {
        m_fakes.reset();
        fx::ReportRecorder rec;
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("10"));
        insertLine(w, QStringLiteral("Desk"), QStringLiteral("2"));
        QVERIFY(typeReceived(w, 1, QStringLiteral("10")));
        QVERIFY(typeReceived(w, 2, QStringLiteral("2")));
        save(w, msgs);
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(rec.runs.size(), 2);
        auto texts = [&](int run, const char *element) {
            QStringList out;
            for (const report::Item *it : rec.runs.at(run).doc->pages().itemsNamed(QLatin1String(element)))
                out << it->text;
            return out;
        };
        for (const auto &run : rec.runs) {
            QCOMPARE(run.mode, ReportMode::PrintNow);
            QCOMPARE(run.copies, 1);
        }
        QCOMPARE(texts(0, "PODateCount"), QStringList{QStringLiteral("1")});
        QCOMPARE(texts(0, "ReceiptDate"), QStringList{QStringLiteral("12/13/2026")});
        QCOMPARE(texts(0, "ItemName"), (QStringList{"Chair", "Desk"}));
        QCOMPARE(texts(1, "Status"), QStringList{QStringLiteral("Closed")});
        QCOMPARE(texts(1, "ItemName"), (QStringList{"Chair", "Desk"}));
    }

    void saveRefusals_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        const QString required = QStringLiteral("Vendor Name, Location, and Line Items are required.");
        QTest::newRow("permission") << "permission"
                                    << "You do not have permission to save this record."
                                    << "Invalid Permission";
        QTest::newRow("no location") << "location" << required << "Required Fields";
        QTest::newRow("no lines") << "lines" << required << "Required Fields";
        QTest::newRow("add new vendor") << "vendor" << required << "Required Fields";
        QTest::newRow("freight") << "freight"
                                 << "Freight must be a number."
                                 << "Invalid Input";
        QTest::newRow("misc") << "misc"
                              << "Miscellaneous must be a number."
                              << "Invalid Input";
    }
    void saveRefusals()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, text);
        QFETCH(QString, title);
        if (refusal == QLatin1String("permission"))
            fx::loginAs(QStringLiteral("Clerk"), {QStringLiteral("Vendor Entry")}, QStringLiteral("clerk"));
        fx::ScriptedMessages msgs;
        W *w = newOrder(QStringLiteral("Acme"), refusal == QLatin1String("location") ? QString() : QStringLiteral("Main"));
        if (refusal != QLatin1String("lines"))
            insertLine(w, QStringLiteral("Chair"), QStringLiteral("1"));
        if (refusal == QLatin1String("vendor")) {
            MainMod::VendorEntryFromPurchaseOrder = false;
            w->cmbVendor->setCurrentIndex(0); // "(Add New Vendor)", as the list shows it
        }
        if (refusal == QLatin1String("freight"))
            w->txtFreight->setText(QStringLiteral("ten"));
        if (refusal == QLatin1String("misc"))
            w->txtMisc->setText(QStringLiteral("1..2"));
        msgs.expect(Answer::OK, text, title);
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(isOpen());
        QCOMPARE(count(QStringLiteral("PurchaseOrder")), 0);
        QCOMPARE(count(QStringLiteral("Adjustments")), 0);
        QVERIFY(m_fakes->reports.calls.isEmpty());
    }

    void emptiedMemoKeptAndTotalsRounded()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 1, 0, QStringLiteral("1.005")}});
        db::exec(QStringLiteral("UPDATE PurchaseOrder SET Memo = 'keep me', ShipToCity = 'Elsewhere' WHERE PO = ?"), {po});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        QCOMPARE(w->txtMemo->text(), QStringLiteral("keep me"));
        w->txtMemo->clear();
        w->txtCity->clear();
        w->txtETA->clear();
        save(w, msgs);
        const QSqlRecord h = db::firstRow(QStringLiteral("SELECT * FROM PurchaseOrder WHERE PO = ?"), {po});
        QCOMPARE(h.value("Memo").toString(), QStringLiteral("keep me"));
        QCOMPARE(h.value("ShipToCity").toString(), QStringLiteral("Elsewhere"));
        QCOMPARE(h.value("ETA").toString(), QStringLiteral("0"));
        QCOMPARE(h.value("SubTotal").toDouble(), 1.01);
        QCOMPARE(h.value("Total").toDouble(), 1.01);
        QCOMPARE(value(QStringLiteral("SELECT PriceEach FROM PurchaseOrderItems WHERE PO = ?"), {po}).toDouble(), 1.005);
    }

    void longStoredMemoKept()
    {
        const QString memo(230, QLatin1Char('m'));
        const qint32 po = store({{QStringLiteral("Chair"), 1, 0}});
        db::exec(QStringLiteral("UPDATE PurchaseOrder SET Memo = ? WHERE PO = ?"), {memo, po});
        fx::ScriptedMessages msgs;
        const qint32 other = store({{QStringLiteral("Desk"), 1, 0}});
        W *w = openStored(po);
        QCOMPARE(w->txtMemo->text(), memo);
        // Another purchase order's memo takes 200 characters again.
        w->OpenPurchaseOrder(other);
        QCOMPARE(w->txtMemo->maxLength(), 200);
        w->OpenPurchaseOrder(po);
        save(w, msgs);
        QCOMPARE(value(QStringLiteral("SELECT Memo FROM PurchaseOrder WHERE PO = ?"), {po}).toString(), memo);
    }

    void failedSaveKeepsEverything()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 10, 2}});
        const int adjustments = count(QStringLiteral("Adjustments"));
        db::exec(QStringLiteral("CREATE TRIGGER failReceipt BEFORE INSERT ON PurchaseOrderReceiptHistory "
                                "BEGIN SELECT RAISE(ABORT, 'receipt refused'); END"));
        fx::ScriptedMessages msgs;
        // A new purchase order keeps its empty number; a stored one its lines and figures.
        W *w = newOrder();
        insertLine(w, QStringLiteral("Desk"), QStringLiteral("3"));
        QVERIFY(typeReceived(w, 1, QStringLiteral("1")));
        msgs.expect(Answer::No, {}, kLandedTitle);
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(msgs.seen().last().text.contains(QStringLiteral("receipt refused")));
        QVERIFY(isOpen());
        QCOMPARE(w->txtPONumber->text(), QString());
        QCOMPARE(count(QStringLiteral("PurchaseOrder")), 1);
        QCOMPARE(count(QStringLiteral("PurchaseOrderItems")), 1);
        w->closeForm();

        w = openStored(po);
        QVERIFY(typeReceived(w, 1, QStringLiteral("5")));
        msgs.expect(Answer::Yes, {}, kLandedTitle);
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        w->btnSave->click();
        QVERIFY(isOpen());
        QCOMPARE(value(QStringLiteral("SELECT Received FROM PurchaseOrderItems WHERE PO = ?"), {po}).toInt(), 2);
        QCOMPARE(value(QStringLiteral("SELECT LandedCost FROM Item WHERE Name = 'Chair'")).toDouble(), 7.0);
        QCOMPARE(count(QStringLiteral("Adjustments")), adjustments);
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toInt(), 2);
        QVERIFY(m_fakes->reports.calls.isEmpty());
    }

    void missingStoredRowWritesNothing()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 10, 0}});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        db::exec(QStringLiteral("DELETE FROM PurchaseOrder"));
        const int adjustments = count(QStringLiteral("Adjustments"));
        msgs.expect(Answer::No, {}, kLandedTitle);
        msgs.expect(Answer::OK, {}, QStringLiteral("Purchase Order Not Found"));
        w->btnSave->click();
        QVERIFY(msgs.seen().last().text.contains(QStringLiteral("no longer stored")));
        QCOMPARE(count(QStringLiteral("PurchaseOrder")), 0);
        QCOMPARE(count(QStringLiteral("Adjustments")), adjustments);
        QVERIFY(isOpen());
    }

    // ---------------------------------------------------------------- receipts

    void receiptsNumberedPerDay()
    {
        const qint32 first = store(
            {{QStringLiteral("Chair"), 10, 0}, {QStringLiteral("Desk"), 10, 5}, {QStringLiteral("Lamp"), 10, 1}});
        const qint32 other = store({{QStringLiteral("Chair"), 10, 0}});
        fx::ScriptedMessages msgs;
        auto receive = [&](qint32 po, const QList<QPair<int, QString>> &typed) {
            W *w = openStored(po);
            for (const auto &[row, text] : typed)
                QVERIFY(typeReceived(w, row, text));
            save(w, msgs);
            QVERIFY(!isOpen());
        };
        receive(first, {{1, QStringLiteral("3")}, {2, QStringLiteral("3")}});
        receive(first, {{1, QStringLiteral("4")}});
        Clock::setToday(QDate(2026, 12, 14));
        receive(first, {{3, QStringLiteral("2")}});
        Clock::setToday(QDate(2026, 12, 13));
        receive(other, {{1, QStringLiteral("1")}});

        QStringList receipts;
        QSqlQuery q = db::exec(
            QStringLiteral("SELECT PO, ReceiptDate, PODateCount, ItemNumber, Received, PriceExt "
                           "FROM PurchaseOrderReceiptHistory ORDER BY PO, ReceiptDate, PODateCount, ItemNumber"));
        while (q.next())
            receipts << QStringLiteral("%1 %2 #%3 line %4: %5 for %6")
                            .arg(q.value(0).toInt() == first ? QStringLiteral("first") : QStringLiteral("other"),
                                q.value(1).toString(), q.value(2).toString(), q.value(3).toString(), q.value(4).toString(),
                                QString::number(q.value(5).toDouble()));
        QCOMPARE(receipts, (QStringList{"first 2026-12-13 #1 line 1: 3 for 3", "first 2026-12-13 #1 line 2: -2 for -2",
                               "first 2026-12-13 #1 line 3: 0 for 0", "first 2026-12-13 #2 line 1: 1 for 1",
                               "first 2026-12-13 #2 line 2: 0 for 0", "first 2026-12-13 #2 line 3: 0 for 0",
                               "first 2026-12-14 #1 line 1: 0 for 0", "first 2026-12-14 #1 line 2: 0 for 0",
                               "first 2026-12-14 #1 line 3: 1 for 1", "other 2026-12-13 #1 line 1: 1 for 1"}));
        QCOMPARE(m_fakes->reports.calls.mid(0, 2),
            (QStringList{QStringLiteral("PrintPOReceipt(%1, 2026-12-13, 1, PrintNow)").arg(first),
                QStringLiteral("PrintPurchaseOrder(%1, 1, PrintNow, false)").arg(first)}));
        QCOMPARE(m_fakes->reports.calls.at(4), QStringLiteral("PrintPOReceipt(%1, 2026-12-14, 1, PrintNow)").arg(first));
    }

    void unchangedSaveRecordsNoReceipt()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 10, 4}, {QStringLiteral("Desk"), 2, 0}});
        const QStringList before{figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toString(),
            figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toString(),
            figure(QStringLiteral("OnOrder"), QStringLiteral("Desk")).toString()};
        QCOMPARE(before, (QStringList{"4", "6", "2"}));
        fx::ScriptedMessages msgs;
        save(openStored(po), msgs);
        QCOMPARE(count(QStringLiteral("PurchaseOrderReceiptHistory")), 0);
        QCOMPARE(m_fakes->reports.calls, QStringList{QStringLiteral("PrintPurchaseOrder(%1, 1, PrintNow, false)").arg(po)});
        QCOMPARE((QStringList{figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toString(),
                     figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toString(),
                     figure(QStringLiteral("OnOrder"), QStringLiteral("Desk")).toString()}),
            before);
        const QString edit = QStringLiteral("Purchase Order %1 Edit").arg(po);
        QCOMPARE(moves(QStringLiteral("Chair")).mid(2),
            (QStringList{"-/-6 at Main: " + edit, "-4/- at Main: " + edit, "4/- at Main: " + edit, "-/6 at Main: " + edit}));
    }

    // ---------------------------------------------------------------- posting

    void locationChange_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("postedAt");
        QTest::newRow("yes moves both figures") << int(Answer::Yes) << "Annex";
        QTest::newRow("no keeps the location") << int(Answer::No) << "Main";
    }
    void locationChange()
    {
        QFETCH(int, answer);
        QFETCH(QString, postedAt);
        const qint32 po = store({{QStringLiteral("Chair"), 10, 4}});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        QCOMPARE(w->originalLocation(), QStringLiteral("Main"));
        msgs.expect(Answer(answer), kLocationQuestion, QStringLiteral("Confirm Location Change"));
        choose(w->cmbLocation, QStringLiteral("Annex"), false);
        QCOMPARE(w->cmbLocation->currentText(), postedAt);
        QCOMPARE(w->txtAddress1->text(),
            postedAt == QLatin1String("Main") ? QStringLiteral("1 Main St") : QStringLiteral("9 Annex Rd"));
        save(w, msgs);
        QVERIFY(!msgs.pendingExpectations());
        const QString other = postedAt == QLatin1String("Main") ? QStringLiteral("Annex") : QStringLiteral("Main");
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair"), postedAt).toInt(), 4);
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair"), postedAt).toInt(), 6);
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair"), other).toInt(), 0);
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair"), other).toInt(), 0);
        QCOMPARE(value(QStringLiteral("SELECT ShipToLocation FROM PurchaseOrder WHERE PO = ?"), {po}).toString(), postedAt);
    }

    void locationOfNewOrderAsksNothing()
    {
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("1"));
        choose(w->cmbLocation, QStringLiteral("Annex"), false);
        QCOMPARE(w->txtAddress1->text(), QStringLiteral("9 Annex Rd"));
        QVERIFY(msgs.seen().isEmpty());
    }

    void voidOnlyReverses()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 10, 4}, {QStringLiteral("Desk"), 3, 0}});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        // Edits, a new line and a location change are all undone by the void.
        insertLine(w, QStringLiteral("Lamp"), QStringLiteral("2"));
        QVERIFY(typeReceived(w, 2, QStringLiteral("1")));
        msgs.expect(Answer::Yes, kLocationQuestion);
        choose(w->cmbLocation, QStringLiteral("Annex"), false);
        msgs.expect(Answer::No, QStringLiteral("Are you sure you want to void this purchase order?"),
            QStringLiteral("Void Purchase Order Confirmations"));
        msgs.expect(Answer::OK, QStringLiteral("Purchase order was not voided. No changes have been made."),
            QStringLiteral("No Changes Made"));
        w->btnVoidOrder->click();
        QCOMPARE(w->vsfgItems->rows(), 4);
        msgs.expect(Answer::Yes, {}, QStringLiteral("Void Purchase Order Confirmations"));
        msgs.expect(Answer::No, {}, kLandedTitle);
        w->btnVoidOrder->click();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(!isOpen());
        QCOMPARE(value(QStringLiteral("SELECT Status FROM PurchaseOrder WHERE PO = ?"), {po}).toString(), QStringLiteral("Void"));
        QCOMPARE(db::column(QStringLiteral("SELECT ItemName || ' ' || Quantity || '/' || Received FROM PurchaseOrderItems "
                                           "WHERE PO = ? ORDER BY ItemNumber"),
                     {po}),
            (QStringList{"Chair 10/4", "Desk 3/0"}));
        QCOMPARE(count(QStringLiteral("PurchaseOrderReceiptHistory")), 0);
        for (const QString &loc : {QStringLiteral("Main"), QStringLiteral("Annex")})
            for (const QString &item : {QStringLiteral("Chair"), QStringLiteral("Desk"), QStringLiteral("Lamp")}) {
                QCOMPARE(figure(QStringLiteral("Quantity"), item, loc).toInt(), 0);
                QCOMPARE(figure(QStringLiteral("OnOrder"), item, loc).toInt(), 0);
            }
        QCOMPARE(moves(QStringLiteral("Lamp")), QStringList());
        QCOMPARE(m_fakes->reports.calls, QStringList{QStringLiteral("PrintPurchaseOrder(%1, 1, PrintNow, false)").arg(po)});
    }

    void voidOfNewOrderJustCloses()
    {
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("1"));
        w->btnVoidOrder->click();
        QVERIFY(!isOpen());
        QCOMPARE(count(QStringLiteral("PurchaseOrder")), 0);
        QVERIFY(msgs.seen().isEmpty());
    }

    void removedStoredLinesReversed()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 5, 0}, {QStringLiteral("Desk"), 7, 0}, {QStringLiteral("Lamp"), 9, 2},
            {QStringLiteral("Stool"), 11, 0}});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        // A received stored line stays.
        w->vsfgItems->setRow(3);
        msgs.expect(Answer::OK, QStringLiteral("One or more Receipts exists for this Order. The line item cannot be deleted."),
            QStringLiteral("Cannot Delete Line Item"));
        w->btnRemove->click();
        QCOMPARE(w->vsfgItems->rows(), 5);
        // Line 1 goes; the former line 4 (Stool) is now line 3 and goes next.
        w->vsfgItems->setRow(1);
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to delete line item 1?"));
        w->btnRemove->click();
        w->vsfgItems->setRow(3);
        QCOMPARE(w->cmbItem->currentText(), QStringLiteral("Stool"));
        // Its quantity changed before the removal: what was stored (11) is what comes off.
        w->txtQty->setText(QStringLiteral("20"));
        w->btnInsert->click();
        QCOMPARE(cell(w, 3, W::ColQty), QStringLiteral("20"));
        w->vsfgItems->setRow(1);
        w->vsfgItems->setRow(3);
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to delete line item 3?"));
        w->btnRemove->click();
        QCOMPARE(column(w, W::ColItem), (QStringList{"Desk", "Lamp"}));
        save(w, msgs);
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toInt(), 0);
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Stool")).toInt(), 0);
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Desk")).toInt(), 7);
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Lamp")).toInt(), 7);
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Lamp")).toInt(), 2);
        QCOMPARE(moves(QStringLiteral("Stool")).last(), QStringLiteral("-/-11 at Main: Purchase Order %1 Edit").arg(po));
        QCOMPARE(db::column(QStringLiteral(
                                "SELECT ItemNumber || ' ' || ItemName FROM PurchaseOrderItems WHERE PO = ? ORDER BY ItemNumber"),
                     {po}),
            (QStringList{"1 Desk", "2 Lamp"}));
    }

    void removingNewLineKeepsSnapshot()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 5, 1}});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        insertLine(w, QStringLiteral("Desk"), QStringLiteral("2"));
        QVERIFY(typeReceived(w, 2, QStringLiteral("2")));
        w->vsfgItems->setRow(2);
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to delete line item 2?"));
        w->btnRemove->click();
        QCOMPARE(w->lines().snapshot().size(), size_t(1));
        QVERIFY(w->lines().removed().empty());
        save(w, msgs);
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toInt(), 1);
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toInt(), 4);
        QVERIFY(figure(QStringLiteral("OnOrder"), QStringLiteral("Desk")).isNull());
    }

    // ---------------------------------------------------------------- landed cost

    void landedCost_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<double>("chair");
        QTest::addColumn<double>("chairPrev");
        QTest::newRow("yes") << int(Answer::Yes) << 62.5 << 7.0;
        QTest::newRow("no") << int(Answer::No) << 7.0 << 0.0;
    }
    void landedCost()
    {
        QFETCH(int, answer);
        QFETCH(double, chair);
        QFETCH(double, chairPrev);
        db::exec(QStringLiteral("UPDATE Item SET Cubes = 30 WHERE Name = 'Chair'"));
        db::exec(QStringLiteral("UPDATE Item SET Cubes = NULL, FactoryCost = 8 WHERE Name = 'Stool'"));
        const qint32 po = store({{QStringLiteral("Chair"), 1, 0}, {QStringLiteral("Desk"), 1, 0}, {QStringLiteral("Chair"), 1, 0},
            {QStringLiteral("Stool"), 1, 0}});
        // The stored lines say 1 cube each; make the purchase order's total cubes 60.
        db::exec(QStringLiteral("UPDATE PurchaseOrderItems SET CubesEach = 15 WHERE PO = ?"), {po});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        QCOMPARE(w->txtTotalCubes->text(), QStringLiteral("60"));
        w->txtFreight->setText(QStringLiteral("100"));
        w->txtMisc->setText(QStringLiteral("20"));
        msgs.expect(Answer(answer),
            QStringLiteral("The cost per cube for this order is: 2.00. Click yes to update the \r\nlanded cost for each of "
                           "the items listed on this Purchase Order. \r\nClick No to NOT update the landed cost."),
            kLandedTitle);
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(msgs.seen().last().buttons, Msg::Buttons::YesNo);
        QCOMPARE(msgs.seen().last().icon, Msg::Icon::None);
        auto costs = [](const char *item) {
            return db::firstRow(
                QStringLiteral("SELECT LandedCost, LandedCostPrev FROM Item WHERE Name = ?"), {QLatin1String(item)});
        };
        QCOMPARE(costs("Chair").value(0).toDouble(), chair); // 30 cubes x 2 + 2.5
        QCOMPARE(costs("Chair").value(1).toDouble(), chairPrev);
        if (answer == int(Answer::Yes)) {
            QCOMPARE(costs("Desk").value(0).toDouble(), 102.0);
            QCOMPARE(costs("Stool").value(0).toDouble(), 8.0);
            QCOMPARE(costs("Lamp").value(0).toDouble(), 7.0);
        }
    }

    // ---------------------------------------------------------------- commands

    void closePurchaseOrder()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 10, 4, QStringLiteral("2.5")}});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        msgs.expect(Answer::No,
            QStringLiteral("There are items that have been ordered but not received.  Do you want to set the "
                           "quantity ordered to the quantity received and close the order?"),
            QStringLiteral("Close Purchase Order Confirmation"));
        w->btnClose->click();
        QCOMPARE(cell(w, 1, W::ColQty), QStringLiteral("10"));
        msgs.expect(Answer::Yes, {}, QStringLiteral("Close Purchase Order Confirmation"));
        msgs.expect(Answer::No, {}, kLandedTitle);
        w->btnClose->click();
        QVERIFY(!isOpen());
        const QSqlRecord l = db::firstRow(QStringLiteral("SELECT Quantity, PriceExt FROM PurchaseOrderItems WHERE PO = ?"), {po});
        QCOMPARE(l.value(0).toInt(), 4);
        QCOMPARE(l.value(1).toDouble(), 10.0);
        QCOMPARE(
            value(QStringLiteral("SELECT Status FROM PurchaseOrder WHERE PO = ?"), {po}).toString(), QStringLiteral("Closed"));
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toInt(), 0);
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toInt(), 4);
    }

    void receiveAllThenSaveCloses()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 10, 4}, {QStringLiteral("Desk"), 3, 0}});
        fx::ScriptedMessages msgs;
        W *w = openStored(po);
        w->btnReceive->click();
        QCOMPARE(column(w, W::ColReceived), (QStringList{"10", "3"}));
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Open"));
        save(w, msgs);
        QCOMPARE(
            value(QStringLiteral("SELECT Status FROM PurchaseOrder WHERE PO = ?"), {po}).toString(), QStringLiteral("Closed"));
        QCOMPARE(db::column(QStringLiteral("SELECT Received FROM PurchaseOrderReceiptHistory ORDER BY ItemNumber")),
            (QStringList{"6", "3"}));
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Desk")).toInt(), 3);
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Desk")).toInt(), 0);

        // Re-opened, it is stored "Open" with a new line, and an insert on it asks first.
        msgs.clear();
        w = openStored(po);
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Closed"));
        msgs.expect(Answer::No, QStringLiteral("Are you sure you want to open this purchase order?"),
            QStringLiteral("Open Purchase Order Confirmations"));
        insertLine(w, QStringLiteral("Lamp"), QStringLiteral("1"));
        QCOMPARE(w->vsfgItems->rows(), 3);
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to open this purchase order?"),
            QStringLiteral("Open Purchase Order Confirmations"));
        w->btnOpenOrder->click();
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Open"));
        insertLine(w, QStringLiteral("Lamp"), QStringLiteral("1"));
        save(w, msgs);
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(value(QStringLiteral("SELECT Status FROM PurchaseOrder WHERE PO = ?"), {po}).toString(), QStringLiteral("Open"));
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Lamp")).toInt(), 1);
    }

    void loadScans_data()
    {
        QTest::addColumn<int>("answer"); // -1: no question
        QTest::addColumn<int>("scanned");
        QTest::addColumn<QString>("qty");
        QTest::addColumn<QString>("received");
        QTest::newRow("within the order") << -1 << 2 << "10"
                                          << "9";
        QTest::newRow("yes raises the order") << int(Answer::Yes) << 5 << "12"
                                              << "12";
        QTest::newRow("no caps the receipt") << int(Answer::No) << 5 << "10"
                                             << "10";
    }
    void loadScans()
    {
        QFETCH(int, answer);
        QFETCH(int, scanned);
        QFETCH(QString, qty);
        QFETCH(QString, received);
        const qint32 po = store({{QStringLiteral("Chair"), 10, 7}, {QStringLiteral("Desk"), 4, 0}});
        const qint32 other = store({{QStringLiteral("Chair"), 1, 0}});
        auto scan = [](qint32 p, const QVariant &line, qint32 item, const QVariant &qty) {
            db::exec(QStringLiteral("INSERT INTO PurchaseOrderItemsBC (POID, ItemNumber, Item, Received) VALUES (?, ?, ?, ?)"),
                {p, line, item, qty});
        };
        scan(po, 1, m_item.value(QStringLiteral("Chair")), scanned);
        scan(po, 2, m_item.value(QStringLiteral("Chair")), 1); // another item than line 2's: skipped
        scan(po, 2, m_item.value(QStringLiteral("Desk")), 2);
        scan(po, 2, m_item.value(QStringLiteral("Desk")), 1.5); // not whole: skipped
        scan(po, 9, m_item.value(QStringLiteral("Desk")), 1);   // no such line
        scan(other, 1, m_item.value(QStringLiteral("Chair")), 1);
        fx::ScriptedMessages msgs;

        W *fresh = newOrder();
        msgs.expect(Answer::OK, QStringLiteral("You must load an existing Purchase Order before retrieving Barcode Scans."),
            QStringLiteral("Invalid Selection"));
        fresh->btnLoadBC->click();
        fresh->closeForm();

        W *w = openStored(po);
        if (answer >= 0)
            msgs.expect(Answer(answer),
                QStringLiteral("The qty received for Line 1 will be greater than qty ordered. Would you like to increase "
                               "the qty ordered to match?"),
                QStringLiteral("Quantity Mismatch"));
        w->btnLoadBC->click();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(w->isBCReceiptsLoaded());
        QVERIFY(!w->btnLoadBC->isEnabled());
        QCOMPARE(cell(w, 1, W::ColQty), qty);
        QCOMPARE(cell(w, 1, W::ColReceived), received);
        QCOMPARE(cell(w, 2, W::ColReceived), QStringLiteral("2"));
        save(w, msgs);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrderItemsBC WHERE POID = ?"), {po}).toInt(), 0);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM PurchaseOrderItemsBC WHERE POID = ?"), {other}).toInt(), 1);
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toInt(), received.toInt());
    }

    // ---------------------------------------------------------------- opening

    void copyIsNewOrder()
    {
        const qint32 po = store(
            {{QStringLiteral("Chair"), 10, 5}, {QStringLiteral("Desk"), 3, 0}, {QStringLiteral("Lamp"), 8, 7}});
        db::exec(QStringLiteral("UPDATE PurchaseOrder SET ETA = 'soon', TrackNumber = 'T1', PODate = '2026-01-05', Freight = 12, "
                                "Memo = 'm' WHERE PO = ?"),
            {po});
        const int moved = count(QStringLiteral("Adjustments"));
        fx::ScriptedMessages msgs;
        MainMod::CopyingPurchaseOrder = true;
        W *w = openStored(po);
        QVERIFY(!MainMod::CopyingPurchaseOrder);
        QCOMPARE(w->txtPONumber->text(), QString());
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Open"));
        QCOMPARE(w->dtPODate->date(), QDate(2026, 12, 13));
        QVERIFY(w->dtPODate->isEnabled());
        QVERIFY(!w->cmbVendor->isEnabled());
        QCOMPARE(w->txtETA->text(), QString());
        QCOMPARE(w->txtTrackNumber->text(), QString());
        QCOMPARE(w->txtMemo->text(), QStringLiteral("m"));
        QCOMPARE(w->txtFreight->valueText(), QStringLiteral("12"));
        QCOMPARE(column(w, W::ColReceived), (QStringList{"0", "0", "0"}));
        msgs.expect(Answer::OK, {}, QStringLiteral("Invalid Selection"));
        w->btnLoadBC->click();
        save(w, msgs);
        const qint32 copy = value(QStringLiteral("SELECT MAX(PO) FROM PurchaseOrder")).toInt();
        QVERIFY(copy > po);
        QCOMPARE(count(QStringLiteral("PurchaseOrderReceiptHistory")), 0);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Adjustments WHERE Notes = ?"),
                     {QStringLiteral("Purchase Order %1 Entry").arg(copy)})
                     .toInt(),
            3);
        QCOMPARE(count(QStringLiteral("Adjustments")), moved + 3);
        QCOMPARE(figure(QStringLiteral("OnOrder"), QStringLiteral("Chair")).toInt(), 15);
        QCOMPARE(value(QStringLiteral("SELECT Freight FROM PurchaseOrder WHERE PO = ?"), {copy}).toDouble(), 12.0);
    }

    void voidOpensLockedNextOpenSaves()
    {
        const qint32 voided = store({{QStringLiteral("Chair"), 2, 0}});
        db::exec(QStringLiteral("UPDATE PurchaseOrder SET Status = 'Void' WHERE PO = ?"), {voided});
        const qint32 stored = store({{QStringLiteral("Desk"), 2, 0}});
        db::exec(QStringLiteral("UPDATE PurchaseOrder SET ShipToAddress2 = NULL, Status = NULL, Freight = NULL WHERE PO = ?"),
            {stored});
        fx::ScriptedMessages msgs;
        W *w = openStored(voided);
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Void"));
        for (QWidget *c : std::initializer_list<QWidget *>{w->btnSave, w->vsfgItems, w->cmbItem, w->btnInsert, w->btnClose,
                 w->btnReceive, w->txtFreight, w->cmbLocation, w->btnLoadBC})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        QVERIFY(w->txtMemo->isEnabled());
        QVERIFY(w->btnExit->isEnabled());

        w->OpenPurchaseOrder(stored);
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Open"));
        QCOMPARE(w->txtAddress2->text(), QStringLiteral("Suite 5")); // the location's own
        QCOMPARE(w->txtFreight->valueText(), QStringLiteral("0"));
        QVERIFY(w->btnSave->isEnabled());
        QVERIFY(w->cmbItem->isEnabled());
        QVERIFY(!w->dtPODate->isEnabled());
        save(w, msgs);
        QVERIFY(!isOpen());
        QCOMPARE(
            value(QStringLiteral("SELECT Status FROM PurchaseOrder WHERE PO = ?"), {stored}).toString(), QStringLiteral("Open"));

        // A number that finds nothing changes nothing.
        w = open();
        choose(w->cmbVendor, QStringLiteral("Acme"));
        w->OpenPurchaseOrder(0);
        QCOMPARE(w->txtPONumber->text(), QString());
        QVERIFY(w->cmbVendor->isEnabled());
    }

    void copyOfVoidStaysLocked()
    {
        const qint32 voided = store({{QStringLiteral("Chair"), 2, 1}});
        db::exec(QStringLiteral("UPDATE PurchaseOrder SET Status = 'Void' WHERE PO = ?"), {voided});
        MainMod::CopyingPurchaseOrder = true;
        W *w = openStored(voided);
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Open"));
        QVERIFY(!w->btnSave->isEnabled());
        QVERIFY(!w->dtPODate->isEnabled());
    }

    void closingRefreshesNavigatorAndClearsCopyFlag()
    {
        MDI::registerWindow(QStringLiteral("frmPurchaseOrderNavigator"), [] { return new NavigatorStandIn; });
        auto *navigator = qobject_cast<NavigatorStandIn *>(m_db->mdi()->openWindow(QStringLiteral("frmPurchaseOrderNavigator")));
        MDI::unregister(QStringLiteral("frmPurchaseOrderNavigator"));
        QVERIFY(navigator);
        MainMod::PurchaseOrderNavigatorOpen = true;
        MainMod::CopyingPurchaseOrder = true;
        W *w = open();
        w->btnExit->click();
        QVERIFY(!isOpen());
        QVERIFY(!MainMod::CopyingPurchaseOrder);
        QCOMPARE(navigator->updates, 1);
    }

    void failedPrintUndoesNothing()
    {
        m_fakes->reports.failWith = QStringLiteral("The printer is out of paper.");
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("10"));
        QVERIFY(typeReceived(w, 1, QStringLiteral("10")));
        msgs.expect(Answer::No, {}, kLandedTitle);
        msgs.expect(Answer::OK);
        msgs.expect(Answer::OK);
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY(msgs.texts().last().contains(QStringLiteral("out of paper")));
        QCOMPARE(m_fakes->reports.calls.size(), 2);
        QVERIFY(!isOpen());
        QCOMPARE(value(QStringLiteral("SELECT Status FROM PurchaseOrder")).toString(), QStringLiteral("Closed"));
        QCOMPARE(figure(QStringLiteral("Quantity"), QStringLiteral("Chair")).toInt(), 10);
    }

    // ---------------------------------------------------------------- from a sales order

    // A sales order's line: number, item number, the name it stored, quantity, shipped.
    static void addOrderLine(qint32 order, int number, qint32 item, const QString &storedName, double qty, int shipped = 0)
    {
        db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, Quantity, Shipped, PriceEach, "
                                "CostEach) VALUES (?, ?, ?, ?, ?, ?, 99, 1)"),
            {order, number, item, storedName, qty, shipped});
    }

    void copySalesOrderAppendsItsLines()
    {
        // A void order of items of two vendors, one line partly shipped, one item deleted since,
        // entered out of line order.
        db::exec(QStringLiteral("INSERT INTO Orders (ID, Status) VALUES (7, 'Void')"));
        addOrderLine(7, 3, m_item.value(QStringLiteral("Chair")), QStringLiteral("Chair"), 3);
        addOrderLine(7, 1, m_item.value(QStringLiteral("Desk")), QStringLiteral("Old Desk Name"), 10, 4);
        addOrderLine(7, 4, 9999, QStringLiteral("Gone"), 5);
        addOrderLine(7, 2, m_item.value(QStringLiteral("Sofa's Arm")), QStringLiteral("Sofa's Arm"), 2);
        // The factory cost now, not as the order was taken.
        db::exec(QStringLiteral("UPDATE Item SET FactoryCost = 120, Cubes = 2.5, Weight = 30 WHERE Name = 'Desk'"));
        W *w = open();
        w->CopySalesOrder(7);
        QCOMPARE(column(w, W::ColNumber), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(
            column(w, W::ColItem), (QStringList{QStringLiteral("Desk"), QStringLiteral("Sofa's Arm"), QStringLiteral("Chair")}));
        QCOMPARE(column(w, W::ColPartNo), (QStringList{QStringLiteral("D-1"), QStringLiteral("S-1"), QStringLiteral("C-1")}));
        QCOMPARE(column(w, W::ColQty), (QStringList{QStringLiteral("10"), QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(column(w, W::ColReceived), (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
        QCOMPARE(column(w, W::ColPriceEach), (QStringList{QStringLiteral("120"), QStringLiteral("9"), QStringLiteral("2.5")}));
        QCOMPARE(column(w, W::ColPriceExt), (QStringList{QStringLiteral("1200"), QStringLiteral("18"), QStringLiteral("7.5")}));
        QCOMPARE(column(w, W::ColCubesExt), (QStringList{QStringLiteral("25"), QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(column(w, W::ColWeightExt), (QStringList{QStringLiteral("300"), QStringLiteral("4"), QStringLiteral("6")}));
        QCOMPARE(column(w, W::ColID), (QStringList{QString::number(m_item.value(QStringLiteral("Desk"))),
                                          QString::number(m_item.value(QStringLiteral("Sofa's Arm"))),
                                          QString::number(m_item.value(QStringLiteral("Chair")))}));
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(w->vsfgItems->cellBackColor(r, W::ColReceived), QColor(238, 238, 238));
        QCOMPARE(w->lblSubTotal->valueText(), QStringLiteral("1225.5"));
        QCOMPARE(w->txtTotalCubes->text(), QStringLiteral("30"));
        QCOMPARE(w->txtTotalWeight->text(), QStringLiteral("310"));
        QVERIFY(w->lblItem->text().isEmpty());
        QVERIFY(!w->vsfgItems->isEnabled());
        QVERIFY(w->cmbVendor->isEnabled());
        QVERIFY(w->txtPONumber->text().isEmpty());
        QVERIFY(w->lblStatus->text().isEmpty());
        // Choosing the vendor unlocks the grid and keeps the lines; nothing was stored.
        choose(w->cmbVendor, QStringLiteral("Acme"));
        QVERIFY(w->vsfgItems->isEnabled());
        QCOMPARE(w->vsfgItems->rows(), 4);
        QCOMPARE(count(QStringLiteral("PurchaseOrder")), 0);
        QCOMPARE(count(QStringLiteral("PurchaseOrderItems")), 0);
        // A number that finds no sales order adds nothing and still locks the grid.
        w->CopySalesOrder(12345);
        QCOMPARE(w->vsfgItems->rows(), 4);
        QVERIFY(!w->vsfgItems->isEnabled());
    }

    void copySalesOrderNumbersOnAfterTheLinesShown()
    {
        db::exec(QStringLiteral("INSERT INTO Orders (ID, Status) VALUES (8, 'Open')"));
        addOrderLine(8, 1, m_item.value(QStringLiteral("Desk")), QStringLiteral("Desk"), 1);
        addOrderLine(8, 2, m_item.value(QStringLiteral("Chair")), QStringLiteral("Chair"), 4);
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("1"));
        insertLine(w, QStringLiteral("Lamp"), QStringLiteral("2"));
        w->CopySalesOrder(8);
        QCOMPARE(column(w, W::ColNumber),
            (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}));
        QCOMPARE(column(w, W::ColItem),
            (QStringList{QStringLiteral("Chair"), QStringLiteral("Lamp"), QStringLiteral("Desk"), QStringLiteral("Chair")}));
        QCOMPARE(w->lblSubTotal->valueText(), QStringLiteral("213.5"));
        // Row r holds line r: removing line 3 renumbers the one below it.
        choose(w->cmbVendor, QStringLiteral("Acme"));
        choose(w->cmbLocation, QStringLiteral("Main"), false);
        w->vsfgItems->setRow(3);
        msgs.expect(Answer::Yes, {}, kDeleteTitle);
        w->btnRemove->click();
        QCOMPARE(column(w, W::ColNumber), (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
        QCOMPARE(column(w, W::ColItem), (QStringList{QStringLiteral("Chair"), QStringLiteral("Lamp"), QStringLiteral("Chair")}));
        save(w, msgs);
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(value(QStringLiteral("SELECT group_concat(ItemNumber || ':' || ItemName || ':' || Quantity, ' ') FROM "
                                      "(SELECT * FROM PurchaseOrderItems ORDER BY ItemNumber)"))
                     .toString(),
            QStringLiteral("1:Chair:1 2:Lamp:2 3:Chair:4"));
    }

    // ---------------------------------------------------------------- the container sales order

    void containerSalesOrderInSalesOrderEntry()
    {
        db::exec(
            QStringLiteral("UPDATE Item SET FOBPrice = 55, Description = 'Oak chair', Category = 'Chairs' WHERE Name = 'Chair'"));
        db::exec(
            QStringLiteral("UPDATE Item SET FOBPrice = 20, Description = 'Pine desk', Category = 'Desks' WHERE Name = 'Desk'"));
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        insertLine(w, QStringLiteral("Chair"), QStringLiteral("10"), QStringLiteral("40"));
        insertLine(w, QStringLiteral("Desk"), QStringLiteral("5"), QStringLiteral("12.50"));
        w->chkSalesOrder->setChecked(true);
        save(w, msgs);
        QVERIFY(!msgs.pendingExpectations());
        QVERIFY2(msgs.seen().size() == 1, qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QVERIFY(!isOpen());
        auto *order = qobject_cast<frmOrderEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmOrderEntry")));
        QVERIFY(order);
        QCOMPARE(order->subWindow()->pos(), QPoint(twips(300), twips(300)));
        QCOMPARE(order->cmbSalesType->currentText(), QStringLiteral("Container"));
        QVERIFY(!order->cmbSalesType->isEnabled());
        QCOMPARE(order->txtAddedFromPO->text(), QStringLiteral("Yes"));
        QCOMPARE(order->vsfgItems->rows(), 3);
        const QString chair = QString::number(m_item.value(QStringLiteral("Chair")));
        const QString desk = QString::number(m_item.value(QStringLiteral("Desk")));
        auto row = [order](int r) {
            QStringList cells;
            for (int c = 0; c < 16; ++c)
                cells << order->vsfgItems->textMatrix(r, c);
            return cells;
        };
        QCOMPARE(row(1), (QStringList{"1", "Chair", "C-1", "Oak chair", "10", "0", "55", "550", "1", "10", "2", "20", chair, "40",
                             "400", "Chairs"}));
        QCOMPARE(row(2), (QStringList{"2", "Desk", "D-1", "Pine desk", "5", "0", "20", "100", "1", "5", "2", "10", desk, "12.5",
                             "62.5", "Desks"}));
        for (int c : {2, 10, 11, 12, 13, 14, 15})
            QVERIFY2(order->vsfgItems->isColHidden(c), qPrintable(QString::number(c)));
        for (int c : {0, 1, 3, 4, 5, 6, 7, 8, 9})
            QVERIFY2(!order->vsfgItems->isColHidden(c), qPrintable(QString::number(c)));
        QCOMPARE(order->lblSubTotal->valueText(), QStringLiteral("650"));
    }

    void containerSalesOrderWhen_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<bool>("containerType");
        QTest::addColumn<bool>("storedOrderShown");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("lines"); // as handed over: number:item:qty:price:cost
        const QString noType = QStringLiteral("The container sales order was not created: there is no sales type \"Container\".");
        const QString stored = QStringLiteral(
            "The container sales order was not created: Sales Order Entry shows a stored order.");
        const QString ordered = QStringLiteral("1:Chair:10:55:2.5 2:Desk:5:0:100");
        QTest::newRow("save, not ticked") << "save" << false << true << false << ""
                                          << "";
        QTest::newRow("save") << "save" << true << true << false << "" << ordered;
        QTest::newRow("close") << "close" << true << true << false << ""
                               << "1:Chair:4:55:2.5 2:Desk:0:0:100";
        QTest::newRow("void") << "void" << true << true << false << "" << ordered;
        QTest::newRow("void, not ticked") << "void" << false << true << false << ""
                                          << "";
        QTest::newRow("no sales type Container") << "save" << true << false << false << noType << "";
        QTest::newRow("a stored order shown") << "save" << true << true << true << stored << "";
    }
    void containerSalesOrderWhen()
    {
        QFETCH(QString, command);
        QFETCH(bool, ticked);
        QFETCH(bool, containerType);
        QFETCH(bool, storedOrderShown);
        QFETCH(QString, message);
        QFETCH(QString, lines);
        db::exec(QStringLiteral("UPDATE Item SET FOBPrice = 55 WHERE Name = 'Chair'"));
        if (!containerType)
            db::exec(QStringLiteral("DELETE FROM SalesType WHERE Name = 'Container'"));
        int asked = 0;
        fx::FakeOrderEntry &orderEntry = m_fakes->orderEntry;
        orderEntry.storedOrderShown = storedOrderShown;
        Neighbours::setOrderEntry([&]() -> IOrderEntry * {
            ++asked;
            return &orderEntry;
        });
        const qint32 po = store(
            {{QStringLiteral("Chair"), 10, 4, QStringLiteral("2.5")}, {QStringLiteral("Desk"), 5, 0, QStringLiteral("100")}});
        W *w = openStored(po);
        w->chkSalesOrder->setChecked(ticked);
        fx::ScriptedMessages msgs;
        if (command == QLatin1String("close"))
            msgs.expect(Answer::Yes, {}, QStringLiteral("Close Purchase Order Confirmation"));
        else if (command == QLatin1String("void"))
            msgs.expect(Answer::Yes, {}, QStringLiteral("Void Purchase Order Confirmations"));
        msgs.expect(Answer::No, {}, kLandedTitle);
        if (!message.isEmpty())
            msgs.expect(Answer::OK, message, QStringLiteral("Create Sales Order"));
        if (command == QLatin1String("close"))
            w->btnClose->click();
        else if (command == QLatin1String("void"))
            w->btnVoidOrder->click();
        else
            w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(msgs.seen().size(),
            message.isEmpty() ? (command == QLatin1String("save") ? 1 : 2) : (command == QLatin1String("save") ? 2 : 3));
        QVERIFY(!isOpen());
        // The purchase order's save stands whatever became of the sales order.
        QCOMPARE(value(QStringLiteral("SELECT Status FROM PurchaseOrder WHERE PO = ?"), {po}).toString(),
            command == QLatin1String("close")  ? QStringLiteral("Closed")
            : command == QLatin1String("void") ? QStringLiteral("Void")
                                               : QStringLiteral("Open"));
        QCOMPARE(asked, ticked && containerType ? 1 : 0);
        QStringList handed;
        for (const ContainerLine &l : orderEntry.containerLines)
            handed << QStringLiteral("%1:%2:%3:%4:%5")
                          .arg(l.number)
                          .arg(l.itemName)
                          .arg(l.quantity)
                          .arg(l.priceEach.toPlainText(), l.costEach.toPlainText());
        QCOMPARE(handed.join(QLatin1Char(' ')), lines);
        QCOMPARE(orderEntry.calls.contains(QStringLiteral("MakeContainerOrder(2)")), !lines.isEmpty());
    }

    void containerLinesSkipDeletedItems()
    {
        db::exec(QStringLiteral("UPDATE Item SET FOBPrice = 55, Description = 'Oak chair', Category = 'Chairs', "
                                "VendorPartNumber = 'OC-7' WHERE Name = 'Chair'"));
        PurchaseOrderLine gone;
        gone.number = 1;
        gone.itemId = 9999;
        gone.itemName = QStringLiteral("Gone");
        gone.quantity = 3;
        PurchaseOrderLine chair;
        chair.number = 2;
        chair.itemId = m_item.value(QStringLiteral("Chair"));
        chair.itemName = QStringLiteral("Old chair name");
        chair.quantity = 7;
        chair.received = 7;
        chair.priceEach = Money::fromText(QStringLiteral("40.25"));
        chair.cubesEach = 1.5;
        chair.weightEach = 9;
        const std::vector<ContainerLine> lines = ContainerOrder::lines({gone, chair});
        QCOMPARE(lines.size(), size_t(1));
        const ContainerLine &l = lines.front();
        QCOMPARE(l.number, 2);
        QCOMPARE(l.itemId, chair.itemId);
        QCOMPARE(l.itemName, QStringLiteral("Chair"));
        QCOMPARE(l.vendorPartNumber, QStringLiteral("OC-7"));
        QCOMPARE(l.description, QStringLiteral("Oak chair"));
        QCOMPARE(l.category, QStringLiteral("Chairs"));
        QCOMPARE(l.quantity, 7);
        QCOMPARE(l.priceEach, Money::fromText(QStringLiteral("55")));
        QCOMPARE(l.costEach, Money::fromText(QStringLiteral("40.25")));
        QCOMPARE(l.costExt(), Money::fromText(QStringLiteral("281.75")));
        QCOMPARE(l.cubesExt(), 10.5);
        QCOMPARE(l.weightExt(), 63.0);
    }

    // ---------------------------------------------------------------- neighbours

    void neighboursReachTheWindow()
    {
        const qint32 po = store({{QStringLiteral("Chair"), 2, 0}});
        QVERIFY(!isOpen());
        // The item navigator's double-click: opens the window, then the purchase order.
        IPurchaseOrderEntry *entry = Neighbours::purchaseOrderEntry();
        QVERIFY(entry);
        QVERIFY(isOpen());
        entry->OpenPurchaseOrder(po);
        W *w = qobject_cast<W *>(m_db->mdi()->findWindow(QStringLiteral("frmPurchaseOrderEntry")));
        QCOMPARE(w->txtPONumber->text(), QString::number(po));
        QCOMPARE(Neighbours::purchaseOrderEntry(), entry); // re-used while open
    }

    void addNewItemHandsBack()
    {
        db::exec(QStringLiteral("INSERT INTO Category (Name) VALUES ('Chairs')"));
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        choose(w->cmbItem, QStringLiteral("(Add New Item)"));
        QVERIFY(MainMod::ItemEntryFromPurchaseOrder);
        ChildForm *itemEntry = m_db->mdi()->findWindow(QStringLiteral("frmItemEntry"));
        QVERIFY(itemEntry);
        auto *vendor = fx::find<QComboBox>(itemEntry, QStringLiteral("cmbVendor"));
        QCOMPARE(vendor->currentText(), QStringLiteral("Acme"));
        QVERIFY(!vendor->isEnabled());
        // Item Entry's save hands the new item back and closes.
        fx::find<QLineEdit>(itemEntry, QStringLiteral("txtItem"))->setText(QStringLiteral("Bench"));
        fx::find<QComboBox>(itemEntry, QStringLiteral("cmbCategory"))->setCurrentText(QStringLiteral("Chairs"));
        fx::find<QLineEdit>(itemEntry, QStringLiteral("txtVendorPart"))->setText(QStringLiteral("B-9"));
        fx::find<QLineEdit>(itemEntry, QStringLiteral("txtFactoryCost"))->setText(QStringLiteral("33"));
        fx::find<QLineEdit>(itemEntry, QStringLiteral("txtCubes"))->setText(QStringLiteral("4"));
        fx::find<QLineEdit>(itemEntry, QStringLiteral("txtWeight"))->setText(QStringLiteral("5"));
        fx::find<QPushButton>(itemEntry, QStringLiteral("btnSave"))->click();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QVERIFY(!itemEntry->subWindow() || itemEntry->subWindow()->isHidden());
        QCOMPARE(w->cmbItem->currentText(), QStringLiteral("Bench"));
        QCOMPARE(w->txtPriceEach->valueText(), QStringLiteral("33"));
        w->txtQty->setText(QStringLiteral("2"));
        w->btnInsert->click();
        QCOMPARE(cell(w, 1, W::ColItem), QStringLiteral("Bench"));
        QCOMPARE(cell(w, 1, W::ColCubesEach), QStringLiteral("4"));
        QCOMPARE(cell(w, 1, W::ColWeightEach), QStringLiteral("5"));
        QCOMPARE(cell(w, 1, W::ColPartNo), QStringLiteral("B-9"));
        QCOMPARE(cell(w, 1, W::ColPriceExt), QStringLiteral("66"));
    }

    void addNewItemAfterPurchaseOrderEntryClosed()
    {
        db::exec(QStringLiteral("INSERT INTO Category (Name) VALUES ('Chairs')"));
        fx::ScriptedMessages msgs;
        W *w = newOrder();
        choose(w->cmbItem, QStringLiteral("(Add New Item)"));
        ChildForm *itemEntry = m_db->mdi()->findWindow(QStringLiteral("frmItemEntry"));
        QVERIFY(itemEntry);
        w->btnExit->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!isOpen());
        // A plain save: the item is stored, purchase order entry is not opened again, and
        // Item Entry stays open for the next item.
        fx::find<QLineEdit>(itemEntry, QStringLiteral("txtItem"))->setText(QStringLiteral("Bench"));
        fx::find<QComboBox>(itemEntry, QStringLiteral("cmbCategory"))->setCurrentText(QStringLiteral("Chairs"));
        fx::find<QPushButton>(itemEntry, QStringLiteral("btnSave"))->click();
        QApplication::processEvents();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QCOMPARE(value(QStringLiteral("SELECT Vendor FROM Item WHERE Name = 'Bench'")).toString(), QStringLiteral("Acme"));
        QVERIFY(!isOpen());
        QCOMPARE(m_db->mdi()->findWindow(QStringLiteral("frmItemEntry")), itemEntry);
        QVERIFY(fx::find<QLineEdit>(itemEntry, QStringLiteral("txtItem"))->text().isEmpty());
    }

    void addNewVendorOpensVendorWindow()
    {
        int opened = 0;
        MDI::registerWindow(QStringLiteral("frmVendorEntry"), [&opened] {
            ++opened;
            auto *stand = new ChildForm;
            stand->setObjectName(QStringLiteral("frmVendorEntry"));
            return stand;
        });
        W *w = open();
        choose(w->cmbVendor, QStringLiteral("(Add New Vendor)"));
        MDI::unregister(QStringLiteral("frmVendorEntry"));
        QCOMPARE(opened, 1);
        QVERIFY(MainMod::VendorEntryFromPurchaseOrder);
        QVERIFY(!w->cmbItem->isEnabled());
        QCOMPARE(w->cmbVendor->currentText(), QStringLiteral("(Add New Vendor)"));
        // The vendor window's hand-back.
        db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Zed')"));
        addItem(QStringLiteral("Zed Table"), QStringLiteral("Zed"), 1);
        w->BindVendors();
        w->chooseVendor(QStringLiteral("Zed"));
        QVERIFY(w->cmbItem->isEnabled());
        QCOMPARE(w->cmbItem->itemText(w->cmbItem->count() - 1), QStringLiteral("Zed Table"));
    }
};

QTEST_MAIN(tst_purchaseorderentry)
#include "tst_purchaseorderentry.moc"
