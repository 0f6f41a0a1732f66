// Sales Order Entry's commands on the whole order, as a user works them: the saves with their
// refusals, questions, prints and hand-off; stored orders opened, copied and re-opened; the
// scanned batch and requisition loads; Close Order and Void Order.
#include "Fakes.h"
#include "Fixture.h"
#include "SalesData.h"

#include "db/Database.h"
#include "inventory/core/StockLedger.h"
#include "orders/frmOrderEntry.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MoneyEdit.h"
#include "shell/MDI.h"
#include "platform/Neighbours.h"
#include "platform/core/AppState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlRecord>
#include <QTabWidget>

using Msg::Answer;

// Drives one Sales Order Entry window per test against a fresh database, checking what each
// whole-order command writes, prints, hands to shipment entry and leaves on screen; init and
// cleanup bracket every test slot, so no state carries from one test to the next.
class tst_orderlifecycle : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    // Records every call the form makes on its neighbours (report prints, shipment entry's
    // SelectOrder, the scanned-order dialog's Open) and can be told to throw or to return a chosen
    // result; rebuilt in init after the login and settings, so each test starts with empty call
    // lists.
    std::unique_ptr<fx::FakeNeighbours> m_fakes;
    // Item name to database ID, filled by addItem and read by storeOrder and the spoken-for
    // checks; a name not added reads as 0, which storeOrder would then store as the line's item.
    QHash<QString, qint32> m_items;

    // Looks the window up through the MDI shell instead of keeping a pointer, so it returns null
    // once a save, void or close has shut the form; tests compare it with null or with the window
    // they opened.
    frmOrderEntry *window() { return qobject_cast<frmOrderEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmOrderEntry"))); }
    frmOrderEntry *open() { return qobject_cast<frmOrderEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmOrderEntry"))); }
    // Writes the same price into both FOBPrice and WarehousePrice, with FactoryCost 1 and
    // LandedCost 2, so an inserted line picks up the given price whichever of the two the form
    // reads; Inactive is stored as 1 or 0.
    qint32 addItem(const QString &name, double price, bool inactive = false)
    {
        const qint32 id = qint32(db::lastInsertId(
            db::exec(QStringLiteral("INSERT INTO Item (Name, FOBPrice, WarehousePrice, FactoryCost, LandedCost, Inactive) "
                                    "VALUES (?, ?, ?, 1, 2, ?)"),
                {name, price, price, inactive ? 1 : 0})));
        m_items.insert(name, id);
        return id;
    }
    // Matches the combo's item text exactly; when the text is absent, QVERIFY2 records a failure
    // naming it and returns from this helper, leaving the combo's index unchanged.
    static void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        QVERIFY2(i >= 0, qPrintable(text));
        box->setCurrentIndex(i);
    }
    // Only item, quantity and Insert are touched, so price and the line's other fields are
    // whatever the form fills in for the item (for Chair, 40).
    static void enterLine(frmOrderEntry *w, const QString &item, const QString &qty)
    {
        w->setItemText(item);
        w->txtQty->setText(qty);
        w->btnInsert->click();
    }
    // A new order for Acme at Main, Regular, with the lines given as "item:qty".
    frmOrderEntry *newOrder(const QStringList &lines)
    {
        // Customer is set as text, then location and sales type are picked from their lists before
        // any line goes in.
        frmOrderEntry *w = open();
        w->setCustomerText(QStringLiteral("Acme"));
        choose(w->cmbLocationOE, QStringLiteral("Main"));
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        for (const QString &l : lines)
            enterLine(w, l.section(QLatin1Char(':'), 0, 0), l.section(QLatin1Char(':'), 1));
        return w;
    }
    // The newest order is the highest ID; with no orders the NULL from MAX converts to 0.
    qint32 lastOrder() { return db::scalar(QStringLiteral("SELECT MAX(ID) FROM Orders")).toInt(); }
    // The table name goes in through arg because a bound placeholder can stand only for a value,
    // never for a table.
    static int count(const QString &table) { return db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); }
    // Each entry names the report with its arguments, such as "PrintPickTicket(5, PrintNow, 2)",
    // in the order the form asked for them.
    QStringList prints() const { return m_fakes->reports.calls; }
    // A stored order straight in the tables: lines "item:qty:shipped".
    qint32 storeOrder(const QString &status, const QStringList &lines, const QString &customer = QStringLiteral("Acme"))
    {
        // The header gets fixed values (PO-9, 2026-11-02, Main, Regular, Net 30, freight 7, Dock
        // 4, Reno, Acme AP, Call first); a null status is bound as a typed null string, so the
        // Status column holds NULL instead of an empty string.
        const qint32 id = qint32(db::lastInsertId(
            db::exec(QStringLiteral("INSERT INTO Orders (Status, Customer, OrderNumber, OrderDate, Location, SalesType, Terms, "
                                    "Freight, ShipTo, ShipToCity, BillTo, Memo, ShipDate) VALUES (?, ?, 'PO-9', '2026-11-02', "
                                    "'Main', 'Regular', 'Net 30', 7, 'Dock 4', 'Reno', 'Acme AP', 'Call first', '11/20/2026')"),
                {status.isNull() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(status), customer})));
        // Line numbers run 1, 2, 3 in the order the lines are given.
        int n = 0;
        // One shipment per stored order, created on the first line that has a shipped count and
        // shared by every later one.
        qint64 shipment = 0;
        for (const QString &l : lines) {
            // f.value(2) yields an empty string when no shipped count is given, which toInt turns
            // into 0; f[1] must be present.
            const QStringList f = l.split(QLatin1Char(':'));
            ++n;
            // Every stored line is priced at 10 each with cost 1 each, so CostExt equals the
            // quantity.
            db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, ItemName, Quantity, Shipped, PriceEach, "
                                    "Item, CostEach, CostExt) VALUES (?, ?, ?, ?, ?, 10, ?, 1, ?)"),
                {id, n, f[0], f[1].toInt(), f.value(2).toInt(), m_items.value(f[0]), f[1].toInt()});
            // Spoken-for stock at Main is raised by quantity minus shipped: "Chair:10:4" posts 6,
            // "Chair:8:-2" posts 10, "Desk:1" posts 1.
            StockLedger::post(m_items.value(f[0]), QStringLiteral("Main"), StockFigure::SpokenFor,
                f[1].toInt() - f.value(2).toInt(), QStringLiteral("setup"));
            // Any nonzero shipped count, negative included, gets a shipment line, so a reversed
            // line still appears as shipped history.
            if (f.value(2).toInt() != 0) {
                if (!shipment)
                    shipment = sales::addShipment(id);
                sales::addShipmentLine(shipment, id, n, f[2].toInt(), m_items.value(f[0]), f[0]);
            }
        }
        return id;
    }
    // Reads one grid column for every line; row 0 is never a line, so the loop starts at 1 and an
    // empty order gives an empty list.
    static QStringList column(frmOrderEntry *w, int col)
    {
        QStringList out;
        for (int r = 1; r < w->vsfgItems->rows(); ++r)
            out << w->vsfgItems->textMatrix(r, col);
        return out;
    }
    // Only the Main location's spoken-for figure is read, since every order here ships from Main.
    static qint64 spoken(qint32 item) { return StockLedger::figures(item, QStringLiteral("Main")).SpokenFor; }
    // The header boxes whose enabled state the copy and header-lock tests check together;
    // cmbSalesType is listed but both of those loops skip it, as it stays disabled on a stored
    // order.
    QList<QWidget *> headerControls(frmOrderEntry *w)
    {
        return {w->cmbCustomer, w->txtOrderNumber, w->cmbTerms, w->cmbSalesType, w->cmbSalesRep, w->dtOrderDate, w->txtShipDate,
            w->cmbShipMethod, w->txtReqShipDate, w->txtETA};
    }

private slots:
    // One-time setup for the whole run, before the per-test init.
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        // A new database per test, so rows, IDs and stock figures never carry over between tests.
        m_db = std::make_unique<fx::TestDb>();
        m_db->mdi()->show();
        fx::resetState();
        // The third argument is the name stored as EnteredBy; the save test expects "clerk" there.
        fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("clerk"));
        // Three different print quantities (pick ticket 2, sales order 3, invoice 4) let each
        // recorded print call show which setting it was given.
        AppState::CompanySettings.PickTicketPrintQty = 2;
        AppState::CompanySettings.SalesOrderPrintQty = 3;
        AppState::CompanySettings.InvoicePrintQty = 4;
        // Made after the login and settings so the fakes start from this test's state.
        m_fakes = std::make_unique<fx::FakeNeighbours>();
        m_items.clear();
        for (const char *l : {"Main", "Annex"})
            db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {QString::fromLatin1(l)});
        db::exec(QStringLiteral("INSERT INTO Term (Name) VALUES ('Net 30')"));
        // Acme has Net 30 terms and RetainItemPrice 0; Keeper's RetainItemPrice -1 is the customer
        // whose requisition load asks "Set Price Change?".
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive, RetainItemPrice, Terms) VALUES ('Acme', 0, 0, 'Net 30')"));
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive, RetainItemPrice) VALUES ('Keeper', 0, -1)"));
        // Prices differ per item (Chair 40, Desk 100, Lamp 8, Men's Chair 25) so a price shown in
        // the grid shows where it came from.
        addItem(QStringLiteral("Chair"), 40);
        addItem(QStringLiteral("Desk"), 100);
        addItem(QStringLiteral("Lamp"), 8);
        addItem(QStringLiteral("Men's Chair"), 25);
        // Stool is inactive; the scanned-batch test expects it to be reported as not found.
        addItem(QStringLiteral("Stool"), 5, true);
    }
    void cleanup()
    {
        // Windows close first, then the fakes, then the database: the reverse of the order init
        // built them in.
        m_db->closeWindows();
        m_fakes.reset();
        m_db.reset();
    }

    // ---------------------------------------------------------------- saves

    void saveAndCloseStoresCommitsPrintsAndCloses()
    {
        // Chair appears twice on purpose: the two Chair lines must stay separate lines rather than
        // merge.
        frmOrderEntry *w = newOrder({"Chair:2", "Desk:1", "Chair:3"});
        w->btnSave->click();
        // A plain Save closes the form once the order is stored.
        QVERIFY(!window());
        const qint32 id = lastOrder();
        // DateAdded reads the fixture's fixed date, 2026-12-13, and EnteredBy the login name from
        // init.
        QCOMPARE(db::scalar(QStringLiteral("SELECT Status || ' ' || DateAdded || ' ' || EnteredBy FROM Orders")).toString(),
            QStringLiteral("Open 2026-12-13 clerk"));
        QCOMPARE(db::column(QStringLiteral("SELECT ItemNumber || ':' || ItemName FROM OrderItems ORDER BY ItemNumber")),
            (QStringList{"1:Chair", "2:Desk", "3:Chair"}));
        // Spoken-for Chair is the sum of both Chair lines: 2 + 3 = 5.
        QCOMPARE(spoken(m_items.value("Chair")), 5);
        // One Adjustments row per line, all noted "Order <id> Entry": three lines give three rows.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Adjustments WHERE Notes = ?"),
                     {QStringLiteral("Order %1 Entry").arg(id)})
                     .toInt(),
            3);
        // A Regular order prints the pick ticket with PickTicketPrintQty 2, then the sales order
        // with SalesOrderPrintQty 3, in that order; no invoice is printed.
        QCOMPARE(prints(), (QStringList{QStringLiteral("PrintPickTicket(%1, PrintNow, 2)").arg(id),
                               QStringLiteral("PrintSalesOrder(%1, 3, PrintNow, )").arg(id)}));
    }

    // Amounts typed with fractions of a cent are kept as their boxes show them: freight and
    // down payment in cents, the price of one unit to four decimals; the total from those.
    void amountsStoredAsShown()
    {
        frmOrderEntry *w = newOrder({});
        w->setItemText(QStringLiteral("Chair"));
        w->txtQty->setText(QStringLiteral("2"));
        w->txtPriceEach->setText(QStringLiteral("12.345"));
        // The price box keeps up to four decimals, so 12.345 is shown whole and not rounded to
        // cents.
        QCOMPARE(w->txtPriceEach->text(), QStringLiteral("$12.345"));
        w->btnInsert->click();
        // Sends the FocusOut event that leaving the box by Tab would send, which makes the box
        // round and reformat what was typed.
        auto typeAndLeave = [](MoneyEdit *box, const QString &text) {
            box->setText(text);
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(box, &out);
        };
        // No expectations are scripted, so any message box the save raises is recorded and fails
        // the check below.
        fx::ScriptedMessages msgs;
        typeAndLeave(w->txtFreight, QStringLiteral("12.345"));
        typeAndLeave(w->txtPayment, QStringLiteral("12.345"));
        // Freight and payment round half up to cents once left: 12.345 becomes $12.35.
        QCOMPARE(w->txtFreight->text(), QStringLiteral("$12.35"));
        QCOMPARE(w->txtPayment->text(), QStringLiteral("$12.35"));
        // Total: 2 × 12.345 = 24.69 for the line, plus freight 12.35, gives $37.04.
        QCOMPARE(w->lblTotal->text(), QStringLiteral("$37.04"));
        // Balance is the total less the payment: 37.04 − 12.35 = $24.69.
        QCOMPARE(w->txtOrderBalance->text(), QStringLiteral("$24.69"));
        w->btnSave->click();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QVERIFY(!window());
        const QSqlRecord o = db::firstRow(QStringLiteral("SELECT Freight, Total FROM Orders"));
        QCOMPARE(Money::fromVariant(o.value(0)), Money::fromCents(1235));
        QCOMPARE(Money::fromVariant(o.value(1)), Money::fromCents(3704));
        const QSqlRecord l = db::firstRow(QStringLiteral("SELECT PriceEach, PriceExt FROM OrderItems"));
        // The stored price each keeps its four decimals, while the extension is stored as the
        // rounded 2469 cents.
        QCOMPARE(Money::fromVariant(l.value(0)), Money::fromText(QStringLiteral("12.345")));
        QCOMPARE(Money::fromVariant(l.value(1)), Money::fromCents(2469));
        // On an order that is not a direct sale, the payment typed is stored as a down payment row
        // for 1235 cents.
        QCOMPARE(Money::fromVariant(db::scalar(QStringLiteral("SELECT Amount FROM SODownPayment"))), Money::fromCents(1235));
    }

    // Each row names one thing the test breaks in an otherwise valid order, the exact refusal text
    // and the message icon; only the permission refusal carries an icon.
    void refusalsWriteNothing_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("icon");
        const QString required = QStringLiteral("Customer, Ship From, Line Items, and Freight are required");
        const int none = int(Msg::Icon::None);
        QTest::newRow("no permission") << "permission"
                                       << "You do not have permission to save this record." << int(Msg::Icon::Exclamation);
        QTest::newRow("empty freight") << "freight" << required << none;
        QTest::newRow("no lines") << "lines" << required << none;
        QTest::newRow("no ship-from") << "location" << required << none;
        QTest::newRow("direct sale without payment type")
            << "direct"
            << "Payment amount, payment type, and location are required for Direct Sales." << none;
    }
    void refusalsWriteNothing()
    {
        QFETCH(QString, change);
        QFETCH(QString, text);
        QFETCH(int, icon);
        if (change == "permission")
            fx::loginAs(QStringLiteral("User"), {QStringLiteral("Item Entry")}, QStringLiteral("viewer"));
        // The "lines" case starts with no lines; every other case has one Chair line.
        frmOrderEntry *w = newOrder(change == "lines" ? QStringList{} : QStringList{"Chair:2"});
        if (change == "freight")
            w->txtFreight->setText(QString());
        if (change == "location")
            w->cmbLocationOE->setCurrentIndex(-1);
        if (change == "direct") {
            // A direct sale with an amount but no payment type; the refusal names all three
            // fields.
            w->chkDirectSale->click();
            w->txtPayment->setText(QStringLiteral("80"));
        }
        fx::ScriptedMessages msgs;
        // The text must match in full, and the single OK answer closes the message.
        msgs.expect(Answer::OK, text);
        w->btnSave->click();
        // Checks the icon of the first message shown, the refusal itself.
        QCOMPARE(int(msgs.seen().first().icon), icon);
        // After every refusal the window stays open, with no order row, no stock adjustment and no
        // print.
        QCOMPARE(window(), w);
        QCOMPARE(count("Orders"), 0);
        QCOMPARE(count("Adjustments"), 0);
        QVERIFY(prints().isEmpty());
    }

    void containerQuestions_data()
    {
        QTest::addColumn<QString>("category");
        QTest::addColumn<QList<int>>("answers");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<bool>("pickTicket");
        // Answers are given in the order the form asks: with no category the first answer decides
        // whether to save at all, and a second one whether the pick ticket prints; with a category
        // only the pick ticket question comes.
        QTest::newRow("no category, No") << "" << QList<int>{int(Answer::No)} << false << false;
        QTest::newRow("no category, Yes, no pick ticket") << "" << QList<int>{int(Answer::Yes), int(Answer::No)} << true << false;
        QTest::newRow("category, pick ticket") << "Sofas" << QList<int>{int(Answer::Yes)} << true << true;
    }
    void containerQuestions()
    {
        QFETCH(QString, category);
        QFETCH(QList<int>, answers);
        QFETCH(bool, saved);
        QFETCH(bool, pickTicket);
        frmOrderEntry *w = open();
        w->setCustomerText(QStringLiteral("Acme"));
        choose(w->cmbLocationOE, QStringLiteral("Main"));
        // The questions come only for Container orders, so the sales type is picked before the
        // line goes in.
        choose(w->cmbSalesType, QStringLiteral("Container"));
        enterLine(w, QStringLiteral("Chair"), QStringLiteral("4"));
        if (!category.isEmpty())
            w->cmbProductCategory->setEditText(category);
        fx::ScriptedMessages msgs;
        for (int a : answers)
            msgs.expect(Answer(a));
        w->btnSave->click();
        // Every scripted answer must have been used, so each row's questions were all asked.
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(count("Orders"), saved ? 1 : 0);
        QCOMPARE(prints().filter("PrintPickTicket").size(), pickTicket ? 1 : 0);
        // A saved Container order always prints its sales order, whatever the pick ticket answer.
        QCOMPARE(prints().filter("PrintSalesOrder").size(), saved ? 1 : 0);
    }

    void failingStatementKeepsTheWindowAsItWas_data()
    {
        QTest::addColumn<bool>("directSale");
        QTest::addColumn<QString>("dropped");
        // Each row drops the table that one save statement writes to, so that statement fails
        // partway through the save.
        QTest::newRow("down payment") << false << "SODownPayment";
        QTest::newRow("direct sale's payment") << true << "Payments";
    }
    void failingStatementKeepsTheWindowAsItWas()
    {
        QFETCH(bool, directSale);
        QFETCH(QString, dropped);
        frmOrderEntry *w = newOrder({"Chair:2"});
        if (directSale) {
            // Ticking direct sale before the failing save checks that its preparation of ship
            // dates and shipped counts does not stay in the window.
            w->chkDirectSale->click();
            w->cmbPaymentType->setEditText(QStringLiteral("Cash"));
        }
        w->txtPayment->setText(QStringLiteral("50"));
        db::exec(QStringLiteral("DROP TABLE %1").arg(dropped));
        fx::ScriptedMessages msgs;
        // Whatever the error message reads, it is closed with OK.
        msgs.answerAll(Answer::OK);
        w->btnSave->click();
        // Exactly one message: the failure itself, with nothing after it.
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(window(), w);
        // No order ID is shown, so a later save would still store this order as new.
        QVERIFY(w->lblID->text().isEmpty());
        // Nothing stays in the database: no order, no shipment, and no spoken-for stock from the
        // lines already written.
        QCOMPARE(count("Orders"), 0);
        QCOMPARE(count("Shipment"), 0);
        QCOMPARE(spoken(m_items.value("Chair")), 0);
        QVERIFY(prints().isEmpty());
        // The direct sale's preparation stays out of the window.
        for (QLineEdit *box : {w->txtShipDate, w->txtReqShipDate, w->txtETA})
            QVERIFY2(box->text().isEmpty(), qPrintable(box->objectName()));
        // Column 5 is the shipped count; it stays 0 although a direct sale would ship the line.
        QCOMPARE(column(w, 5), QStringList{"0"});
        QCOMPARE(w->chkDirectSale->isChecked(), directSale);
    }

    void failingPrintKeepsTheSave()
    {
        // Only the pick ticket print throws; the sales order print goes through.
        m_fakes->reports.onCall = [](const QString &call) {
            if (call.startsWith(QLatin1String("PrintPickTicket")))
                throw std::runtime_error("The printer is out of paper.");
        };
        frmOrderEntry *w = newOrder({"Chair:2"});
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::OK);
        w->btnSaveShip->click();
        // The printer error is shown in a single message and the rest of the save still goes
        // ahead.
        QCOMPARE(msgs.seen().size(), 1);
        QVERIFY(msgs.texts().first().contains(QStringLiteral("out of paper")));
        // Stored and committed; the sales order still printed, the hand-off made, the window closed.
        QVERIFY(!window());
        const qint32 id = lastOrder();
        QCOMPARE(count("Orders"), 1);
        // Spoken-for Chair holds the line's 2, so the stock posting was kept despite the print
        // error.
        QCOMPARE(spoken(m_items.value("Chair")), 2);
        QCOMPARE(prints(), QStringList{QStringLiteral("PrintSalesOrder(%1, 3, PrintNow, )").arg(id)});
        // The hand-off passes the customer name and the new order ID to shipment entry.
        QCOMPARE(m_fakes->shipmentEntry.calls, QStringList{QStringLiteral("SelectOrder(Acme, %1)").arg(id)});
    }

    void saveAndShipHandsTheOrderOver_data()
    {
        QTest::addColumn<bool>("answer");
        QTest::newRow("chosen there") << true;
        QTest::newRow("cannot be chosen there") << false;
    }
    void saveAndShipHandsTheOrderOver()
    {
        QFETCH(bool, answer);
        // Sets what shipment entry's SelectOrder returns; both rows expect the same outcome.
        m_fakes->shipmentEntry.selectOrderResult = answer;
        frmOrderEntry *w = newOrder({"Chair:2"});
        w->btnSaveShip->click();
        QVERIFY(!window());
        QCOMPARE(m_fakes->shipmentEntry.calls, QStringList{QStringLiteral("SelectOrder(Acme, %1)").arg(lastOrder())});
        // Both prints happen, pick ticket and sales order, whether or not the order could be
        // chosen in shipment entry.
        QCOMPARE(prints().size(), 2);
    }

    void refusedSaveAndShipLeavesNoMark()
    {
        frmOrderEntry *w = newOrder({"Chair:2"});
        // Empty freight makes Save and Ship refuse with the required-fields message.
        w->txtFreight->setText(QString());
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK);
        w->btnSaveShip->click();
        // The refused Save and Ship must not leave the ship box ticked, or the next plain save
        // would hand the order over.
        QVERIFY(!w->chkShip->isChecked());
        w->txtFreight->setText(QStringLiteral("0"));
        // Freight "0" is accepted; this plain save must make no SelectOrder call.
        w->btnSave->click();
        QVERIFY(!window());
        QVERIFY(m_fakes->shipmentEntry.calls.isEmpty());
    }

    void directSalePrintsTheInvoiceOnly()
    {
        // What the printouts read: the status by the rule and the lines shipped.
        QStringList atPrint;
        // At each print, records the report name (the text before "("), the order's status and the
        // line's shipped count as the database holds them at that moment.
        m_fakes->reports.onCall = [&](const QString &call) {
            atPrint << call.section(QLatin1Char('('), 0, 0) + QLatin1Char(':')
                           + db::scalar(QStringLiteral("SELECT Status FROM Orders")).toString() + QLatin1Char(':')
                           + db::scalar(QStringLiteral("SELECT Shipped FROM OrderItems")).toString();
        };
        // An item name holding an apostrophe, checked below to reach ShipmentItems unchanged.
        frmOrderEntry *w = newOrder({"Men's Chair:2"});
        w->chkDirectSale->click();
        // Save and Ship is disabled once the order is a direct sale.
        QVERIFY(!w->btnSaveShip->isEnabled());
        w->txtPayment->setText(QStringLiteral("50"));
        w->cmbPaymentType->setEditText(QStringLiteral("Cash"));
        w->btnSave->click();
        QVERIFY(!window());
        const qint32 id = lastOrder();
        const int invoice = db::scalar(QStringLiteral("SELECT ID FROM Invoice")).toInt();
        // A direct sale prints the pick ticket (quantity 2) and the invoice (quantity 4) by
        // invoice ID; the sales order is not printed.
        QCOMPARE(prints(), (QStringList{QStringLiteral("PrintPickTicket(%1, PrintNow, 2)").arg(id),
                               QStringLiteral("PrintInvoice(%1, PrintNow, 4)").arg(invoice)}));
        QCOMPARE(db::scalar(QStringLiteral("SELECT Status FROM Orders")).toString(), QStringLiteral("Paid"));
        // Both printouts already read status Paid and 2 shipped, so the status and shipment are
        // written before any print.
        QCOMPARE(atPrint, (QStringList{"PrintPickTicket:Paid:2", "PrintInvoice:Paid:2"}));
        // Recording stops so later saves do not query through the callback.
        m_fakes->reports.onCall = nullptr;
        QCOMPARE(db::scalar(QStringLiteral("SELECT ItemName FROM ShipmentItems")).toString(), QStringLiteral("Men's Chair"));
        // The line is shipped in full, so nothing stays spoken for.
        QCOMPARE(spoken(m_items.value("Men's Chair")), 0);

        // Opened and saved again: shown unticked and disabled, nothing runs twice.
        frmOrderEntry *again = open();
        again->OpenOrder(id);
        QVERIFY(!again->chkDirectSale->isChecked());
        // A stored direct sale cannot be ticked or unticked again, and its save must not ship a
        // second time.
        QVERIFY(!again->chkDirectSale->isEnabled());
        again->btnSave->click();
        QCOMPARE(count("Shipment"), 1);
        // The stored DirectSale flag stays 1 though the box is shown unticked.
        QCOMPARE(db::scalar(QStringLiteral("SELECT DirectSale FROM Orders")).toInt(), 1);
    }

    // A direct sale at four-decimal prices, with discount and tax (and freight and misc.): the
    // grid's extensions, the subtotal and the Order Total the clerk is paid are what the invoice
    // bills, to the cent, and the payment of the total shown leaves nothing owed.
    void directSaleBillsTheTotalShown_data()
    {
        // Prices carry four decimals so each extension and total depends on how the form rounds;
        // the expected totals are fixed values.
        QTest::addColumn<QStringList>("lines"); // "item:qty:price each"
        QTest::addColumn<QString>("freight");
        QTest::addColumn<QString>("misc");
        QTest::addColumn<QString>("total");
        QTest::newRow("one line") << QStringList{"Chair:1:3.3333"} << "0"
                                  << "0"
                                  << "3.21";
        QTest::newRow("four lines with freight and misc.")
            << QStringList{"Chair:3:3.3333", "Desk:2:12.3456", "Lamp:5:3.3333", "Men's Chair:4:2.6667"} << "12.34"
            << "5.67"
            << "79.19";
    }
    void directSaleBillsTheTotalShown()
    {
        QFETCH(QStringList, lines);
        QFETCH(QString, freight);
        QFETCH(QString, misc);
        QFETCH(QString, total);
        // A customer with a discount of 10 and a tax rate of 7.25, so both enter the totals.
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive, RetainItemPrice, Terms, Discounts, TaxRate) "
                                "VALUES ('Acme Supply', 0, 0, 'Net 30', 10, 7.25)"));
        frmOrderEntry *w = open();
        w->setCustomerText(QStringLiteral("Acme Supply"));
        choose(w->cmbLocationOE, QStringLiteral("Main"));
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        for (const QString &l : lines) {
            w->setItemText(l.section(QLatin1Char(':'), 0, 0));
            w->txtQty->setText(l.section(QLatin1Char(':'), 1, 1));
            // The typed price replaces the item's list price for the line.
            w->txtPriceEach->setText(l.section(QLatin1Char(':'), 2, 2));
            w->btnInsert->click();
        }
        // Same focus-out step as in amountsStoredAsShown, so freight and misc. are rounded before
        // the total is read.
        const auto typeAndLeave = [](MoneyEdit *box, const QString &text) {
            box->setText(text);
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QCoreApplication::sendEvent(box, &out);
        };
        fx::ScriptedMessages msgs;
        typeAndLeave(w->txtFreight, freight);
        typeAndLeave(w->txtMisc, misc);
        // The Order Total shown must equal the expected amount before direct sale is ticked.
        QCOMPARE(w->lblTotal->amount(), std::optional<Money>(Money::fromText(total)));
        // Column 7 holds each line's extension as shown; it and the subtotal are captured before
        // the save so they are compared with what is stored.
        const QStringList extensions = column(w, 7);
        const std::optional<Money> subtotal = w->lblSubTotal->amount();
        w->chkDirectSale->click();
        // The payment is the shown total's own text, so the direct sale is paid exactly in full.
        typeAndLeave(w->txtPayment, w->lblTotal->valueText());
        w->cmbPaymentType->setEditText(QStringLiteral("Check"));
        w->btnSave->click();
        // Any message, such as an amount mismatch, fails the test and shows its text.
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QVERIFY(!window());

        const QSqlRecord invoice = db::firstRow(QStringLiteral("SELECT Subtotal, Total FROM Invoice"));
        QCOMPARE(Money::fromVariant(invoice.value(0)), *subtotal);
        QCOMPARE(Money::fromVariant(invoice.value(1)), Money::fromText(total));
        // Every stored extension is read through Money::fromText and back to plain text, so both
        // sides compare in one format.
        const auto amounts = [](const QString &sql) {
            QStringList out;
            for (const QString &ext : db::column(sql))
                out << Money::fromText(ext).toPlainText();
            return out;
        };
        const QStringList billed = amounts(QStringLiteral("SELECT PriceExt FROM ShipmentItems ORDER BY OrderLineItem"));
        // The invoice's shipment lines bill the same extensions the grid showed, in line order.
        QCOMPARE(extensions, billed);
        // The order stores what it showed.
        const QSqlRecord order = db::firstRow(QStringLiteral("SELECT SubTotal, Total FROM Orders"));
        QCOMPARE(Money::fromVariant(order.value(0)), *subtotal);
        QCOMPARE(Money::fromVariant(order.value(1)), Money::fromText(total));
        QCOMPARE(amounts(QStringLiteral("SELECT PriceExt FROM OrderItems ORDER BY ItemNumber")), billed);
        // The payments add up to the total shown, so the order ends Paid.
        QCOMPARE(Money::fromVariant(db::scalar(QStringLiteral("SELECT SUM(Amount) FROM Payments"))), Money::fromText(total));
        QCOMPARE(db::scalar(QStringLiteral("SELECT Status FROM Orders")).toString(), QStringLiteral("Paid"));
    }

    // ---------------------------------------------------------------- stored orders

    // A line with 2 shipped at cost 6 chosen, the item list moved to Desk and back to Chair: the
    // line's own values come back, and the change keeps its cost, cubes, weight and the rest.
    void itemListMovedAwayAndBack()
    {
        // Chair: 4 ordered, 2 shipped, so 2 are spoken for before the change.
        const qint32 id = storeOrder(QStringLiteral("Open"), {"Chair:4:2"});
        db::exec(QStringLiteral("UPDATE OrderItems SET CostEach = 6, CostExt = 24, CubesEach = 2.5, WeightEach = 10, "
                                "VendorPartNumber = 'C-1', Category = 'Seating', ItemDescription = 'Oak chair'"));
        frmOrderEntry *w = open();
        w->OpenOrder(id);
        w->vsfgItems->setRow(0);
        w->vsfgItems->setRow(1);
        // setCurrentIndex alone does not emit activated, so the lambda emits it as a user's pick
        // would.
        auto pick = [w](const QString &item) {
            choose(w->cmbItem, item);
            emit w->cmbItem->activated(w->cmbItem->currentIndex());
        };
        pick(QStringLiteral("Desk"));
        // Desk is a different item than the line's, so the line's stored cost is not shown.
        QCOMPARE(w->txtCostEach->text(), QString());
        pick(QStringLiteral("Chair"));
        // Picking the line's own item again brings back its stored quantity, cost, description and
        // shipped count.
        QCOMPARE(w->txtQty->text(), QStringLiteral("4"));
        QCOMPARE(w->txtCostEach->text(), QStringLiteral("6"));
        QCOMPARE(w->txtDescription->text(), QStringLiteral("Oak chair"));
        QCOMPARE(w->txtShipped->text(), QStringLiteral("2"));
        w->txtQty->setText(QStringLiteral("12"));
        w->txtPriceEach->setText(QStringLiteral("10"));
        w->btnInsert->click();
        fx::ScriptedMessages msgs;
        // Answers No to any question the save raises.
        msgs.answerAll(Answer::No);
        w->btnSave->click();
        const QSqlRecord l = db::firstRow(QStringLiteral("SELECT * FROM OrderItems WHERE OrderID = ?"), {id});
        QCOMPARE(l.value("Quantity").toDouble(), 12.0);
        QCOMPARE(l.value("Shipped").toInt(), 2);
        QCOMPARE(l.value("CostEach").toDouble(), 6.0);
        QCOMPARE(l.value("CubesEach").toDouble(), 2.5);
        QCOMPARE(l.value("WeightEach").toDouble(), 10.0);
        QCOMPARE(l.value("VendorPartNumber").toString(), QStringLiteral("C-1"));
        QCOMPARE(l.value("Category").toString(), QStringLiteral("Seating"));
        QCOMPARE(l.value("ItemDescription").toString(), QStringLiteral("Oak chair"));
        // TotalCost is 12 × the kept cost 6 = 72.
        QCOMPARE(db::scalar(QStringLiteral("SELECT TotalCost FROM Orders WHERE ID = ?"), {id}).toDouble(), 72.0);
        // Spoken-for is the new quantity less shipped: 12 − 2 = 10.
        QCOMPARE(spoken(m_items.value("Chair")), 10);
    }

    void openOrderShowsTheStoredOrder()
    {
        const qint32 rep = fx::addUser(
            QStringLiteral("Old Rep"), QString(), QStringLiteral("x"), QStringLiteral("Sales Rep"), {}, true);
        // An inactive customer, which must still be shown and listed for an order that names it.
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES ('Gone Co', 1)"));
        // A null status is shown as "Open".
        const qint32 id = storeOrder(QString(), {"Chair:4", "Desk:1"}, QStringLiteral("Gone Co"));
        db::exec(QStringLiteral("UPDATE Orders SET SalesRep = ? WHERE ID = ?"), {rep, id});
        db::exec(
            QStringLiteral("INSERT INTO SODownPayment (OrderID, Amount, PaymentMethod, CheckNo) VALUES (?, 25, 'Check', '77')"),
            {id});
        // A second down payment row for the same order; the window shows the first one's 25 and
        // check number 77.
        db::exec(QStringLiteral("INSERT INTO SODownPayment (OrderID, Amount) VALUES (?, 99)"), {id});
        frmOrderEntry *w = open();
        w->OpenOrder(id);
        QCOMPARE(w->lblID->text(), QString::number(id));
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Open"));
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Gone Co"));
        // The customer is an actual item in the list, at the current index, not just edit text.
        QCOMPARE(w->cmbCustomer->findText(QStringLiteral("Gone Co")), w->cmbCustomer->currentIndex());
        QCOMPARE(w->cmbSalesRep->currentText(), QStringLiteral("Old Rep"));
        QCOMPARE(w->txtOrderNumber->text(), QStringLiteral("PO-9"));
        QCOMPARE(w->dtOrderDate->date(), QDate(2026, 11, 2));
        QCOMPARE(w->txtLocationOE->text(), QStringLiteral("Main"));
        QCOMPARE(w->txtShipTo->text(), QStringLiteral("Dock 4"));
        QCOMPARE(w->txtShipCity->text(), QStringLiteral("Reno"));
        QCOMPARE(w->txtMemo->text(), QStringLiteral("Call first"));
        QCOMPARE(w->txtPayment->valueText(), QStringLiteral("25"));
        QCOMPARE(w->txtCheckNumber->text(), QStringLiteral("77"));
        QCOMPARE(column(w, 1), (QStringList{"Chair", "Desk"}));
        QCOMPARE(int(w->lineModel().snapshot().size()), 2);
        // A stored order's sales type cannot be changed.
        QVERIFY(!w->cmbSalesType->isEnabled());
        // Opening it again lists the customer and rep once.
        w->OpenOrder(id);
        QCOMPARE(w->cmbSalesRep->findText(QStringLiteral("Old Rep")), w->cmbSalesRep->currentIndex());
        int n = 0;
        for (int i = 0; i < w->cmbCustomer->count(); ++i)
            n += w->cmbCustomer->itemText(i) == QLatin1String("Gone Co");
        QCOMPARE(n, 1);
        // An unknown number changes nothing.
        frmOrderEntry::CopyingOrder = true;
        w->OpenOrder(9999);
        // Order 9999 does not exist, so the window still shows the earlier order.
        QCOMPARE(w->lblID->text(), QString::number(id));
        QVERIFY(!frmOrderEntry::CopyingOrder);
    }

    void copyBecomesANewOrder()
    {
        // A partly shipped source, 4 of 10 Chair shipped, with a down payment of 100.
        const qint32 id = storeOrder(QStringLiteral("Partially Shipped"), {"Chair:10:4", "Desk:2"});
        db::exec(QStringLiteral("INSERT INTO SODownPayment (OrderID, Amount) VALUES (?, 100)"), {id});
        frmOrderEntry *w = open();
        // The flag must be set before OpenOrder, which reads it and clears it.
        frmOrderEntry::CopyingOrder = true;
        w->OpenOrder(id);
        QVERIFY(!frmOrderEntry::CopyingOrder);
        // The copy has no ID, status Open, the fixture's date, shipped counts of 0 and no down
        // payment.
        QVERIFY(w->lblID->text().isEmpty());
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Open"));
        QCOMPARE(w->dtOrderDate->date(), QDate(2026, 12, 13));
        QCOMPARE(column(w, 5), (QStringList{"0", "0"}));
        QVERIFY(w->txtDownPaymentID->text().isEmpty());
        QCOMPARE(w->txtPayment->valueText(), QString());
        // Unlike the partly shipped source, the copy's header is editable, sales type apart.
        for (QWidget *c : headerControls(w))
            if (c != w->cmbSalesType)
                QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
        w->btnSave->click();
        QVERIFY(!window());
        const qint32 copy = lastOrder();
        QVERIFY(copy != id);
        // Only the source's down payment exists; the copy's save adds none.
        QCOMPARE(db::column(QStringLiteral("SELECT OrderID || ':' || Amount FROM SODownPayment ORDER BY ID")),
            (QStringList{QStringLiteral("%1:100").arg(id)}));
        // Saving the copy leaves the source's status as it was.
        QCOMPARE(db::scalar(QStringLiteral("SELECT Status FROM Orders WHERE ID = ?"), {id}).toString(),
            QStringLiteral("Partially Shipped"));
    }

    void closedOrderIsViewOnlyUntilReopened()
    {
        const qint32 id = storeOrder(QStringLiteral("Closed"), {"Chair:4"});
        frmOrderEntry *w = open();
        w->OpenOrder(id);
        for (QWidget *c : std::initializer_list<QWidget *>{
                 w->btnSave, w->btnVoid, w->cmbCustomer, w->txtFreight, w->cmbItem, w->btnInsert, w->lblStatus})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        // A closed order can still be looked through and reopened, with the grid and tabs enabled.
        for (QWidget *c : std::initializer_list<QWidget *>{w->btnOpenOrder, w->btnExit, w->vsfgItems, w->tbsInfo})
            QVERIFY2(c->isEnabled(), qPrintable(c->objectName()));
        {
            // The inner scope ends this message script before the next one is made.
            fx::ScriptedMessages msgs;
            msgs.expect(Answer::No, QStringLiteral("Are you sure you want to open this order?"),
                QStringLiteral("Open Order Confirmations"));
            w->btnOpenOrder->click();
            // Answering No leaves the order closed.
            QCOMPARE(w->lblStatus->text(), QStringLiteral("Closed"));
        }
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::Yes);
        w->btnOpenOrder->click();
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Open"));
        QVERIFY(w->btnSave->isEnabled());
        QVERIFY(w->cmbCustomer->isEnabled());
        // Reopening makes header and save editable but keeps direct sale, the total and sales type
        // disabled.
        QVERIFY(!w->chkDirectSale->isEnabled());
        QVERIFY(!w->lblTotal->isEnabled());
        QVERIFY(!w->cmbSalesType->isEnabled());
        // Reopening changes only the window; the stored status stays Closed until a save.
        QCOMPARE(db::scalar(QStringLiteral("SELECT Status FROM Orders")).toString(), QStringLiteral("Closed"));

        // The same window re-used for another order starts editable.
        const qint32 other = storeOrder(QStringLiteral("Open"), {"Desk:1"});
        // The closed order is opened first so the next order opens in a window that was locked.
        w->OpenOrder(id);
        w->OpenOrder(other);
        QVERIFY(w->btnSave->isEnabled());
        QVERIFY(w->cmbCustomer->isEnabled());
    }

    void movedDownPaymentIsShownReadOnly_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("open order") << "Open";
        QTest::newRow("closed order opened again") << "Closed";
    }
    void movedDownPaymentIsShownReadOnly()
    {
        QFETCH(QString, status);
        // The same down payment row is checked on an open order and on a closed order reopened in
        // the window.
        const qint32 id = storeOrder(status, {"Chair:4"});
        // MovedToPayment 1 marks the down payment as already moved to a payment.
        db::exec(QStringLiteral("INSERT INTO SODownPayment (OrderID, Amount, PaymentMethod, CheckNo, MovedToPayment) "
                                "VALUES (?, 30, 'Check', '12', 1)"),
            {id});
        frmOrderEntry *w = open();
        w->OpenOrder(id);
        fx::ScriptedMessages msgs;
        if (status == QLatin1String("Closed")) {
            msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to open this order?"));
            w->btnOpenOrder->click();
        }
        QCOMPARE(w->txtPayment->valueText(), QStringLiteral("30"));
        // The moved down payment's amount, type and check number are shown but cannot be edited,
        // while freight stays editable.
        for (QWidget *c : std::initializer_list<QWidget *>{w->txtPayment, w->cmbPaymentType, w->txtCheckNumber})
            QVERIFY2(!c->isEnabled(), qPrintable(c->objectName()));
        QVERIFY(w->txtFreight->isEnabled());
        w->btnSave->click();
        QVERIFY(!window());
        // The save leaves the moved row exactly as stored.
        QCOMPARE(db::column(QStringLiteral("SELECT Amount || ':' || PaymentMethod || ':' || CheckNo || ':' || MovedToPayment "
                                           "FROM SODownPayment")),
            QStringList{"30:Check:12:1"});
    }

    void headerLock_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("locked");
        // The header locks when any line has a positive shipped count; 0 or a negative (reversed)
        // count leaves it open.
        QTest::newRow("shipped 5 and 0") << QStringList{"Chair:8:5", "Desk:2:0"} << true;
        QTest::newRow("nothing shipped") << QStringList{"Chair:8:0"} << false;
        QTest::newRow("shipment reversed") << QStringList{"Chair:8:-2", "Desk:2:0"} << false;
    }
    void headerLock()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, locked);
        frmOrderEntry *w = open();
        w->OpenOrder(storeOrder(QStringLiteral("Partially Shipped"), lines));
        for (QWidget *c : headerControls(w))
            QVERIFY2(c == w->cmbSalesType || c->isEnabled() == !locked, qPrintable(c->objectName()));
        // Ship-from location and requested delivery date stay editable even on a locked header.
        QVERIFY(w->cmbLocationOE->isEnabled());
        QVERIFY(w->txtReqDeliveryDate->isEnabled());
    }

    // ---------------------------------------------------------------- loads

    void scannedBatchLoadsAndIsDeletedBySave()
    {
        auto scan = [](const QString &date, const QString &item, int qty) {
            db::exec(QStringLiteral("INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, Qty) "
                                    "VALUES ('BC-1', ?, 'Container', ?, ?)"),
                {date, item, qty});
        };
        // The 12/1 batch mixes rows that load (Lamp, two Chair rows) with a lower-case "chair",
        // the inactive Stool and Sofa, which is no item at all.
        for (const auto &[item, qty] : std::initializer_list<std::pair<const char *, int>>{
                 {"Lamp", 3}, {"Chair", 1}, {"Chair", 2}, {"chair", 9}, {"Stool", 1}, {"Sofa", 1}})
            scan(QStringLiteral("12/1/2026"), QString::fromLatin1(item), qty);
        // A second batch under the same order number on another date.
        scan(QStringLiteral("12/5/2026"), QStringLiteral("Desk"), 4);

        frmOrderEntry *w = open();
        {
            fx::ScriptedMessages msgs;
            // With no customer the load is refused and the dialog never opens.
            msgs.expect(Answer::OK, QStringLiteral("You must select a Customer before loading a BC scanned Order."),
                QStringLiteral("No Customer Selected"));
            w->btnLoadBCOrder->click();
            QVERIFY(m_fakes->bcOrderDialog.calls.isEmpty());
        }
        w->setCustomerText(QStringLiteral("Acme"));
        choose(w->cmbLocationOE, QStringLiteral("Main"));
        choose(w->cmbSalesType, QStringLiteral("Regular"));
        // A typed line in place before any load, to check that loads append after it.
        enterLine(w, QStringLiteral("Desk"), QStringLiteral("1"));
        w->btnLoadBCOrder->click();
        QCOMPARE(m_fakes->bcOrderDialog.calls, QStringList{QStringLiteral("Open()")});
        // The window is disabled while the scanned-order dialog is open.
        QVERIFY(!w->isEnabled());

        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::OK);
        // Each SetBCOrderLoaded then LoadBCOrd adds one batch: 12/5 first, then 12/1.
        w->SetBCOrderLoaded(QStringLiteral("BC-1"), QStringLiteral("12/5/2026"), QStringLiteral("Container"));
        w->LoadBCOrd();
        w->SetBCOrderLoaded(QStringLiteral("BC-1"), QStringLiteral("12/1/2026"), QStringLiteral("Container"));
        w->LoadBCOrd();
        // Re-enables the window, as nothing else in this test does.
        w->setFormEnabled(true);
        // Loading a batch sets the sales type and order number from its rows.
        QCOMPARE(w->cmbSalesType->currentText(), QStringLiteral("Container"));
        QCOMPARE(w->txtOrderNumber->text(), QStringLiteral("BC-1"));
        // The typed Desk, the 12/5 Desk, then the 12/1 rows as two Chair lines and Lamp, although
        // Lamp was inserted first; the two Chair rows stay separate lines.
        QCOMPARE(column(w, 1), (QStringList{"Desk", "Desk", "Chair", "Chair", "Lamp"}));
        // Line numbers stay consecutive across the typed line and both batches.
        QCOMPARE(column(w, 0), (QStringList{"1", "2", "3", "4", "5"}));
        // Sorted because the test does not fix the order of the three not-found messages; matching
        // is case-sensitive, so "chair" is not found.
        QStringList notFound = msgs.texts();
        notFound.sort();
        QCOMPARE(notFound,
            (QStringList{"Item: Sofa not found in list.", "Item: Stool not found in list.", "Item: chair not found in list."}));
        // Both batches go with the save: the rows that became lines; the others stay for a later load.
        msgs.clear();
        msgs.answerAll(Answer::Yes);
        // A Container order with a category, so the save asks only the pick ticket question.
        w->cmbProductCategory->setEditText(QStringLiteral("Sofas"));
        w->btnSave->click();
        QVERIFY(!window());
        // The save deletes the rows that became lines from both batches, leaving the three that
        // never loaded.
        QStringList kept = db::column(QStringLiteral("SELECT ItemName FROM OrderItemBC ORDER BY rowid"));
        kept.sort();
        QCOMPARE(kept, (QStringList{"Sofa", "Stool", "chair"}));
    }

    void closingUnsavedKeepsTheBatch()
    {
        db::exec(QStringLiteral("INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, Qty) "
                                "VALUES ('BC-2', '12/1/2026', 'Regular', 'Lamp', 1)"));
        frmOrderEntry *w = open();
        w->setCustomerText(QStringLiteral("Acme"));
        w->SetBCOrderLoaded(QStringLiteral("BC-2"), QStringLiteral("12/1/2026"), QStringLiteral("Regular"));
        w->LoadBCOrd();
        QCOMPARE(column(w, 1), QStringList{"Lamp"});
        // Closing without a save leaves the loaded row stored.
        w->closeForm();
        QCOMPARE(count("OrderItemBC"), 1);
    }

    // A typed Chair line and a scanned Chair row loaded as a second line; that line removed: the
    // window says the scanned row stays, and the save leaves it stored, though a line holds Chair.
    void scannedLineRemovedStays()
    {
        db::exec(QStringLiteral("INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, Qty) "
                                "VALUES ('BC-5', '12/1/2026', 'Regular', 'Chair', 2)"));
        frmOrderEntry *w = newOrder({"Chair:7"});
        w->SetBCOrderLoaded(QStringLiteral("BC-5"), QStringLiteral("12/1/2026"), QStringLiteral("Regular"));
        w->LoadBCOrd();
        QCOMPARE(column(w, 1), (QStringList{"Chair", "Chair"}));
        // Row 2 is the scanned Chair line.
        w->vsfgItems->setRow(2);
        fx::ScriptedMessages msgs;
        msgs.expect(
            Answer::Yes, QStringLiteral("Are you sure you want to delete line item 2?"), QStringLiteral("Delete Confirmation"));
        msgs.expect(Answer::OK,
            QStringLiteral("This line was loaded from a scanned order; its scanned row is not saved with the order and stays "
                           "stored for a later Load BC Order."),
            QStringLiteral("Scanned Order Line Kept"));
        w->btnRemove->click();
        // Both the delete confirmation and the kept-row notice were shown.
        QVERIFY(!msgs.pendingExpectations());
        msgs.answerAll(Answer::Yes);
        w->btnSave->click();
        QVERIFY(!window());
        QCOMPARE(db::column(QStringLiteral("SELECT ItemName || ':' || Qty FROM OrderItemBC")), QStringList{"Chair:2"});
        // Only the typed 7 Chair are spoken for; the removed scanned line adds nothing.
        QCOMPARE(spoken(m_items.value("Chair")), 7);
    }

    void requisitionFillsTheOrder_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<bool>("asks");
        QTest::addColumn<bool>("repGiven");
        QTest::newRow("customer without retained prices") << "Acme" << false << true;
        QTest::newRow("retaining customer") << "Keeper" << true << true;
        // With no rep on the requisition, the customer's own rep is used.
        QTest::newRow("no rep: the customer's stays") << "Acme" << false << false;
    }
    void requisitionFillsTheOrder()
    {
        QFETCH(QString, customer);
        QFETCH(bool, asks);
        QFETCH(bool, repGiven);
        const qint32 rep = fx::addUser(QStringLiteral("Rita"), QString(), QStringLiteral("x"), QStringLiteral("Sales Rep"));
        const qint32 own = fx::addUser(QStringLiteral("Carl"), QString(), QStringLiteral("x"), QStringLiteral("Sales Rep"));
        // Every customer gets Carl as their rep.
        db::exec(QStringLiteral("UPDATE Customer SET SalesRep = ?"), {own});
        // ShipTo is NULL, so the box must come out empty; BillTo is filled.
        db::exec(QStringLiteral("INSERT INTO OrderReqs (ID, Customer, OrderNumber, SalesType, ReqDelDate, Terms, Memo, "
                                "SalesRep, ShipTo, BillTo) VALUES (3, ?, 'WEB-3', 'Regular', '1/9/2027', 'Net 30', 'web', ?, "
                                "NULL, 'Their AP')"),
            {customer, repGiven ? QVariant(rep) : QVariant(QMetaType(QMetaType::Int))});
        // 'Gone' matches no item, so it raises a not-found message and is skipped.
        db::exec(QStringLiteral("INSERT INTO OrderReqItems (ReqID, ItemName, PriceEach, Quantity) VALUES "
                                "(3, 'Chair', 35, 2), (3, 'Gone', 1, 1), (3, 'Lamp', 8, 1)"));
        frmOrderEntry *w = open();
        fx::ScriptedMessages msgs;
        if (asks)
            msgs.expect(Answer::No, {}, QStringLiteral("Set Price Change?"));
        msgs.expect(Answer::OK, QStringLiteral("Item: Gone not found in list."), QStringLiteral("Item Not Found"));
        QVERIFY(w->LoadRequisition(3));
        QVERIFY(!msgs.pendingExpectations());
        // The retaining customer sees the price question and the not-found message; Acme sees only
        // the latter.
        QCOMPARE(msgs.seen().size(), asks ? 2 : 1);
        QCOMPARE(w->cmbCustomer->currentText(), customer);
        QCOMPARE(w->txtOrderNumber->text(), QStringLiteral("WEB-3"));
        QCOMPARE(w->txtReqDeliveryDate->text(), QStringLiteral("1/9/2027"));
        QCOMPARE(w->cmbSalesRep->currentText(), repGiven ? QStringLiteral("Rita") : QStringLiteral("Carl"));
        // The hidden rep ID combo follows the rep name shown.
        QCOMPARE(w->cmbSalesRepID->currentText(), QString::number(repGiven ? rep : own));
        QCOMPARE(w->txtShipTo->text(), QString());
        QCOMPARE(w->txtBillTo->text(), QStringLiteral("Their AP"));
        QCOMPARE(column(w, 1), (QStringList{"Chair", "Lamp"}));
        // Column 6 is the price each: the requisition's 35, not Chair's list price of 40.
        QCOMPARE(w->vsfgItems->textMatrix(1, 6), QStringLiteral("35"));
    }

    // A requisition line whose price or quantity is null gives an empty box, on both engines
    // (not "0" on the server): the line is not complete and is not loaded.
    void requisitionLineWithoutANumber_data()
    {
        QTest::addColumn<QString>("nulled");
        QTest::newRow("no price") << "PriceEach";
        QTest::newRow("no quantity") << "Quantity";
    }
    void requisitionLineWithoutANumber()
    {
        QFETCH(QString, nulled);
        db::exec(QStringLiteral("INSERT INTO OrderReqs (ID, Customer, OrderNumber, SalesType) VALUES (3, 'Acme', 'WEB-3', "
                                "'Regular')"));
        db::exec(QStringLiteral("INSERT INTO OrderReqItems (ReqID, ItemNumber, ItemName, PriceEach, Quantity) VALUES "
                                "(3, 1, 'Chair', 35, 2), (3, 2, 'Lamp', 8, 1)"));
        // The column name is filled in with arg, which a bound placeholder cannot do.
        db::exec(QStringLiteral("UPDATE OrderReqItems SET %1 = NULL WHERE ItemName = 'Chair'").arg(nulled));
        frmOrderEntry *w = open();
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, QStringLiteral("You must enter Item, Quantity, and Price before saving."),
            QStringLiteral("Not Enough Information"));
        QVERIFY(w->LoadRequisition(3));
        QVERIFY(!msgs.pendingExpectations());
        // The nulled Chair line is refused with the incomplete-line message; Lamp still loads.
        QCOMPARE(column(w, 1), (QStringList{"Lamp"}));
    }

    void loadsClearASelectedLineFirst_data()
    {
        QTest::addColumn<bool>("batch");
        QTest::newRow("scanned batch") << true;
        QTest::newRow("requisition") << false;
    }
    void loadsClearASelectedLineFirst()
    {
        QFETCH(bool, batch);
        db::exec(QStringLiteral("INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, Qty) "
                                "VALUES ('BC-4', '12/1/2026', 'Regular', 'Chair', 2)"));
        db::exec(QStringLiteral("INSERT INTO OrderReqs (ID, Customer, SalesType) VALUES (5, 'Acme', 'Regular')"));
        db::exec(QStringLiteral("INSERT INTO OrderReqItems (ReqID, ItemName, PriceEach, Quantity) VALUES (5, 'Chair', 40, 2)"));
        frmOrderEntry *w = newOrder({"Desk:1"});
        w->vsfgItems->setRow(0);
        w->vsfgItems->setRow(1);
        QCOMPARE(w->lblItem->text(), QStringLiteral("1"));
        fx::ScriptedMessages msgs;
        if (batch) {
            w->SetBCOrderLoaded(QStringLiteral("BC-4"), QStringLiteral("12/1/2026"), QStringLiteral("Regular"));
            w->LoadBCOrd();
        } else {
            // A window holding lines takes no requisition: they would become the requisition's.
            msgs.expect(Answer::OK,
                QStringLiteral("Sales Order Entry holds an unsaved order. Save or clear it before converting a requisition."),
                QStringLiteral("Order Entry In Use"));
            // LoadRequisition returns false and the grid keeps only the Desk line.
            QVERIFY(!w->LoadRequisition(5));
            QVERIFY(!msgs.pendingExpectations());
            QCOMPARE(column(w, 1), QStringList{"Desk"});
            return;
        }
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QCOMPARE(column(w, 1), (QStringList{"Desk", "Chair"}));
        // Column 4 is the quantity: Desk keeps its 1 and the loaded Chair brings its 2, so the
        // selected line was not overwritten.
        QCOMPARE(column(w, 4), (QStringList{"1", "2"}));
    }

    void reusedWindowStartsAfresh()
    {
        db::exec(QStringLiteral("INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, Qty) "
                                "VALUES ('BC-3', '12/1/2026', 'Container', 'Lamp', 1)"));
        const qint32 id = storeOrder(QStringLiteral("Open"), {"Desk:1"});
        frmOrderEntry *w = open();
        // A container line of 5 Chair, handed over through the IOrderEntry interface as another
        // form would hand it.
        ContainerLine chair;
        chair.number = 1;
        chair.itemId = m_items.value("Chair");
        chair.itemName = QStringLiteral("Chair");
        chair.quantity = 5;
        IOrderEntry *entryPoint = w;
        // The container order's line comes first, then the batch adds Lamp after it.
        entryPoint->MakeContainerOrder({chair});
        w->setCustomerText(QStringLiteral("Acme"));
        w->SetBCOrderLoaded(QStringLiteral("BC-3"), QStringLiteral("12/1/2026"), QStringLiteral("Container"));
        w->LoadBCOrd();
        QCOMPARE(column(w, 1), (QStringList{"Chair", "Lamp"}));
        w->vsfgItems->setRow(0);
        w->vsfgItems->setRow(1);

        // Opening a stored order clears the earlier order's state: the added-from-PO text, the
        // loaded-batch flag, the selected line and the hidden columns 10 and 11.
        w->OpenOrder(id);
        QVERIFY(w->txtAddedFromPO->text().isEmpty());
        QVERIFY(!w->BCOrderLoaded);
        QVERIFY(w->lblItem->text().isEmpty());
        QVERIFY(!w->vsfgItems->isColHidden(10));
        QVERIFY(!w->vsfgItems->isColHidden(11));
        QCOMPARE(w->cmbSalesType->currentText(), QStringLiteral("Regular"));
        QCOMPARE(column(w, 1), QStringList{"Desk"});
        // Its save leaves the batch loaded into the former order alone.
        w->btnSave->click();
        QVERIFY(!window());
        // The save of the opened order does not delete the batch row loaded into the earlier one.
        QCOMPARE(count("OrderItemBC"), 1);
        QCOMPARE(db::column(QStringLiteral("SELECT ItemName FROM OrderItems")), QStringList{"Desk"});
    }

    void requisitionRefusedWhileAStoredOrderIsShown()
    {
        db::exec(QStringLiteral("INSERT INTO OrderReqs (ID, Customer) VALUES (4, 'Acme')"));
        frmOrderEntry *w = open();
        w->OpenOrder(storeOrder(QStringLiteral("Open"), {"Desk:1"}));
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, QStringLiteral("Save or close the order in Sales Order Entry before converting a requisition."),
            QStringLiteral("Order Entry In Use"));
        // A window showing a stored order refuses the requisition, with a message different from
        // the unsaved-order one.
        QVERIFY(!w->LoadRequisition(4));
    }

    // ---------------------------------------------------------------- close and void

    void closeOrderThenSave()
    {
        // Chair 10 with 4 shipped and Desk 3 with none, so 6 Chair and 3 Desk are spoken for.
        const qint32 id = storeOrder(QStringLiteral("Partially Shipped"), {"Chair:10:4", "Desk:3:0"});
        frmOrderEntry *w = open();
        w->OpenOrder(id);
        choose(w->cmbLocationOE, QStringLiteral("Main"));
        fx::ScriptedMessages msgs;
        msgs.expect(
            Answer::Yes, QStringLiteral("Are you sure you want to close this order?"), QStringLiteral("Close Confirmation"));
        // Closing cuts each line's quantity to what has shipped: Chair to 4, Desk to 0.
        w->btnCloseOrder->click();
        QCOMPARE(column(w, 4), (QStringList{"4", "0"}));
        // Chair's extension becomes 4 × 10 = 40.
        QCOMPARE(w->vsfgItems->textMatrix(1, 7), QStringLiteral("40"));
        // The status label does not change until the save.
        QCOMPARE(w->lblStatus->text(), QStringLiteral("Partially Shipped"));
        QCOMPARE(count("Adjustments"), 2);
        w->btnSave->click();
        QVERIFY(!window());
        // The save stores the closed order as Fully Shipped and releases all spoken-for stock.
        QCOMPARE(db::scalar(QStringLiteral("SELECT Status FROM Orders")).toString(), QStringLiteral("Fully Shipped"));
        QCOMPARE(spoken(m_items.value("Chair")), 0);
        QCOMPARE(spoken(m_items.value("Desk")), 0);
    }

    void voidOrder_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<QString>("refusal");
        // A positive or negative shipped count both refuse the void; only an order with nothing
        // shipped is voided.
        QTest::newRow("shipped line") << QStringList{"Chair:5:2"} << true
                                      << "One of more items have been shipped. This Order cannot be voided.";
        QTest::newRow("reversed line") << QStringList{"Chair:5:-1"} << true
                                       << "One of more items have been shipped. This Order cannot be voided.";
        QTest::newRow("never saved") << QStringList{"Chair:5"} << false
                                     << "This order has not been saved, so it cannot be voided.";
        QTest::newRow("nothing shipped") << QStringList{"Chair:5", "Desk:1"} << true << "";
    }
    void voidOrder()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, stored);
        QFETCH(QString, refusal);
        frmOrderEntry *w = nullptr;
        if (stored) {
            w = open();
            w->OpenOrder(storeOrder(QStringLiteral("Open"), lines));
            w->chkDirectSale->setChecked(true); // ticked, yet a void never ships
            w->txtPayment->setText(QStringLiteral("10"));
            w->cmbPaymentType->setEditText(QStringLiteral("Cash"));
        } else {
            // An order never saved, which the void must refuse.
            w = newOrder({"Chair:5"});
        }
        // Snapshot of the adjustment rows so the void can be shown to add none.
        const int moves = count("Adjustments");
        fx::ScriptedMessages msgs;
        if (!refusal.isEmpty()) {
            // Every refusal keeps the window and the order's status, and prints nothing.
            msgs.expect(Answer::OK, refusal, QStringLiteral("Cannot Void Order"));
            w->btnVoid->click();
            QCOMPARE(window(), w);
            QVERIFY(w->lblStatus->text() != QLatin1String("Void"));
            QVERIFY(prints().isEmpty());
            return;
        }
        msgs.expect(
            Answer::Yes, QStringLiteral("Are you sure you want ot void this Order?"), QStringLiteral("Void Order Confirmation"));
        w->btnVoid->click();
        QVERIFY(!window());
        QCOMPARE(db::scalar(QStringLiteral("SELECT Status FROM Orders")).toString(), QStringLiteral("Void"));
        // Voiding adds no stock adjustment and makes no shipment, though direct sale was ticked.
        QCOMPARE(count("Adjustments"), moves);
        QCOMPARE(count("Shipment"), 0);
        // A void still prints two reports.
        QCOMPARE(prints().size(), 2);
    }
};

// Builds the application and runs each private slot in turn, with init before and cleanup after
// every test.
QTEST_MAIN(tst_orderlifecycle)
#include "tst_orderlifecycle.moc"
