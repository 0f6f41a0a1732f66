// Sales Order Entry as a user works it: opening, the customer's defaults, the box checks,
// lines priced by sale type and retained prices, kits, removal, and the closing hand-offs.
#include "Fixture.h"

#include "customers/frmCustomerEntry.h"
#include "db/Database.h"
#include "inventory/frmItemEntry.h"
#include "orders/frmOrderEntry.h"
#include "platform/Grid.h"
#include "platform/MoneyEdit.h"
#include "platform/Ui.h"
#include "shell/MDI.h"
#include "platform/Neighbours.h"
#include "platform/core/AppState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QTemporaryDir>
#include <QDateEdit>
#include <QSqlRecord>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>

using Msg::Answer;

namespace {

// The navigator and shipment entry writing into one log, so that the order of the calls shows.
struct RecordingNavigator : IOrderNavigator {
    QStringList *log;
    explicit RecordingNavigator(QStringList *l) : log(l) {}
    QObject *neighbourWindow() override { return nullptr; }
    void UpdateGrids() override { *log << QStringLiteral("UpdateGrids()"); }
};

struct RecordingShipmentEntry : IShipmentEntry {
    QStringList *log;
    explicit RecordingShipmentEntry(QStringList *l) : log(l) {}
    QObject *neighbourWindow() override { return nullptr; }
    void OpenShipment(std::optional<qint32> s) override { *log << QStringLiteral("OpenShipment(%1)").arg(s.value_or(-1)); }
    bool SelectOrder(const QString &c, qint32 o) override
    {
        *log << QStringLiteral("SelectOrder(%1, %2)").arg(c).arg(o);
        return true;
    }
    void NewShipment(qint32 o) override { *log << QStringLiteral("NewShipment(%1)").arg(o); }
    void RefreshAfterOrderEntry(qint32 s) override { *log << QStringLiteral("RefreshAfterOrderEntry(%1)").arg(s); }
};

QString value(QLineEdit *box)
{
    if (auto *m = qobject_cast<MoneyEdit *>(box))
        return m->valueText();
    return box->text();
}

} // namespace

class tst_orderentry : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    qint64 addItem(const QString &name, double fob, double warehouse, double factory = 0, double landed = 0, int inactive = 0)
    {
        return db::lastInsertId(db::exec(
            QStringLiteral("INSERT INTO Item (Name, Description, FOBPrice, WarehousePrice, FactoryCost, LandedCost, Cubes, "
                           "Weight, Category, Inactive) VALUES (?, ?, ?, ?, ?, ?, 2, 5, 'Chairs', ?)"),
            {name, name + QStringLiteral(" desc"), fob, warehouse, factory, landed, inactive}));
    }
    qint64 addRep(const QString &name, bool inactive = false)
    {
        return fx::addUser(name, QString(), QStringLiteral("x"), QStringLiteral("Sales Rep"), {}, inactive);
    }
    void addCustomer(const QString &name, const QVariant &discount = {}, const QVariant &tax = {}, const QVariant &rep = {},
        bool retain = false)
    {
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive, RetainItemPrice, Discounts, TaxRate, SalesRep, Terms, "
                                "ShipTo, ShipCity, ShipState, BillTo, BillState) "
                                "VALUES (?, 0, ?, ?, ?, ?, 'Net 30', ?, 'Springfield', 'CA', ?, 'NV')"),
            {name, retain ? -1 : 0, discount, tax, rep, name + QStringLiteral(" Dock"), name + QStringLiteral(" AP")});
    }
    frmOrderEntry *open() { return qobject_cast<frmOrderEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmOrderEntry"))); }
    static void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }
    static void leave(QWidget *box)
    {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &out);
    }
    // An item line as a user enters it.
    static void enterLine(frmOrderEntry *w, const QString &item, const QString &qty, const QString &price = {})
    {
        w->setItemText(item);
        w->txtQty->setText(qty);
        if (!price.isEmpty())
            w->txtPriceEach->setText(price);
        w->btnInsert->click();
    }
    // The user clicks the line of grid row r.
    static void select(frmOrderEntry *w, int r)
    {
        w->vsfgItems->setRow(0);
        w->vsfgItems->setRow(r);
    }
    static QStringList column(frmOrderEntry *w, int col)
    {
        QStringList out;
        for (int r = 1; r < w->vsfgItems->rows(); ++r)
            out << w->vsfgItems->textMatrix(r, col);
        return out;
    }
    // A stored order with its lines, shown as an opened order would be.
    void showStoredOrder(frmOrderEntry *w, const QString &status, const QList<int> &shipped)
    {
        db::exec(
            QStringLiteral("INSERT INTO Orders (ID, Status, Customer, SalesType) VALUES (5, ?, 'Acme', 'Regular')"), {status});
        for (int i = 0; i < shipped.size(); ++i)
            db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, ItemName, Quantity, Shipped, PriceEach, "
                                    "Item) VALUES (5, ?, ?, 10, ?, 3, 0)"),
                {i + 1, QStringLiteral("Stored %1").arg(i + 1), shipped[i]});
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        w->lblID->setText(QStringLiteral("5"));
        w->lblStatus->setText(status);
        w->RefreshGrid();
        w->lineModel().takeSnapshot();
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        m_db->mdi()->show();
        MainMod::resetState();
        fx::loginAs(QStringLiteral("Admin"));
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Main')"));
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Annex')"));
        for (const char *s : {"CA", "NV"})
            db::exec(QStringLiteral("INSERT INTO State (State) VALUES (?)"), {QString::fromLatin1(s)});
        db::exec(QStringLiteral("INSERT INTO Term (Name) VALUES ('Net 30')"));
        db::exec(QStringLiteral("INSERT INTO SalesType (Name) VALUES ('Showroom')"));
        addItem(QStringLiteral("Chair"), 30, 40, 15, 22);
        addItem(QStringLiteral("Desk"), 60, 100, 20, 30);
        addItem(QStringLiteral("Lamp"), 5, 8);
    }
    void cleanup()
    {
        for (QMdiSubWindow *sub : m_db->mdi()->area()->subWindowList())
            sub->widget()->close();
        m_db.reset();
        MainMod::resetState();
    }

    // ---------------------------------------------------------------- opening

    void menuCommandOpensAnEmptyOrderAtTheTopLeft()
    {
        addCustomer(QStringLiteral("Acme"));
        QAction *command = m_db->mdi()->commandAction(QStringLiteral("OrderEntry"));
        QVERIFY(command && command->isEnabled());
        m_db->mdi()->runCommand(QStringLiteral("OrderEntry"));
        auto *w = qobject_cast<frmOrderEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmOrderEntry")));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Sales Order Entry"));
        QCOMPARE(w->subWindow()->pos(), QPoint(0, 0));
        QCOMPARE(w->subWindow()->size(), QSize(twips(11835), twips(8715)));
        QCOMPARE(w->tbsInfo->currentIndex(), 0);
        QCOMPARE(w->tbsInfo->tabText(3), QStringLiteral("Memo "));
        for (QComboBox *list : {w->cmbCustomer, w->cmbSalesType, w->cmbLocationOE, w->cmbTerms, w->cmbSalesRep, w->cmbShipMethod,
                 w->cmbItem, w->cmbKit})
            QVERIFY2(list->currentIndex() == -1, qPrintable(list->objectName()));
        QCOMPARE(w->cmbCustomer->itemText(1), QStringLiteral("Acme"));
        QCOMPARE(w->cmbSalesType->count(), 3);
        QCOMPARE(w->vsfgItems->rows(), 1);
        QCOMPARE(w->vsfgItems->cols(), 16);
        QCOMPARE(w->vsfgItems->textMatrix(0, 0), QStringLiteral("#"));
        QCOMPARE(w->vsfgItems->textMatrix(0, 15), QStringLiteral("Category"));
        for (int c : {2, 12, 13, 14, 15})
            QVERIFY(w->vsfgItems->isColHidden(c));
        QVERIFY(!w->vsfgItems->isColHidden(10));
        QCOMPARE(w->vsfgItems->colFormat(6), QStringLiteral("$#,###.##"));
        QCOMPARE(value(w->txtFreight), QStringLiteral("0"));
        QCOMPARE(value(w->txtMisc), QStringLiteral("0"));
        QCOMPARE(w->lblTotal->text(), QStringLiteral("$0.00"));
        QVERIFY(!w->lblQtyAvail->isEnabled());
        QVERIFY(!w->txtTotalCubes->isEnabled());
        // Opening again re-uses the window as it stands.
        w->txtOrderNumber->setText(QStringLiteral("typed"));
        m_db->mdi()->runCommand(QStringLiteral("OrderEntry"));
        QCOMPARE(w->txtOrderNumber->text(), QStringLiteral("typed"));
    }

    void addNewEntriesFollowThePermissions_data()
    {
        QTest::addColumn<QStringList>("permissions");
        QTest::addColumn<bool>("addCustomer");
        QTest::addColumn<bool>("addItem");
        QTest::newRow("neither") << QStringList{QStringLiteral("Order Entry")} << false << false;
        QTest::newRow("Customer Entry") << QStringList{QStringLiteral("Customer Entry")} << true << false;
        QTest::newRow("Item Entry") << QStringList{QStringLiteral("Item Entry")} << false << true;
    }
    void addNewEntriesFollowThePermissions()
    {
        QFETCH(QStringList, permissions);
        QFETCH(bool, addCustomer);
        QFETCH(bool, addItem);
        fx::loginAs(QStringLiteral("User"), permissions, QStringLiteral("clerk"));
        frmOrderEntry *w = open();
        QCOMPARE(w->cmbCustomer->findText(QStringLiteral("(Add New Customer)")) == 0, addCustomer);
        QCOMPARE(w->cmbItem->findText(QStringLiteral("(Add New Item)")) == 0, addItem);
        QCOMPARE(w->cmbItem->findText(QStringLiteral("Chair")), addItem ? 1 : 0);
        QCOMPARE(w->btnAddItem->isEnabled(), addItem);
    }

    // ---------------------------------------------------------------- the customer

    void customerFillsDefaultsAndTotals()
    {
        const qint64 former = addRep(QStringLiteral("Fred Former"), true);
        addRep(QStringLiteral("Ann Active"));
        addCustomer(QStringLiteral("Acme"), 10, 8, former);
        frmOrderEntry *w = open();
        QCOMPARE(w->cmbSalesRep->count(), 1);
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        enterLine(w, QStringLiteral("Desk"), QStringLiteral("1"));
        w->setCustomerText(QStringLiteral("Acme"));
        QCOMPARE(w->txtShipTo->text(), QStringLiteral("Acme Dock"));
        QCOMPARE(w->txtShipCity->text(), QStringLiteral("Springfield"));
        QCOMPARE(w->cmbShipState->currentText(), QStringLiteral("CA"));
        QCOMPARE(w->txtBillTo->text(), QStringLiteral("Acme AP"));
        QCOMPARE(w->cmbBillState->currentText(), QStringLiteral("NV"));
        QCOMPARE(w->cmbTerms->currentText(), QStringLiteral("Net 30"));
        QCOMPARE(w->txtDiscountPercent->text(), QStringLiteral("10"));
        QCOMPARE(w->txtTaxPercent->text(), QStringLiteral("8"));
        // The inactive rep is added to both lists, once, and chosen.
        QCOMPARE(w->cmbSalesRep->currentText(), QStringLiteral("Fred Former"));
        QCOMPARE(w->cmbSalesRepID->currentText(), QString::number(former));
        w->setCustomerText(QStringLiteral("Acme"));
        QCOMPARE(w->cmbSalesRep->count(), 2);
        QCOMPARE(w->cmbSalesRepID->count(), 2);

        fx::ScriptedMessages msgs;
        w->txtFreight->setText(QStringLiteral("10"));
        leave(w->txtFreight);
        w->txtMisc->setText(QStringLiteral("5"));
        leave(w->txtMisc);
        QCOMPARE(value(w->lblSubTotal), QStringLiteral("100"));
        QCOMPARE(value(w->lblTotal), QStringLiteral("113.4"));
        QCOMPARE(w->lblTotal->text(), QStringLiteral("$113.40"));
        QVERIFY(msgs.seen().isEmpty());
    }

    void customerValuesTheListsLackAreAddedAndChosen()
    {
        addRep(QStringLiteral("Sam Lee"));
        const qint64 second = addRep(QStringLiteral("Sam Lee"));
        addCustomer(QStringLiteral("Acme"), {}, {}, second);
        db::exec(QStringLiteral("UPDATE Customer SET Terms = 'COD', ShipState = 'TX'"));
        frmOrderEntry *w = open();
        QCOMPARE(w->cmbSalesRep->count(), 2);
        w->setCustomerText(QStringLiteral("Acme"));
        // Chosen by number: the second of the two with one name.
        QCOMPARE(w->cmbSalesRep->count(), 2);
        QCOMPARE(w->cmbSalesRepID->currentText(), QString::number(second));
        QCOMPARE(w->cmbSalesRep->currentIndex(), w->cmbSalesRepID->currentIndex());
        QCOMPARE(w->cmbTerms->currentText(), QStringLiteral("COD"));
        QCOMPARE(w->cmbShipState->currentText(), QStringLiteral("TX"));
        QCOMPARE(w->cmbShipState->findText(QStringLiteral("TX")), w->cmbShipState->currentIndex());
        QCOMPARE(w->cmbBillState->currentText(), QStringLiteral("NV"));
    }

    void anotherCustomerKeepsLinesAndResetsTheHeader()
    {
        addCustomer(QStringLiteral("Acme"), 10, 8);
        addCustomer(QStringLiteral("Birch"), 0, 5);
        frmOrderEntry *w = open();
        w->setCustomerText(QStringLiteral("Acme"));
        choose(w->cmbSalesType, QStringLiteral("Container"));
        enterLine(w, QStringLiteral("Chair"), QStringLiteral("2"));
        w->txtOrderNumber->setText(QStringLiteral("PO 1"));
        w->txtPayment->setText(QStringLiteral("5"));
        w->txtDownPaymentID->setText(QStringLiteral("9"));
        w->dtOrderDate->setDate(QDate(2026, 1, 1));
        w->txtFreight->setText(QStringLiteral("10"));
        w->setCustomerText(QStringLiteral("Birch"));
        QCOMPARE(column(w, 1), QStringList{QStringLiteral("Chair")});
        QCOMPARE(column(w, 6), QStringList{QStringLiteral("30")});
        QCOMPARE(w->cmbSalesType->currentText(), QStringLiteral("Container"));
        QCOMPARE(w->dtOrderDate->date(), QDate(2026, 12, 13));
        QVERIFY(w->txtOrderNumber->text().isEmpty());
        QVERIFY(w->txtPayment->text().isEmpty());
        QVERIFY(w->txtDownPaymentID->text().isEmpty());
        // Freight stays; the new customer's tax applies: (10 + 60) x 1.05.
        QCOMPARE(value(w->lblTotal), QStringLiteral("73.5"));

        // Without lines the sale type goes.
        frmOrderEntry *empty = w;
        select(empty, 1);
        fx::ScriptedMessages msgs;
        msgs.expect(
            Answer::Yes, QStringLiteral("Are you sure you want to delete line item 1?"), QStringLiteral("Delete Confirmation"));
        empty->btnRemove->click();
        QVERIFY(empty->cmbSalesType->isEnabled());
        empty->setCustomerText(QStringLiteral("Acme"));
        QCOMPARE(empty->cmbSalesType->currentIndex(), -1);
        QCOMPARE(value(empty->lblTotal), QStringLiteral("10.8"));
    }

    void addNewCustomerOpensCustomerEntry()
    {
        frmOrderEntry *w = open();
        w->cmbCustomer->setFocus();
        QTest::keyClick(w->cmbCustomer, '(');
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("(Add New Customer)"));
        QVERIFY(MainMod::CustomerEntryFromOrder);
        ChildForm *entry = m_db->mdi()->findWindow(QStringLiteral("frmCustomerEntry"));
        QVERIFY(entry);
        entry->closeForm();
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("(Add New Customer)"));
        // Customer Entry's hand-back: the new (even inactive) customer is chosen with its defaults.
        addCustomer(QStringLiteral("Zeta"), 3, 0);
        db::exec(QStringLiteral("UPDATE Customer SET Inactive = -1 WHERE Name = 'Zeta'"));
        IOrderEntry *entryPoint = w;
        entryPoint->BindCustomers();
        entryPoint->setCustomerText(QStringLiteral("Zeta"));
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Zeta"));
        QCOMPARE(w->txtDiscountPercent->text(), QStringLiteral("3"));
    }

    void customerEntryHandsTheNewCustomerBack()
    {
        const qint64 rep = addRep(QStringLiteral("Ann Active"));
        db::exec(QStringLiteral("INSERT INTO Zone (Name) VALUES ('North')"));
        frmOrderEntry *w = open();
        w->cmbCustomer->setFocus();
        QTest::keyClick(w->cmbCustomer, '(');
        auto *entry = qobject_cast<frmCustomerEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmCustomerEntry")));
        QVERIFY(entry);
        entry->cmbCustomer->setEditText(QStringLiteral("Zeta"));
        choose(entry->cmbState, QStringLiteral("CA"));
        choose(entry->cmbTerms, QStringLiteral("Net 30"));
        choose(entry->cmbSalesRep, QStringLiteral("Ann Active"));
        choose(entry->cmbZone, QStringLiteral("North"));
        entry->txtDiscount->setText(QStringLiteral("3"));
        entry->txtTaxRate->setText(QStringLiteral("7"));
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::OK);
        entry->btnSave->click();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QVERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmCustomerEntry")));
        QVERIFY(!MainMod::CustomerEntryFromOrder);
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Zeta"));
        QCOMPARE(w->txtDiscountPercent->text(), QStringLiteral("3"));
        QCOMPARE(w->txtTaxPercent->text(), QStringLiteral("7"));
        QCOMPARE(w->cmbTerms->currentText(), QStringLiteral("Net 30"));
        QCOMPARE(w->cmbSalesRepID->currentText(), QString::number(rep));
    }

    // ---------------------------------------------------------------- box checks

    void totalBoxesAreChecked_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("title"); // empty: accepted
        QTest::addColumn<QString>("after"); // a money box holds "0.00" as its amount, 0
        QTest::addColumn<QString>("total");
        QTest::newRow("freight abc") << "txtFreight"
                                     << "abc"
                                     << "Invalid Freight"
                                     << "0"
                                     << "0";
        QTest::newRow("freight empty") << "txtFreight"
                                       << ""
                                       << "Invalid Freight"
                                       << "0"
                                       << "0";
        QTest::newRow("freight 1,000") << "txtFreight"
                                       << "1,000"
                                       << ""
                                       << "1000"
                                       << "1000";
        QTest::newRow("misc x") << "txtMisc"
                                << "x"
                                << "Invalid Miscellaneous"
                                << "0"
                                << "0";
        QTest::newRow("misc 2.5") << "txtMisc"
                                  << "2.5"
                                  << ""
                                  << "2.5"
                                  << "2.5";
        QTest::newRow("discount abc") << "txtDiscountPercent"
                                      << "abc"
                                      << "Invalid Discount Percent"
                                      << "0"
                                      << "0";
        QTest::newRow("tax 5%") << "txtTaxPercent"
                                << "5%"
                                << "Invalid Tax Percent"
                                << "0.00"
                                << "0";
    }
    void totalBoxesAreChecked()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, title);
        QFETCH(QString, after);
        QFETCH(QString, total);
        frmOrderEntry *w = open();
        auto *edit = fx::find<QLineEdit>(w, box);
        edit->setText(typed);
        fx::ScriptedMessages msgs;
        if (!title.isEmpty())
            msgs.expect(Answer::OK, QStringLiteral("You must enter a numeric value."), title);
        leave(edit);
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(msgs.seen().size(), title.isEmpty() ? 0 : 1);
        QCOMPARE(value(edit), after);
        QCOMPARE(value(w->lblTotal), total);
    }

    void paymentIsCheckedAgainstTheTotal_data()
    {
        QTest::addColumn<QString>("freight");
        QTest::addColumn<QString>("tax");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("balance"); // empty: left as it was
        const QString tooMuch = QStringLiteral("Payment amount cannot be greater than Order Total.");
        QTest::newRow("equal") << "113.4"
                               << ""
                               << "113.40"
                               << ""
                               << "0";
        QTest::newRow("one cent more") << "113.4"
                                       << ""
                                       << "113.41" << tooMuch << "";
        QTest::newRow("abc") << "113.4"
                             << ""
                             << "abc"
                             << "Payment amount must be numeric."
                             << "";
        QTest::newRow("empty") << "113.4"
                               << ""
                               << ""
                               << ""
                               << "113.4";
        QTest::newRow("part") << "113.4"
                              << ""
                              << "$13.40"
                              << ""
                              << "100";
        // 10.833 shows as $10.83, 10.837 as $10.84: the payment meets the total as shown.
        QTest::newRow("total shown rounded down, equal") << "10"
                                                         << "8.33"
                                                         << "10.83"
                                                         << ""
                                                         << "0";
        QTest::newRow("total shown rounded down, a cent more") << "10"
                                                               << "8.33"
                                                               << "10.84" << tooMuch << "";
        QTest::newRow("total shown rounded up, equal") << "10"
                                                       << "8.37"
                                                       << "10.84"
                                                       << ""
                                                       << "0";
    }
    void paymentIsCheckedAgainstTheTotal()
    {
        QFETCH(QString, freight);
        QFETCH(QString, tax);
        QFETCH(QString, payment);
        QFETCH(QString, message);
        QFETCH(QString, balance);
        frmOrderEntry *w = open();
        w->txtFreight->setText(freight);
        w->txtTaxPercent->setText(tax);
        w->UpdateTotals();
        w->txtPayment->setText(payment);
        fx::ScriptedMessages msgs;
        if (!message.isEmpty())
            msgs.expect(Answer::OK, message, QStringLiteral("Invalid Entry"));
        leave(w->txtPayment);
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(value(w->txtOrderBalance), balance);
        if (!message.isEmpty())
            QCOMPARE(value(w->txtPayment), payment);
    }

    void repeatedOrderNumberWarns()
    {
        db::exec(QStringLiteral("INSERT INTO Orders (ID, OrderNumber) VALUES (1, 'O''Brien PO')"));
        frmOrderEntry *w = open();
        fx::ScriptedMessages msgs;
        w->txtOrderNumber->setText(QStringLiteral("O'Brien PO"));
        msgs.expect(
            Answer::OK, QStringLiteral("A previous order with this order number exists."), QStringLiteral("Order Number Exists"));
        leave(w->txtOrderNumber);
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(w->txtOrderNumber->text(), QStringLiteral("O'Brien PO"));
        // The order's own number, and an empty box, give no warning.
        w->lblID->setText(QStringLiteral("1"));
        leave(w->txtOrderNumber);
        w->txtOrderNumber->clear();
        w->lblID->clear();
        leave(w->txtOrderNumber);
        QCOMPARE(msgs.seen().size(), 1);
    }

    void directSale()
    {
        frmOrderEntry *w = open();
        fx::ScriptedMessages msgs;
        w->chkDirectSale->click();
        QVERIFY(w->chkDirectSale->isChecked());
        QVERIFY(!w->btnSaveShip->isEnabled());
        w->chkDirectSale->click();
        QVERIFY(w->btnSaveShip->isEnabled());
        QVERIFY(msgs.seen().isEmpty());
        w->lblStatus->setText(QStringLiteral("Partially Shipped"));
        msgs.expect(Answer::OK, QStringLiteral("You cannot select Direct Sale if this Order already has a shipment."),
            QStringLiteral("Invalid Selection"));
        w->chkDirectSale->click();
        QVERIFY(!w->chkDirectSale->isChecked());
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(msgs.seen().front().icon, Msg::Icon::None);
    }

    // ---------------------------------------------------------------- closing

    void closingTellsTheNeighbours_data()
    {
        QTest::addColumn<bool>("navigatorOpen");
        QTest::addColumn<bool>("fromShipment");
        QTest::addColumn<QStringList>("calls");
        QTest::newRow("neither") << false << false << QStringList{};
        QTest::newRow("navigator") << true << false << QStringList{QStringLiteral("UpdateGrids()")};
        QTest::newRow("shipment") << false << true << QStringList{QStringLiteral("RefreshAfterOrderEntry(70000)")};
        QTest::newRow("both") << true << true
                              << QStringList{QStringLiteral("UpdateGrids()"), QStringLiteral("RefreshAfterOrderEntry(70000)")};
    }
    void closingTellsTheNeighbours()
    {
        QFETCH(bool, navigatorOpen);
        QFETCH(bool, fromShipment);
        QFETCH(QStringList, calls);
        QStringList log;
        RecordingNavigator navigator(&log);
        RecordingShipmentEntry shipment(&log);
        const auto oldNavigator = Neighbours::orderNavigatorProvider();
        const auto oldShipment = Neighbours::shipmentEntryProvider();
        Neighbours::setOrderNavigator([&]() -> IOrderNavigator * { return &navigator; });
        Neighbours::setShipmentEntry([&]() -> IShipmentEntry * { return &shipment; });
        frmOrderEntry *w = open();
        IOrderEntry *entryPoint = w;
        entryPoint->setShipNum(70000);
        MainMod::OrderNavigatorOpen = navigatorOpen;
        MainMod::OrderEntryFromShipment = fromShipment;
        MainMod::CopyingOrder = true;
        w->btnExit->click();
        QCOMPARE(log, calls);
        QVERIFY(!MainMod::OrderEntryFromShipment);
        QVERIFY(!MainMod::CopyingOrder);
        QVERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmOrderEntry")));
        Neighbours::setOrderNavigator(oldNavigator);
        Neighbours::setShipmentEntry(oldShipment);
    }

    // ---------------------------------------------------------------- lines

    void itemIsPricedBySaleTypeAndRetainedPrice_data()
    {
        QTest::addColumn<QString>("salesType");
        QTest::addColumn<bool>("retains");
        QTest::addColumn<QVariant>("retainedWarehouse");
        QTest::addColumn<QVariant>("retainedFob");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("cost");
        QTest::newRow("Regular") << "Regular" << false << QVariant() << QVariant() << "40"
                                 << "22";
        QTest::newRow("Container") << "Container" << false << QVariant() << QVariant() << "30"
                                   << "15";
        QTest::newRow("another type") << "Showroom" << false << QVariant() << QVariant() << "30"
                                      << "15";
        QTest::newRow("retained, Regular") << "Regular" << true << QVariant(35) << QVariant(25) << "35"
                                           << "22";
        QTest::newRow("retained, Container") << "Container" << true << QVariant(35) << QVariant(25) << "25"
                                             << "15";
        QTest::newRow("retained at the other level only") << "Container" << true << QVariant(35) << QVariant() << "30"
                                                          << "15";
        QTest::newRow("customer keeps no prices") << "Regular" << false << QVariant(35) << QVariant(25) << "40"
                                                  << "22";
    }
    void itemIsPricedBySaleTypeAndRetainedPrice()
    {
        QFETCH(QString, salesType);
        QFETCH(bool, retains);
        QFETCH(QVariant, retainedWarehouse);
        QFETCH(QVariant, retainedFob);
        QFETCH(QString, price);
        QFETCH(QString, cost);
        addCustomer(QStringLiteral("Acme"), {}, {}, {}, retains);
        if (retainedWarehouse.isValid())
            db::exec(QStringLiteral("INSERT INTO CustomerPriceHistory (Customer, ItemID, WarehousePrice, FOBPrice) "
                                    "VALUES ('Acme', 1, ?, ?)"),
                {retainedWarehouse, retainedFob});
        frmOrderEntry *w = open();
        w->setCustomerText(QStringLiteral("Acme"));
        choose(w->cmbSalesType, salesType);
        w->setItemText(QStringLiteral("Chair"));
        QCOMPARE(value(w->txtPriceEach), price);
        QCOMPARE(w->txtCostEach->text(), cost);
        QCOMPARE(w->txtItemID->text(), QStringLiteral("1"));
        QCOMPARE(w->txtDescription->text(), QStringLiteral("Chair desc"));
        QCOMPARE(w->OriginalPrice.toPlainText(), price);
        w->txtQty->setText(QStringLiteral("3"));
        QCOMPARE(value(w->lblPriceExt), Money::fromText(price).times(3.0).toPlainText());
        QCOMPARE(w->txtCostExt->text(), Money::fromText(cost).times(3.0).toPlainText());
        QCOMPARE(w->lblCubesExt->text(), QStringLiteral("6"));
        QCOMPARE(w->lblWeightExt->text(), QStringLiteral("15"));
    }

    void lineRefusals_data()
    {
        QTest::addColumn<QString>("scenario");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("add new item") << "addNew"
                                      << "You must select an item to add."
                                      << "Invalid Item";
        QTest::newRow("no sale type") << "noSaleType"
                                      << "You must select a sale type before adding items."
                                      << "Select Sale Type";
        QTest::newRow("nothing entered") << "nothing"
                                         << "You must enter Item, Quantity, and Price before saving."
                                         << "Not Enough Information";
        QTest::newRow("kit of 0") << "kitZero"
                                  << "You must enter Item, Quantity, and Price before saving."
                                  << "Not Enough Information";
        QTest::newRow("kit without a sale type") << "kitNoType"
                                                 << "You must enter Item, Quantity, and Price before saving."
                                                 << "Not Enough Information";
        QTest::newRow("kit beyond 32 bits") << "kitHuge"
                                            << "You must enter Item, Quantity, and Price before saving."
                                            << "Not Enough Information";
        QTest::newRow("kit list left without a sale type") << "leaveKit"
                                                           << "You must select a sale type before adding items."
                                                           << "Select Sale Type";
        QTest::newRow("fraction") << "fraction"
                                  << "Quantity must be a whole number."
                                  << "Invalid Quantity";
        QTest::newRow("unchanged") << "unchanged"
                                   << "Line Item data has not changed."
                                   << "Cannot Change Item";
        QTest::newRow("description only") << "description"
                                          << "Line Item data has not changed."
                                          << "Cannot Change Item";
        QTest::newRow("other item") << "otherItem"
                                    << "You cannot change the item."
                                    << "Cannot Change Item";
        QTest::newRow("below shipped") << "belowShipped"
                                       << "Quantity ordered can't be less than quantity shipped."
                                       << "Cannot Change Item";
    }
    void lineRefusals()
    {
        QFETCH(QString, scenario);
        QFETCH(QString, text);
        QFETCH(QString, title);
        db::exec(QStringLiteral("INSERT INTO Kit (KitName, Status) VALUES ('Set', 'Active')"));
        db::exec(QStringLiteral("INSERT INTO KitItems (KitName, ItemID) VALUES ('Set', 3)"));
        frmOrderEntry *w = open();
        const bool withoutType = scenario == QLatin1String("noSaleType") || scenario == QLatin1String("kitNoType")
                                 || scenario == QLatin1String("leaveKit");
        if (scenario == QLatin1String("belowShipped")) {
            showStoredOrder(w, QStringLiteral("Open"), {9});
        } else if (!withoutType) {
            choose(w->cmbSalesType, QStringLiteral("Regular"));
            enterLine(w, QStringLiteral("Chair"), QStringLiteral("2"));
        }
        const QList<OrderLine> before(w->lineModel().lines().begin(), w->lineModel().lines().end());
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, text, title);
        if (scenario == QLatin1String("addNew")) {
            w->cmbItem->setCurrentIndex(0); // shown without its choice running
            w->btnInsert->click();
        } else if (scenario == QLatin1String("noSaleType")) {
            w->setItemText(QStringLiteral("Chair"));
        } else if (scenario == QLatin1String("nothing")) {
            w->btnInsert->click();
        } else if (scenario == QLatin1String("kitZero")) {
            choose(w->cmbKit, QStringLiteral("Set"));
            w->btnInsert->click();
        } else if (scenario == QLatin1String("kitNoType") || scenario == QLatin1String("kitHuge")) {
            choose(w->cmbKit, QStringLiteral("Set"));
            w->txtQty->setText(scenario == QLatin1String("kitHuge") ? QStringLiteral("3000000000") : QStringLiteral("2"));
            w->btnInsert->click();
        } else if (scenario == QLatin1String("leaveKit")) {
            choose(w->cmbKit, QStringLiteral("Set"));
            leave(w->cmbKit);
        } else if (scenario == QLatin1String("fraction")) {
            enterLine(w, QStringLiteral("Desk"), QStringLiteral("1.5"));
        } else {
            select(w, 1);
            QCOMPARE(w->lblItem->text(), QStringLiteral("1"));
            if (scenario == QLatin1String("description"))
                w->txtDescription->setText(QStringLiteral("changed"));
            if (scenario == QLatin1String("otherItem")) {
                w->setItemText(QStringLiteral("Desk"));
                w->txtQty->setText(QStringLiteral("2"));
                w->txtPriceEach->setText(QStringLiteral("40"));
            }
            if (scenario == QLatin1String("belowShipped"))
                w->txtQty->setText(QStringLiteral("8"));
            w->btnInsert->click();
        }
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(msgs.seen().front().icon, Msg::Icon::None);
        QCOMPARE(w->lineModel().count(), int(before.size()));
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(w->lineModel().at(i).cells(), before[i].cells());
    }

    void linesAreNumberedAndRemoved()
    {
        frmOrderEntry *w = open();
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        QVERIFY(w->cmbSalesType->isEnabled());
        enterLine(w, QStringLiteral("Chair"), QStringLiteral("1"));
        QVERIFY(!w->cmbSalesType->isEnabled());
        enterLine(w, QStringLiteral("Desk"), QStringLiteral("0")); // a quantity of 0 is a line
        enterLine(w, QStringLiteral("Lamp"), QStringLiteral("3"), QStringLiteral("9.5"));
        enterLine(w, QStringLiteral("Chair"), QStringLiteral("2"));
        QCOMPARE(column(w, 0), QStringList({"1", "2", "3", "4"}));
        QCOMPARE(column(w, 7), QStringList({"40", "0", "28.5", "80"}));
        QCOMPARE(value(w->lblSubTotal), QStringLiteral("148.5"));
        QCOMPARE(w->txtTotalCost->text(), QStringLiteral("66"));
        QCOMPARE(w->vsfgItems->displayText(1, 6), QStringLiteral("$40.00"));

        fx::ScriptedMessages msgs;
        select(w, 2);
        msgs.expect(
            Answer::No, QStringLiteral("Are you sure you want to delete line item 2?"), QStringLiteral("Delete Confirmation"));
        w->btnRemove->click();
        QCOMPARE(w->lineModel().count(), 4);
        select(w, 2);
        msgs.expect(
            Answer::Yes, QStringLiteral("Are you sure you want to delete line item 2?"), QStringLiteral("Delete Confirmation"));
        w->btnRemove->click();
        QCOMPARE(column(w, 0), QStringList({"1", "2", "3"}));
        QCOMPARE(column(w, 1), QStringList({"Chair", "Lamp", "Chair"}));
        QVERIFY(w->lblItem->text().isEmpty());
        QCOMPARE(value(w->lblSubTotal), QStringLiteral("148.5"));
        QVERIFY(!w->cmbSalesType->isEnabled());
        for (int i = 0; i < 3; ++i) {
            select(w, 1);
            msgs.expect(Answer::Yes);
            w->btnRemove->click();
        }
        QCOMPARE(w->lineModel().count(), 0);
        QVERIFY(w->cmbSalesType->isEnabled());
    }

    void changingALineKeepsItsNumberAndShowsOpen()
    {
        frmOrderEntry *w = open();
        showStoredOrder(w, QStringLiteral("Open"), {9, 0});
        select(w, 1);
        QCOMPARE(w->txtShipped->text(), QStringLiteral("9"));
        QCOMPARE(value(w->txtPriceEach), QStringLiteral("3"));
        w->txtQty->setText(QStringLiteral("10")); // as many as before: 9 shipped, 10 ordered
        w->txtPriceEach->setText(QStringLiteral("4"));
        w->btnInsert->click();
        QCOMPARE(column(w, 0), QStringList({"1", "2"}));
        QCOMPARE(column(w, 6), QStringList({"4", "3"}));
        QCOMPARE(column(w, 5), QStringList({"9", "0"}));
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Open"));
    }

    void storedLinesGoToTheRemovedList()
    {
        frmOrderEntry *w = open();
        showStoredOrder(w, QStringLiteral("Open"), {0, 0, 0});
        enterLine(w, QStringLiteral("Chair"), QStringLiteral("1"));
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::Yes);
        select(w, 4);
        w->btnRemove->click();
        QCOMPARE(w->lineModel().snapshot().size(), size_t(3));
        QVERIFY(w->lineModel().removedLines().empty());
        select(w, 2);
        w->btnRemove->click();
        QCOMPARE(w->lineModel().removedLines().size(), size_t(1));
        QCOMPARE(w->lineModel().removedLines().front().item, QStringLiteral("Stored 2"));
        QCOMPARE(w->lineModel().snapshot().size(), size_t(2));
        QCOMPARE(w->lineModel().snapshot()[1].item, QStringLiteral("Stored 3"));
    }

    void shippedOrderLinesCannotBeRemoved()
    {
        frmOrderEntry *w = open();
        showStoredOrder(w, QStringLiteral("Partially Shipped"), {0, 1});
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, QStringLiteral("One or more Shipments exists for this Order. The line item cannot be deleted."),
            QStringLiteral("Cannot Delete Line Item"));
        select(w, 1);
        w->btnRemove->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(w->lineModel().count(), 2);
    }

    void kitsInsertTheirActiveMembers_data()
    {
        QTest::addColumn<QString>("qty");
        QTest::addColumn<bool>("lastLineIsChair");
        QTest::addColumn<QStringList>("items");
        QTest::addColumn<QStringList>("quantities");
        QTest::newRow("twice listed") << "2" << false << QStringList{"Chair", "Lamp"} << QStringList{"4", "2"};
        QTest::newRow("first member merges") << "2" << true << QStringList{"Chair", "Lamp"} << QStringList{"5", "2"};
        QTest::newRow("2.5 gives 2") << "2.5" << false << QStringList{"Chair", "Lamp"} << QStringList{"4", "2"};
        QTest::newRow("3.5 gives 4") << "3.5" << false << QStringList{"Chair", "Lamp"} << QStringList{"8", "4"};
    }
    void kitsInsertTheirActiveMembers()
    {
        QFETCH(QString, qty);
        QFETCH(bool, lastLineIsChair);
        QFETCH(QStringList, items);
        QFETCH(QStringList, quantities);
        const qint64 old = addItem(QStringLiteral("Old"), 1, 1, 0, 0, 1);
        db::exec(QStringLiteral("INSERT INTO Kit (KitName, Status) VALUES ('Set', 'Active')"));
        for (qint64 id : {qint64(3), qint64(1), old, qint64(1)})
            db::exec(QStringLiteral("INSERT INTO KitItems (KitName, ItemID) VALUES ('Set', ?)"), {id});
        frmOrderEntry *w = open();
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        if (lastLineIsChair)
            enterLine(w, QStringLiteral("Chair"), QStringLiteral("1"));
        fx::ScriptedMessages msgs;
        choose(w->cmbKit, QStringLiteral("Set"));
        w->txtQty->setText(qty);
        w->btnInsert->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(column(w, 1), items);
        QCOMPARE(column(w, 4), quantities);
        QCOMPARE(column(w, 7).first(), QString::number(40 * quantities.first().toInt()));
        QCOMPARE(w->cmbKit->currentIndex(), -1);
        QCOMPARE(value(w->lblSubTotal), QString::number(40 * quantities[0].toInt() + 8 * quantities[1].toInt()));
    }

    void priceChangeIsOffered_data()
    {
        QTest::addColumn<QString>("salesType");
        QTest::addColumn<bool>("retains");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("answer");  // empty: no question
        QTest::addColumn<QVariant>("stored"); // the sale type's column: WarehousePrice for "Regular", else FOBPrice
        QTest::newRow("changed, Yes") << "Regular" << true << "33"
                                      << "Yes" << QVariant(33);
        QTest::newRow("changed, Yes, Container") << "Container" << true << "33"
                                                 << "Yes" << QVariant(33);
        QTest::newRow("changed, No") << "Regular" << true << "33"
                                     << "No" << QVariant();
        QTest::newRow("unchanged") << "Regular" << true << "40"
                                   << "" << QVariant();
        QTest::newRow("unchanged, Container") << "Container" << true << "30"
                                              << "" << QVariant();
        QTest::newRow("no retained prices") << "Regular" << false << "33"
                                            << "" << QVariant();
    }
    void priceChangeIsOffered()
    {
        QFETCH(QString, salesType);
        QFETCH(bool, retains);
        QFETCH(QString, price);
        QFETCH(QString, answer);
        QFETCH(QVariant, stored);
        addCustomer(QStringLiteral("Acme"), {}, {}, {}, retains);
        // Asked of a user without "Order Entry" too.
        fx::loginAs(QStringLiteral("User"), {}, QStringLiteral("clerk"));
        frmOrderEntry *w = open();
        w->setCustomerText(QStringLiteral("Acme"));
        choose(w->cmbSalesType, salesType);
        fx::ScriptedMessages msgs;
        if (!answer.isEmpty())
            msgs.expect(answer == QLatin1String("Yes") ? Answer::Yes : Answer::No,
                QStringLiteral("The price for this item and customer has been changed. Would you like to set this "
                               "as the default price for this customer and item?"),
                QStringLiteral("Set Price Change?"));
        enterLine(w, QStringLiteral("Chair"), QStringLiteral("1"), price);
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(msgs.seen().size(), answer.isEmpty() ? 0 : 1);
        const QSqlRecord row = db::firstRow(QStringLiteral("SELECT WarehousePrice, FOBPrice, Modified FROM CustomerPriceHistory "
                                                           "WHERE Customer = 'Acme' AND ItemID = 1"));
        QCOMPARE(row.isEmpty(), !stored.isValid());
        if (stored.isValid()) {
            const bool regular = salesType == QLatin1String("Regular");
            QCOMPARE(row.value(regular ? 0 : 1).toDouble(), stored.toDouble());
            QVERIFY(row.value(regular ? 1 : 0).isNull());
            QVERIFY(row.value(2).toString().startsWith(QStringLiteral("2026-12-13")));
        }
    }

    void quantityAvailableAtTheShipFromLocation()
    {
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor) VALUES (1, 'Main', 10, 4)"));
        frmOrderEntry *w = open();
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        choose(w->cmbLocationOE, QStringLiteral("Main"));
        w->setItemText(QStringLiteral("Chair"));
        QCOMPARE(w->lblQtyAvail->text(), QStringLiteral("6"));
        choose(w->cmbLocationOE, QStringLiteral("Annex"));
        QCOMPARE(w->lblQtyAvail->text(), QStringLiteral("6")); // until an item is chosen again
        w->setItemText(QStringLiteral("Chair"));
        QCOMPARE(w->lblQtyAvail->text(), QStringLiteral("0"));
    }

    void itemGoneSinceTheListWasFilled()
    {
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor) VALUES (3, 'Main', 10, 0)"));
        frmOrderEntry *w = open();
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        choose(w->cmbLocationOE, QStringLiteral("Main"));
        w->setItemText(QStringLiteral("Desk"));
        QCOMPARE(w->OriginalPrice.toPlainText(), QStringLiteral("100"));
        db::exec(QStringLiteral("DELETE FROM Item WHERE Name = 'Lamp'"));
        fx::ScriptedMessages msgs;
        w->setItemText(QStringLiteral("Lamp"));
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(w->cmbItem->currentText(), QStringLiteral("Lamp"));
        QVERIFY(value(w->txtPriceEach).isEmpty());
        QVERIFY(w->txtItemID->text().isEmpty());
        QVERIFY(w->OriginalPrice.isZero());
        QCOMPARE(w->lblQtyAvail->text(), QStringLiteral("0"));
    }

    void itemEntryHandsTheNewItemBack_data()
    {
        QTest::addColumn<QString>("salesType");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("with a sale type") << "Regular"
                                          << "Stool";
        QTest::newRow("without") << ""
                                 << "";
    }
    void itemEntryHandsTheNewItemBack()
    {
        QFETCH(QString, salesType);
        QFETCH(QString, chosen);
        db::exec(QStringLiteral("INSERT INTO Category (Name) VALUES ('Chairs')"));
        db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Acme')"));
        QTemporaryDir images;
        QDir(images.path()).mkdir(QStringLiteral("items"));
        MainMod::CompanySettings.ImageDirectory = images.path() + QLatin1Char('/');
        frmOrderEntry *w = open();
        if (!salesType.isEmpty())
            choose(w->cmbSalesType, salesType);
        w->setItemText(QStringLiteral("(Add New Item)"));
        QVERIFY(MainMod::ItemEntryFromOrder);
        auto *item = qobject_cast<frmItemEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmItemEntry")));
        QVERIFY(item);
        item->txtItem->setText(QStringLiteral("Stool"));
        item->cmbCategory->setCurrentText(QStringLiteral("Chairs"));
        item->cmbVendor->setCurrentText(QStringLiteral("Acme"));
        item->txtWarehousePrice->setText(QStringLiteral("12"));
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::OK);
        item->btnSave->click();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QVERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmItemEntry")));
        QVERIFY(w->cmbItem->findText(QStringLiteral("Stool")) > 0);
        QCOMPARE(w->cmbItem->currentText(), chosen);
        QCOMPARE(value(w->txtPriceEach), chosen.isEmpty() ? QString() : QStringLiteral("12"));
    }

    void containerOrderFromPurchaseOrderEntry()
    {
        frmOrderEntry *w = open();
        IOrderEntry *entryPoint = w;
        ContainerLine chair;
        chair.number = 1;
        chair.itemId = 1;
        chair.itemName = QStringLiteral("Chair");
        chair.description = QStringLiteral("Chair desc");
        chair.quantity = 5;
        chair.priceEach = Money::fromText(QStringLiteral("30"));
        chair.costEach = Money::fromText(QStringLiteral("15"));
        chair.cubesEach = 2;
        chair.weightEach = 5;
        chair.category = QStringLiteral("Chairs");
        entryPoint->MakeContainerOrder({chair});
        QCOMPARE(w->subWindow()->pos(), QPoint(twips(300), twips(300)));
        QCOMPARE(w->cmbSalesType->currentText(), QStringLiteral("Container"));
        QVERIFY(!w->cmbSalesType->isEnabled());
        QCOMPARE(w->txtAddedFromPO->text(), QStringLiteral("Yes"));
        QVERIFY(w->vsfgItems->isColHidden(10) && w->vsfgItems->isColHidden(11));
        QCOMPARE(value(w->lblSubTotal), QStringLiteral("150"));
        // The customer choice keeps the container type locked.
        addCustomer(QStringLiteral("Acme"));
        w->BindCustomers();
        w->setCustomerText(QStringLiteral("Acme"));
        QCOMPARE(w->cmbSalesType->currentText(), QStringLiteral("Container"));
        QVERIFY(!w->cmbSalesType->isEnabled());
    }
};

QTEST_MAIN(tst_orderentry)
#include "tst_orderentry.moc"
