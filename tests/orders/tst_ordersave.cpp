// The order save without its window: header, lines, commitment, down payment, direct sale,
// status rule and scanned batch in one transaction; the readers of the loads.
#include "Drafts.h"
#include "Fixture.h"
#include "SalesData.h"

#include "db/Database.h"
#include "db/RoundTrips.h"
#include "inventory/core/StockLedger.h"
#include "orders/core/OrderSave.h"
#include "orders/core/Requisitions.h"
#include "orders/core/SalesOrders.h"
#include "orders/core/ScannedOrders.h"
#include "platform/core/Format.h"
#include "platform/core/Refusal.h"

using OrderSave::Draft;

// Each test runs against its own database: init builds a fresh one and logs in, and cleanup drops
// it. Items, orders and ledger rows therefore never carry over from one test to the next. The
// helpers build drafts and read back what a save wrote.
class tst_ordersave : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    // Maps an item name to the id sales::addItem returned for it. It is cleared in init because
    // those ids belong to the database that init has just replaced.
    QHash<QString, qint32> m_items;

    // Creates the item on the first use of a name and returns the cached id after that. A test can
    // name an item before or after a save and still get the same id and a single item row.
    qint32 item(const QString &name)
    {
        if (!m_items.contains(name))
            m_items.insert(name, qint32(sales::addItem(name)));
        return m_items.value(name);
    }

    // Builds a grid line with the cost fixed at 4 and the price at 10 unless given.
    // computeExtensions derives the extended figures from the quantity: the close test shows 4
    // units at 10 giving a priceExt of 40. The line number is left unset for newDraft to fill.
    OrderLine line(const QString &itemName, double qty, qint32 shipped = 0, double price = 10)
    {
        OrderLine l;
        l.item = itemName;
        l.itemId = item(itemName);
        l.quantity = qty;
        l.shipped = shipped;
        l.priceEach = Money::fromDouble(price);
        l.costEach = Money::fromDouble(4);
        l.computeExtensions();
        return l;
    }

    // Numbers the lines from 1 in vector order, so the grid order becomes the stored ItemNumber.
    // For example, Chair, Table, Chair are stored as 1, 2 and 3.
    static void number(std::vector<OrderLine> &lines)
    {
        for (size_t i = 0; i < lines.size(); ++i)
            lines[i].number = qint32(i + 1);
    }

    // Builds a saveable draft at location Main for the customer init inserts. The subtotal is the
    // sum of the lines' priceExt, and the total equals the subtotal because there is no tax,
    // discount or freight. The lines are taken by value and moved in.
    Draft newDraft(std::vector<OrderLine> lines)
    {
        Draft d;
        d.customer = QStringLiteral("Acme");
        d.location = QStringLiteral("Main");
        d.orderDate = QDate(2026, 12, 10);
        d.salesType = QStringLiteral("Regular");
        // Freight is set to a zero amount rather than left empty, because check refuses an empty
        // freight as Required but passes 0.
        d.freight = Money();
        number(lines);
        d.lines = std::move(lines);
        // Three lines of 2, 1 and 3 units at 10 give a subtotal and total of 60.
        for (const OrderLine &l : d.lines)
            d.subTotal += l.priceExt;
        d.total = d.subTotal;
        return d;
    }

    // The stored order as the window shows it after opening it.
    static Draft storedDraft(qint32 id) { return *drafts::openOrder(id); }

    // Reads the item's SpokenFor figure from the stock ledger. The location defaults to Main, the
    // location every newDraft ships from.
    static qint64 spoken(qint32 itemId, const QString &location = QStringLiteral("Main"))
    {
        return StockLedger::figures(itemId, location).SpokenFor;
    }

    // The movement rows, oldest first, as "location:AdjQty/AdjAcFor:notes" ("-" for empty).
    static QStringList movements(qint32 itemId)
    {
        QStringList out;
        // Rows are ordered by ID so they come out oldest first. AdjBy and EntryDate are selected
        // but only the first four columns go into the string.
        for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT Location, AdjQty, AdjAcFor, Notes, AdjBy, EntryDate "
                                                           "FROM Adjustments WHERE Item = ? ORDER BY ID"),
                 {QString::number(itemId)})) {
            // A null column prints as "-". A commitment posting, which sets only AdjAcFor,
            // therefore reads "Main:-/2:notes".
            auto v = [&](int i) { return r.value(i).isNull() ? QStringLiteral("-") : r.value(i).toString(); };
            out << QStringLiteral("%1:%2/%3:%4").arg(v(0), v(1), v(2), v(3));
        }
        return out;
    }

    // The table and condition are spliced into the text while the values are bound. The default
    // condition counts every row of the table.
    static int count(const QString &table, const QString &where = QStringLiteral("1 = 1"), const QVariantList &b = {})
    {
        return db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2").arg(table, where), b).toInt();
    }

    // What the save of the draft was refused with ("title: text"), or the database's own error.
    static QString refusalOf(const Draft &d)
    {
        // Returns an empty string when the save succeeds. Any exception other than these two
        // propagates and fails the calling test.
        try {
            OrderSave::save(d);
        } catch (const Refusal &r) {
            return r.title() + QStringLiteral(": ") + r.text();
        } catch (const db::Error &e) {
            return QStringLiteral("db::Error: ") + e.message();
        }
        return {};
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        // A brand-new database per test. The previous one was released in cleanup.
        m_db = std::make_unique<fx::TestDb>(false);
        m_items.clear();
        // The user name passed here is what the save stores as EnteredBy on the order and AdjBy on
        // movements. The granted right is the one the save's permission check looks for.
        fx::loginAs(QStringLiteral("Admin"), {QStringLiteral("Order Entry")}, QStringLiteral("clerk"));
        // The customer the orders are stored under.
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES ('Acme', 0)"));
    }
    // Releasing the database here keeps one test's rows out of the next.
    void cleanup() { m_db.reset(); }

    void newOrderStoresHeaderLinesAndCommitment()
    {
        const Draft d = newDraft({line("Chair", 2), line("Table", 1), line("Chair", 3)});
        const auto out = OrderSave::save(d);
        QVERIFY(out.newOrder);
        QVERIFY(out.orderId > 0);
        QCOMPARE(out.status, QStringLiteral("Open"));

        const QSqlRecord h = db::firstRow(QStringLiteral("SELECT * FROM Orders WHERE ID = ?"), {out.orderId});
        QCOMPARE(h.value("Status").toString(), QStringLiteral("Open"));
        QVERIFY(!h.value("Memo").isNull()); // an empty memo box stores an empty text
        // DateAdded does not match the draft's OrderDate checked below, so the save fills it
        // itself rather than copying the order date.
        QCOMPARE(h.value("DateAdded").toString(), QStringLiteral("2026-12-13"));
        QCOMPARE(h.value("EnteredBy").toString(), QStringLiteral("clerk"));
        QCOMPARE(h.value("OrderDate").toString(), QStringLiteral("2026-12-10"));
        QCOMPARE(h.value("DirectSale").toInt(), 0);
        QCOMPARE(db::column(QStringLiteral("SELECT ItemNumber || ':' || ItemName || ':' || Quantity FROM OrderItems "
                                           "WHERE OrderID = ? ORDER BY ItemNumber"),
                     {out.orderId}),
            (QStringList{"1:Chair:2", "2:Table:1", "3:Chair:3"}));

        // Two lines of one item: one stock row, one movement row each.
        QCOMPARE(spoken(item("Chair")), 5);
        QCOMPARE(spoken(item("Table")), 1);
        const QString notes = QStringLiteral("Order %1 Entry").arg(out.orderId);
        // The chair's two lines give two movement rows of 2 and 3, not one of 5. Each carries the
        // "Order <id> Entry" note, and the Quantity column prints "-" because only AdjAcFor moves.
        QCOMPARE(movements(item("Chair")), (QStringList{"Main:-/2:" + notes, "Main:-/3:" + notes}));
        QCOMPARE(db::scalar(QStringLiteral("SELECT AdjBy || ' ' || EntryDate FROM Adjustments LIMIT 1")).toString(),
            QStringLiteral("clerk 2026-12-13"));
        // The draft carries no payment, so no down payment row is written.
        QCOMPARE(count(QStringLiteral("SODownPayment")), 0);
    }

    // Each row names an Orders column and what it holds after the order is saved full, reopened,
    // emptied and saved again. An emptied FOB keeps the stored value while an emptied memo or ship
    // date clears the column. An optional percent or misc amount that is reset stores 0.
    void headerKinds_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected");
        QTest::newRow("emptied FOB keeps the stored one") << "FOB"
                                                          << "Origin";
        QTest::newRow("emptied memo clears it") << "Memo"
                                                << "";
        QTest::newRow("emptied ship date clears it") << "ShipDate"
                                                     << "";
        QTest::newRow("empty discount stores 0") << "DiscountPercent"
                                                 << "0";
        QTest::newRow("empty tax stores 0") << "TaxPercent"
                                            << "0";
        QTest::newRow("empty misc stores 0") << "Miscellaneous"
                                             << "0";
        QTest::newRow("subtotal in cents") << "SubTotal"
                                           << "1234.57";
        QTest::newRow("status shown is stored before the rule") << "Status"
                                                                << "Open";
    }
    // The first save fills every header field that the data rows check. Reopening through
    // storedDraft makes the second save an edit of the same stored order rather than a new one.
    void headerKinds()
    {
        QFETCH(QString, column);
        QFETCH(QString, expected);
        Draft d = newDraft({line("Chair", 1)});
        d.fob = QStringLiteral("Origin");
        d.memo = QStringLiteral("Ring first");
        d.shipDate = QStringLiteral("12/20/2026");
        d.discountPercent = 5;
        d.taxPercent = 7;
        d.misc = Money::fromDouble(3);
        const qint32 id = OrderSave::save(d).orderId;

        Draft again = storedDraft(id);
        again.fob.clear();
        again.memo.clear();
        again.shipDate.clear();
        again.discountPercent.reset();
        again.taxPercent.reset();
        again.misc.reset();
        // A subtotal with three decimals checks the rounding on store: 1234.567 is stored as
        // 1234.57.
        again.subTotal = Money::fromText(QStringLiteral("1234.567"));
        OrderSave::save(again);
        // The column name comes only from headerKinds_data and is spliced into the query text.
        const QVariant v = db::scalar(QStringLiteral("SELECT %1 FROM Orders WHERE ID = ?").arg(column), {id});
        QCOMPARE(v.toString(), expected);
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("permission");
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("refusal");
        // The Problem values are compared as ints so the data table can hold them in an int
        // column.
        const int perm = int(OrderSave::Problem::Permission), req = int(OrderSave::Problem::Required),
                  direct = int(OrderSave::Problem::DirectSaleRequired), none = int(OrderSave::Problem::None);
        QTest::newRow("no permission") << false << "" << perm;
        // With no permission and no customer, the result is still Permission: the permission check
        // comes before the required entries.
        QTest::newRow("no permission beats missing entries") << false << "customer" << perm;
        QTest::newRow("empty freight") << true << "freight" << req;
        QTest::newRow("freight 0 passes") << true << "" << none;
        QTest::newRow("no lines") << true << "lines" << req;
        QTest::newRow("no customer") << true << "customer" << req;
        QTest::newRow("add new customer entry") << true << "addnew" << req;
        QTest::newRow("no ship-from") << true << "location" << req;
        QTest::newRow("direct sale without payment type") << true << "directtype" << direct;
        QTest::newRow("direct sale without amount") << true << "directamount" << direct;
        QTest::newRow("direct sale complete") << true << "direct" << none;
    }
    // Only check runs here, nothing is saved. The permission is passed in rather than taken from
    // the logged-in user, so both answers can be tried.
    void refusals()
    {
        QFETCH(bool, permission);
        QFETCH(QString, change);
        QFETCH(int, refusal);
        Draft d = newDraft({line("Chair", 1)});
        if (change == "freight")
            d.freight.reset();
        else if (change == "lines")
            d.lines.clear();
        else if (change == "customer")
            d.customer.clear();
        else if (change == "addnew")
            d.customer = QStringLiteral("(Add New Customer)");
        else if (change == "location")
            d.location.clear();
        else if (change.startsWith("direct")) {
            d.directSale = true;
            d.payment = change == "directamount" ? QString() : QStringLiteral("10");
            d.paymentType = change == "directtype" ? QString() : QStringLiteral("Cash");
        }
        QCOMPARE(int(OrderSave::check(d, permission)), refusal);
    }

    // A line of a quantity a line holds that carries its item's figure past what a figure holds
    // (2,147,483,647 units, on the server the column's own limit): refused in the words a
    // quantity too large for a line gets, on either engine, and nothing is saved.
    void quantityCarryingAFigureBeyondWhatItHolds()
    {
        const qint32 chair = item(QStringLiteral("Chair"));
        // SpokenFor is seeded at 7 so the test can show the refused save left the chair's figure
        // untouched.
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, SpokenFor) VALUES (?, 'Main', 7)"), {chair});
        const Draft d = newDraft({line(QStringLiteral("Lamp"), 1), line(QStringLiteral("Chair"), 2147483646.4)});
        const QString refused = refusalOf(d);
        QCOMPARE(refused, QStringLiteral("Invalid Quantity: Line 2 (Chair): the quantity 2147483646.4 cannot be stored. "
                                         "Nothing was saved."));
        QCOMPARE(count(QStringLiteral("Orders")), 0);
        // The lamp line comes earlier yet its figure stays 0, so nothing posted before the failing
        // line is kept.
        QCOMPARE(spoken(chair), 7);
        QCOMPARE(spoken(item(QStringLiteral("Lamp"))), 0);
    }

    // The line named where a figure would go beyond what it holds is one of the item whose figure
    // it is, however large another item's line: the figure already near its limit is the chair's.
    void figureCarriedBeyondNamesItsOwnItem_data()
    {
        // The lamp sizes are a large line and one that alone fills a figure of 0 up to exactly
        // 2147483647, which still fits.
        QTest::addColumn<double>("lamp");
        QTest::newRow("a larger line of another item") << 1000000.0;
        QTest::newRow("the largest line another item holds") << 2147483647.0;
    }
    void figureCarriedBeyondNamesItsOwnItem()
    {
        QFETCH(double, lamp);
        const qint32 chair = item(QStringLiteral("Chair"));
        // The chair's figure starts 2 short of the limit: 2147483645 plus the line's 5 gives
        // 2147483650, past 2147483647.
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, SpokenFor) VALUES (?, 'Main', 2147483645)"), {chair});
        const Draft d = newDraft({line(QStringLiteral("Lamp"), lamp), line(QStringLiteral("Chair"), 5)});
        const QString refused = refusalOf(d);
        QVERIFY2(refused.startsWith(QStringLiteral("Invalid Quantity: ")), qPrintable(refused));
        // The message must name the chair's line and must not mention the lamp, however large the
        // lamp line is.
        QVERIFY2(refused.contains(QStringLiteral("(Chair)")) && !refused.contains(QStringLiteral("Lamp")), qPrintable(refused));
        QCOMPARE(count(QStringLiteral("Orders")), 0);
        QCOMPARE(spoken(chair), 2147483645);
        QCOMPARE(spoken(item(QStringLiteral("Lamp"))), 0);
    }

    void failingStatementLeavesNothing()
    {
        Draft d = newDraft({line("Chair", 2)});
        // A payment makes the save write a down payment row. Dropping that table makes the save
        // fail with a database error rather than a refusal.
        d.payment = QStringLiteral("50");
        db::exec(QStringLiteral("DROP TABLE SODownPayment"));
        QVERIFY_THROWS_EXCEPTION(db::Error, OrderSave::save(d));
        // With every count at zero and SpokenFor at 0, none of the header, the lines, the
        // movements or the stock figure is left after the failed statement.
        QCOMPARE(count(QStringLiteral("Orders")), 0);
        QCOMPARE(count(QStringLiteral("OrderItems")), 0);
        QCOMPARE(count(QStringLiteral("Adjustments")), 0);
        QCOMPARE(spoken(item("Chair")), 0);
    }

    // More lines than one statement to the server takes (65,535 values): the lines, the stock
    // rows and the movement rows each go in several statements, and an item on many lines, in
    // each of them, is committed for every one of its lines.
    void saveLargerThanOneServerStatement()
    {
        // 13200 lines cycle through 7 items and quantities 1 to 3. Because 7 and 3 share no
        // factor, every item gets lines of every quantity.
        const int lines = 13200;
        const QStringList names{"Chair", "Table", "Lamp", "Desk", "Sofa", "Shelf", "Rug"};
        std::vector<OrderLine> all;
        all.reserve(lines);
        for (int i = 0; i < lines; ++i)
            all.push_back(line(names.at(i % names.size()), 1 + i % 3));
        const auto out = OrderSave::save(newDraft(all));
        QCOMPARE(count(QStringLiteral("OrderItems"), QStringLiteral("OrderID = ?"), {out.orderId}), lines);
        // As many distinct ItemNumbers as lines shows the numbering runs on across statements
        // without restarting or repeating.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(DISTINCT ItemNumber) FROM OrderItems")).toInt(), lines);
        // The last line, number 13200, is index 13199. 13199 % 7 is 4, which gives Sofa, and 13199
        // % 3 is 2, which gives quantity 3, so the expected row is "Sofa:3".
        QCOMPARE(db::column(QStringLiteral("SELECT ItemName || ':' || Quantity FROM OrderItems WHERE ItemNumber = ?"), {lines}),
            QStringList{names.at((lines - 1) % names.size()) + QLatin1Char(':') + QString::number(1 + (lines - 1) % 3)});
        // One movement row per line, even though each item appears on about 1886 lines.
        QCOMPARE(count(QStringLiteral("Adjustments")), lines);
        for (qsizetype n = 0; n < names.size(); ++n) {
            // Re-adds the quantities of item n's lines (indexes n, n+7, and so on) so both the
            // stock figure and the movement total can be compared with it.
            qint64 due = 0;
            for (qsizetype i = n; i < lines; i += names.size())
                due += 1 + i % 3;
            QCOMPARE(spoken(item(names.at(n))), due);
            QCOMPARE(db::scalar(QStringLiteral("SELECT SUM(AdjAcFor) FROM Adjustments WHERE Item = ?"),
                         {QString::number(item(names.at(n)))})
                         .toLongLong(),
                due);
        }
    }

    // On a server a save's round trips do not grow with its lines (SQLite, in the process, makes
    // none).
    void roundTripsDoNotGrowWithLines()
    {
        // Returns the round trips of a new-order save and of an edit save of that order. The first
        // save is outside the count so statement preparation on the connection is not measured.
        auto trips = [&](int lines) {
            std::vector<OrderLine> all;
            for (int i = 0; i < lines; ++i)
                all.push_back(line(i % 2 ? QStringLiteral("Chair") : QStringLiteral("Table"), 1 + i % 4));
            const Draft d = newDraft(all);
            OrderSave::save(d); // the save's own statements prepared on the connection
            const quint64 before = db::serverRoundTrips();
            const qint32 id = OrderSave::save(d).orderId;
            const quint64 saved = db::serverRoundTrips() - before;
            Draft stored = storedDraft(id);
            // Only the last line's quantity changes, so the edit posts a single difference
            // whatever the line count.
            stored.lines.back().quantity += 1;
            stored.lines.back().computeExtensions();
            const quint64 again = db::serverRoundTrips();
            OrderSave::save(stored);
            return QList<quint64>{saved, db::serverRoundTrips() - again};
        };
        // A warm-up run whose numbers are discarded.
        trips(2);
        const QList<quint64> few = trips(3);
        // 300 lines must take exactly as many round trips as 3, for both the new save and the
        // edit.
        QCOMPARE(trips(300), few);
        for (quint64 n : few)
            QVERIFY2(n <= 30, qPrintable(QString::number(n)));
    }

    void downPayments_data()
    {
        QTest::addColumn<QString>("kind");
        // "S" marks the first saved order and "N" the order of the second save; a row of neither
        // prints "?" and fails the comparison.
        QTest::addColumn<QStringList>("rows"); // "order:amount:moved" of every row, by ID
        QTest::newRow("new order with 0 gets no row") << "new0" << QStringList{};
        QTest::newRow("new order with an amount") << "new" << QStringList{"S:100:0"};
        // Emptying the amount on a stored order updates its row to 0 instead of deleting it.
        QTest::newRow("stored, amount emptied keeps its row at 0") << "emptied" << QStringList{"S:0:0"};
        QTest::newRow("copy saves its own row") << "copy" << QStringList{"S:100:0", "N:100:0"};
        // With the row's id cleared, the save still finds the order's existing row and updates it
        // to 60, adding no second row.
        QTest::newRow("customer chosen again adds no second row") << "rechosen" << QStringList{"S:60:0"};
        // The row is marked moved before the edit, so emptying the amount leaves it at 100.
        QTest::newRow("a moved row stays as it is") << "moved" << QStringList{"S:100:1"};
    }
    void downPayments()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, rows);
        Draft d = newDraft({line("Chair", 1)});
        d.paymentType = QStringLiteral("Check");
        d.payment = kind == "new0" ? QString() : QStringLiteral("100");
        const qint32 source = OrderSave::save(d).orderId;
        // Starts equal to source, so the two "new" cases only ever produce "S" rows.
        qint32 other = source;
        if (kind == "moved")
            db::exec(QStringLiteral("UPDATE SODownPayment SET MovedToPayment = 1"));
        if (kind != "new0" && kind != "new") {
            Draft again = storedDraft(source);
            if (kind == "emptied" || kind == "moved")
                again.payment.clear();
            if (kind == "copy") {
                // Clearing the id, the down payment id and the snapshot makes the save store a new
                // order with its own row. The cleared snapshot also treats every line as new.
                again.id.reset();
                again.downPaymentId.reset();
                again.snapshot.clear();
            }
            if (kind == "rechosen") {
                again.downPaymentId.reset();
                again.payment = QStringLiteral("60");
            }
            other = OrderSave::save(again).orderId;
        }
        QStringList got;
        for (const QSqlRecord &r :
            db::rows(QStringLiteral("SELECT OrderID, Amount, MovedToPayment FROM SODownPayment ORDER BY ID")))
            got << QStringLiteral("%1:%2:%3")
                       .arg(r.value(0).toInt() == source ? "S" : (r.value(0).toInt() == other ? "N" : "?"))
                       .arg(Money::fromVariant(r.value(1)).toPlainText(), r.value(2).toString());
        QCOMPARE(got, rows);
    }

    // Lines as "item:qty[:shipped]" in grid order; postings as "item@location:change".
    void commitment_data()
    {
        // Columns: the current lines, the lines as loaded (snapshot), the removed lines, the
        // stored location, the location now, whether the order is new, and the expected postings.
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("snapshot");
        QTest::addColumn<QString>("removed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("newOrder");
        QTest::addColumn<QStringList>("postings");
        // A new order posts each line on its own, even two lines of one item.
        QTest::newRow("new order, two lines of one item") << "A:2,A:3"
                                                          << ""
                                                          << ""
                                                          << ""
                                                          << "Main" << true << QStringList{"A@Main:2", "A@Main:3"};
        // A zero quantity still produces a posting of 0, so the stock row is written.
        QTest::newRow("new order, a line of 0 writes its row") << "A:0"
                                                               << ""
                                                               << ""
                                                               << ""
                                                               << "Main" << true << QStringList{"A@Main:0"};
        // A new order whose stored location is Main posts everything at East and reverses nothing
        // at Main.
        QTest::newRow("copy to another location commits all there") << "A:5,B:2"
                                                                    << ""
                                                                    << ""
                                                                    << "Main"
                                                                    << "East" << true << QStringList{"A@East:5", "B@East:2"};
        // On an edit only the difference posts: 8 minus the loaded 5 gives 3.
        QTest::newRow("5 to 8") << "A:8"
                                << "A:5"
                                << ""
                                << "Main"
                                << "Main" << false << QStringList{"A@Main:3"};
        QTest::newRow("5 to 2") << "A:2"
                                << "A:5"
                                << ""
                                << "Main"
                                << "Main" << false << QStringList{"A@Main:-3"};
        QTest::newRow("unchanged writes nothing") << "A:5,B:2"
                                                  << "A:5,B:2"
                                                  << ""
                                                  << "Main"
                                                  << "Main" << false << QStringList{};
        // Current lines post before removed ones: C is new with 4, A is unchanged, and B is taken
        // back with -2.
        QTest::newRow("added and removed lines") << "A:5,C:4"
                                                 << "A:5"
                                                 << "B:2"
                                                 << "Main"
                                                 << "Main" << false << QStringList{"C@Main:4", "B@Main:-2"};
        QTest::newRow("all removed, new ones added") << "C:1"
                                                     << ""
                                                     << "A:5,B:2"
                                                     << "Main"
                                                     << "Main" << false << QStringList{"C@Main:1", "A@Main:-5", "B@Main:-2"};
        // A move reverses the loaded quantities at the old location (5 and 2) and commits the
        // current ones at the new location (5 and 3).
        QTest::newRow("move with nothing shipped")
            << "A:5,B:3"
            << "A:5,B:2"
            << ""
            << "Main"
            << "East" << false << QStringList{"A@Main:-5", "B@Main:-2", "A@East:5", "B@East:3"};
        // Of 10 ordered, 4 are shipped, so only the 6 outstanding move from Main to East.
        QTest::newRow("move of 10 ordered, 4 shipped") << "A:10:4"
                                                       << "A:10:4"
                                                       << ""
                                                       << "Main"
                                                       << "East" << false << QStringList{"A@Main:-6", "A@East:6"};
        QTest::newRow("move with a removed line") << "A:5"
                                                  << "A:5"
                                                  << "B:2"
                                                  << "Main"
                                                  << "East" << false << QStringList{"A@Main:-5", "B@Main:-2", "A@East:5"};
        // With no stored location, nothing is reversed and the whole 5 is committed at East,
        // although the snapshot also holds 5.
        QTest::newRow("stored order without a location") << "A:5"
                                                         << "A:5"
                                                         << ""
                                                         << ""
                                                         << "East" << false << QStringList{"A@East:5"};
        // Location names compare case-sensitively, so Main to MAIN reverses and re-commits.
        QTest::newRow("letter case counts as a move") << "A:5"
                                                      << "A:5"
                                                      << ""
                                                      << "Main"
                                                      << "MAIN" << false << QStringList{"A@Main:-5", "A@MAIN:5"};
    }
    // commitment computes the postings only. The database is touched here just to create items A,
    // B and C.
    void commitment()
    {
        QFETCH(QString, lines);
        QFETCH(QString, snapshot);
        QFETCH(QString, removed);
        QFETCH(QString, stored);
        QFETCH(QString, location);
        QFETCH(bool, newOrder);
        QFETCH(QStringList, postings);
        // Parses "item:qty[:shipped]". A missing shipped part reads as empty and converts to 0.
        auto parse = [this](const QString &text) {
            std::vector<OrderLine> out;
            for (const QString &p : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                const QStringList f = p.split(QLatin1Char(':'));
                out.push_back(line(f.at(0), f.at(1).toDouble(), f.value(2).toInt()));
            }
            return out;
        };
        // Maps item ids back to their letters so the postings print in the data's terms.
        QHash<qint32, QString> names;
        for (const char *n : {"A", "B", "C"})
            names.insert(item(n), n);
        QStringList got;
        for (const OrderSave::Posting &p :
            OrderSave::commitment(parse(lines), parse(snapshot), parse(removed), stored, location, newOrder))
            got << QStringLiteral("%1@%2:%3").arg(names.value(p.item), p.location).arg(p.change);
        QCOMPARE(got, postings);
    }

    void editPostsDifferencesAndAddsMissingStockRow()
    {
        // The order starts with 5 chairs and 2 tables. The edit raises the chairs to 8, removes
        // the table and adds 4 lamps.
        const qint32 id = OrderSave::save(newDraft({line("Chair", 5), line("Table", 2)})).orderId;
        Draft d = storedDraft(id);
        d.lines[0].quantity = 8;
        d.lines[0].computeExtensions();
        OrderLine added = line("Lamp", 4);
        added.number = 3;
        d.lines.push_back(added);
        // The table goes to the removed list and its snapshot entry is dropped too, keeping the
        // snapshot matched to the remaining loaded lines. The lamp is then renumbered 2.
        d.removed.push_back(d.lines[1]);
        d.lines.erase(d.lines.begin() + 1);
        d.snapshot.erase(d.snapshot.begin() + 1);
        d.lines[1].number = 2;
        // The lamp has no stock row before the save, so a SpokenFor of 4 afterwards shows the save
        // created one.
        QCOMPARE(count(QStringLiteral("ItemLocation"), QStringLiteral("Item = ?"), {item("Lamp")}), 0);
        OrderSave::save(d);
        QCOMPARE(spoken(item("Chair")), 8);
        QCOMPARE(spoken(item("Table")), 0);
        QCOMPARE(spoken(item("Lamp")), 4);
        const QString edit = QStringLiteral("Order %1 Edit").arg(id);
        // The chair moves by 8 - 5 = 3, and each posting carries the "Order <id> Edit" note.
        QCOMPARE(movements(item("Chair")).last(), "Main:-/3:" + edit);
        QCOMPARE(movements(item("Table")).last(), "Main:-/-2:" + edit);
        QCOMPARE(movements(item("Lamp")), QStringList{"Main:-/4:" + edit});
    }

    // Written behind the window's back without a change number (a build before them, say): the
    // save still keeps the stored Shipped and ends the commitment where the stored lines say.
    void stockFollowsTheStoredLinesNotTheSnapshot()
    {
        const qint32 id = OrderSave::save(newDraft({line("Chair", 10)})).orderId;
        Draft d = storedDraft(id);
        // The stored line is rewritten to 12 ordered and 4 shipped. Posting -2 brings SpokenFor
        // from 10 to 8, the 12 - 4 those stored lines leave outstanding.
        db::exec(QStringLiteral("UPDATE OrderItems SET Quantity = 12, Shipped = 4 WHERE OrderID = ?"), {id});
        StockLedger::post(item("Chair"), QStringLiteral("Main"), StockFigure::SpokenFor, 2 - 4, QStringLiteral("elsewhere"));
        d.lines[0].quantity = 11;
        d.lines[0].computeExtensions();
        // The draft still holds the loaded 10, now 11. The save moves the figure by 11 - 12 = -1
        // from the stored lines, ending at 7, not by +1 from the snapshot.
        OrderSave::save(d);
        // The draft's line has 0 shipped, but the stored 4 survives the save.
        QCOMPARE(db::scalar(QStringLiteral("SELECT Shipped FROM OrderItems WHERE OrderID = ?"), {id}).toInt(), 4);
        QCOMPARE(spoken(item("Chair")), 11 - 4);
    }

    void directSale_data()
    {
        QTest::addColumn<QString>("payment");
        QTest::addColumn<QString>("status");
        // The total is 3 × 10 + 2 × 12.5 = 55, plus 5 freight, which makes 60. Paying 60 settles
        // it; 20 only partly.
        QTest::newRow("paid in full") << "60"
                                      << "Paid";
        QTest::newRow("paid in part") << "20"
                                      << "Partially Paid";
    }
    void directSale()
    {
        QFETCH(QString, payment);
        QFETCH(QString, status);
        // Stock 10 and SpokenFor 1 are posted first. These two start rows are why the movement
        // check below skips the first two.
        StockLedger::post(item("Men's Chair"), QStringLiteral("Main"), StockFigure::Quantity, 10, QStringLiteral("start"));
        StockLedger::post(item("Men's Chair"), QStringLiteral("Main"), StockFigure::SpokenFor, 1, QStringLiteral("start"));
        Draft d = newDraft({line("Men's Chair", 3), line("Table", 2, 0, 12.5)});
        d.directSale = true;
        d.freight = Money::fromDouble(5);
        // newDraft set the total to the subtotal, so the freight is added by hand.
        d.total = d.subTotal + Money::fromDouble(5);
        d.payment = payment;
        d.paymentType = QStringLiteral("Check");
        d.checkNumber = QStringLiteral("1001");
        d.shipTo.name = QStringLiteral("Dock");
        const auto out = OrderSave::save(d);
        QVERIFY(out.invoiceId);
        QCOMPARE(out.status, status);

        const QSqlRecord o = db::firstRow(QStringLiteral("SELECT * FROM Orders WHERE ID = ?"), {out.orderId});
        QCOMPARE(o.value("DirectSale").toInt(), 1);
        // The order's ship date and ETA are the order date in the grid's month/day/year form,
        // while the shipment below stores the same day year first.
        QCOMPARE(o.value("ShipDate").toString(), QStringLiteral("12/10/2026"));
        QCOMPARE(o.value("ETA").toString(), QStringLiteral("12/10/2026"));
        // A direct sale ships each line in full: shipped equals the ordered 3 and 2.
        QCOMPARE(db::column(QStringLiteral("SELECT Shipped FROM OrderItems WHERE OrderID = ? ORDER BY ItemNumber"), {out.orderId}),
            (QStringList{"3", "2"}));

        const QSqlRecord s = db::firstRow(QStringLiteral("SELECT * FROM Shipment"));
        const qint32 shipment = s.value("ID").toInt();
        QCOMPARE(s.value("OrderID").toInt(), out.orderId);
        // The shipment keeps every charge its invoice bills, the freight included.
        QCOMPARE(s.value("Freight").toDouble(), 5.0);
        QCOMPARE(s.value("Total").toDouble(), 55.0 + 5.0);
        QCOMPARE(s.value("Invoiced").toInt(), 1);
        QCOMPARE(s.value("ShipDate").toString(), QStringLiteral("2026-12-10"));
        QCOMPARE(s.value("ShipTo").toString(), QStringLiteral("Dock"));
        QVERIFY(!s.value("BillTo").isNull()); // written also when empty
        // FOB is left null on the shipment while BillTo is written even when empty.
        QVERIFY(s.value("FOB").isNull());
        QCOMPARE(db::column(QStringLiteral("SELECT OrderLineItem || ':' || Qty || ':' || ItemName FROM ShipmentItems "
                                           "ORDER BY OrderLineItem")),
            (QStringList{"1:3:Men's Chair", "2:2:Table"}));

        const QSqlRecord i = db::firstRow(QStringLiteral("SELECT * FROM Invoice"));
        QCOMPARE(i.value("ID").toInt(), *out.invoiceId);
        QCOMPARE(i.value("Shipment").toInt(), shipment);
        // The invoice uses the direct sale term with 0 days, so it falls due on the order date.
        QCOMPARE(i.value("TermName").toString(), QStringLiteral("Direct Sale"));
        QCOMPARE(i.value("TermDueDays").toInt(), 0);
        QCOMPARE(i.value("DueDate").toString(), QStringLiteral("2026-12-10"));
        QCOMPARE(i.value("Freight").toDouble(), 5.0);

        const QSqlRecord p = db::firstRow(QStringLiteral("SELECT * FROM Payments"));
        QCOMPARE(p.value("Invoice").toInt(), *out.invoiceId);
        // The payment records the amount entered, whether it covers the total or only part of it.
        QCOMPARE(p.value("Amount").toDouble(), payment.toDouble());
        QCOMPARE(p.value("Adjustment").toDouble(), 0.0);
        QCOMPARE(p.value("Method").toString(), QStringLiteral("Check"));
        QCOMPARE(p.value("CheckNum").toString(), QStringLiteral("1001"));
        QCOMPARE(p.value("EntryDate").toString(), QStringLiteral("2026-12-10"));

        // Committed and relieved again: SpokenFor back where it was, stock down.
        QCOMPARE(spoken(item("Men's Chair")), 1);
        QCOMPARE(StockLedger::figures(item("Men's Chair"), QStringLiteral("Main")).Quantity, 7);
        const QString ship = QStringLiteral("Shipment %1 Entry (Direct Sale)").arg(shipment);
        // The entry commits 3, then the shipment takes 3 from Quantity and releases 3 of
        // SpokenFor. That leaves stock at 10 - 3 = 7 and SpokenFor at 1 + 3 - 3 = 1.
        QCOMPARE(movements(item("Men's Chair")).mid(2),
            (QStringList{QStringLiteral("Main:-/3:Order %1 Entry").arg(out.orderId), "Main:-3/-:" + ship, "Main:-/-3:" + ship}));
        QCOMPARE(count(QStringLiteral("SODownPayment")), 0);

        // Opened and saved again: the mark shows unticked; nothing runs a second time.
        Draft again = storedDraft(out.orderId);
        OrderSave::save(again);
        // Counts of one shipment and one payment show the reopened save did not ship or bill
        // again.
        QCOMPARE(count(QStringLiteral("Shipment")), 1);
        QCOMPARE(count(QStringLiteral("Payments")), 1);
        QCOMPARE(db::scalar(QStringLiteral("SELECT DirectSale FROM Orders")).toInt(), 1);
        QCOMPARE(spoken(item("Men's Chair")), 1);
    }

    void directSaleInvoiceIsInCents()
    {
        // Price 3.3333 for one unit with 8.33% tax: the invoice subtotal rounds to 3.33 and the
        // total to 3.61.
        Draft d = newDraft({line("Chair", 1, 0, 3.3333)});
        d.directSale = true;
        d.taxPercent = 8.33;
        d.total = orderTotal(d.subTotal, Money(), Money(), 0, 8.33); // 3.61
        // Paying exactly the rounded total must count as paid in full.
        d.payment = QStringLiteral("3.61");                          // the total as shown
        d.paymentType = QStringLiteral("Cash");
        QCOMPARE(OrderSave::save(d).status, QStringLiteral("Paid"));
        QCOMPARE(
            db::scalar(QStringLiteral("SELECT Subtotal || ' ' || Total FROM Invoice")).toString(), QStringLiteral("3.33 3.61"));
        // The shipment's total as the invoice shows it, in cents.
        QCOMPARE(
            Money::fromVariant(db::scalar(QStringLiteral("SELECT Total FROM Shipment"))).toPlainText(), QStringLiteral("3.61"));
    }

    void closeThenSaveReleasesTheRest()
    {
        const qint32 id = OrderSave::save(newDraft({line("Chair", 10), line("Table", 3)})).orderId;
        // The chair line gets 4 of 10 shipped with a matching shipment, and SpokenFor is lowered
        // by 4. The chair now stands at 6 and the table at 3.
        db::exec(QStringLiteral("UPDATE OrderItems SET Shipped = 4 WHERE ItemNumber = 1"));
        const qint64 ship = sales::addShipment(id);
        sales::addShipmentLine(ship, id, 1, 4, item("Chair"));
        StockLedger::post(item("Chair"), QStringLiteral("Main"), StockFigure::SpokenFor, -4, QStringLiteral("ship"));

        Draft d = storedDraft(id);
        // closeToShipped sets each line's quantity to its shipped count and recomputes the
        // extensions: the chair becomes 4 with a priceExt of 40, the table 0 with zero cost.
        OrderSave::closeToShipped(d.lines);
        QCOMPARE(d.lines[0].quantity, 4.0);
        QCOMPARE(d.lines[0].priceExt, Money::fromDouble(40));
        QCOMPARE(d.lines[1].quantity, 0.0);
        QCOMPARE(d.lines[1].costExt, Money());
        // closeToShipped works on the lines only, so the header totals are set here to match.
        d.subTotal = Money::fromDouble(40);
        d.total = d.subTotal;
        QCOMPARE(OrderSave::save(d).status, QStringLiteral("Fully Shipped"));
        // The edit posts 4 - 10 = -6 for the chair and -3 for the table, bringing both figures to
        // 0.
        QCOMPARE(spoken(item("Chair")), 0);
        QCOMPARE(spoken(item("Table")), 0);
        QCOMPARE(movements(item("Chair")).last(), QStringLiteral("Main:-/-6:Order %1 Edit").arg(id));
    }

    void voidStoresVoidWithoutRuleOrPostings()
    {
        Draft n = newDraft({line("Chair", 2)});
        const qint32 id = OrderSave::save(n).orderId;
        const int moves = count(QStringLiteral("Adjustments"));
        Draft d = storedDraft(id);
        // Only the status shown changes to Void; the lines stay as stored.
        d.statusShown = QStringLiteral("Void");
        d.directSale = true; // ticked, but a void never ships
        d.payment = QStringLiteral("20");
        d.paymentType = QStringLiteral("Cash");
        const auto out = OrderSave::save(d);
        QCOMPARE(out.status, QStringLiteral("Void"));
        QVERIFY(!out.invoiceId);
        QCOMPARE(count(QStringLiteral("Shipment")), 0);
        // No movement rows are added and SpokenFor stays at 2: saving as Void posts nothing and
        // runs no status rule.
        QCOMPARE(count(QStringLiteral("Adjustments")), moves);
        QCOMPARE(spoken(item("Chair")), 2);
        // The stored direct sale mark is 0 despite the ticked box.
        QCOMPARE(db::scalar(QStringLiteral("SELECT DirectSale FROM Orders")).toInt(), 0);
    }

    void scannedBatches()
    {
        // Inserts one scanned row. The values are bound, so the quote in the order number below is
        // stored as typed.
        auto add = [](const QString &number, const QString &date, const QString &type, const QString &name, int qty) {
            db::exec(QStringLiteral("INSERT INTO OrderItemBC (OrderNumber, OrderDate, SaleType, ItemName, Qty) "
                                    "VALUES (?, ?, ?, ?, ?)"),
                {number, date, type, name, qty});
        };
        add("PO'1", "12/1/2026", "Regular", "Table", 2);
        add("PO'1", "12/1/2026", "Regular", "Chair", 1);
        add("PO'1", "12/1/2026", "Regular", "Chair", 4);
        add("PO'1", "12/2/2026", "Regular", "Chair", 7);
        add("PO'1", "12/1/2026", "Container", "Chair", 9);
        // A batch is keyed by order number, date and sale type. The rows of the other date and of
        // the Container type fall outside it, leaving three.
        const auto rows = ScannedOrders::batch("PO'1", "12/1/2026", "Regular");
        QStringList got;
        for (const auto &r : rows)
            got << r.itemName + ":" + QString::number(r.qty);
        QCOMPARE(got.size(), 3);
        // The table, inserted first, comes last in the batch.
        QCOMPARE(got.last(), QStringLiteral("Table:2"));
        QCOMPARE(rows.front().saleType, QStringLiteral("Regular"));

        // The save deletes the rows it applied; a row of the batch a scanner stored after the
        // load stays for the next load.
        Draft d = newDraft({line("Chair", 1), line("Chair", 4), line("Table", 2)});
        // Each loaded row is paired with the key of the draft line it filled. The draft lines are
        // laid out in the batch's order: Chair 1, Chair 4, Table 2.
        for (size_t i = 0; i < rows.size(); ++i) {
            d.lines[i].key = qint32(i) + 1;
            d.scannedRows.push_back({rows[i].loaded, d.lines[i].key});
        }
        // A row of the same batch stored after the load. The save must leave it for the next load.
        add("PO'1", "12/1/2026", "Regular", "Lamp", 3);
        // The copy keeps the same scanned rows so a second save can replay them as another
        // workstation would.
        Draft again = d;
        OrderSave::save(d);
        // Ordered by Qty, the rows left are the late lamp (3) and the two rows outside the batch
        // (7 and 9).
        QCOMPARE(
            db::column(QStringLiteral("SELECT ItemName || ':' || OrderDate || ':' || SaleType FROM OrderItemBC ORDER BY Qty")),
            (QStringList{"Lamp:12/1/2026:Regular", "Chair:12/2/2026:Regular", "Chair:12/1/2026:Container"}));
        // Another workstation's save of the same rows: refused, nothing stored.
        const int orders = db::scalar(QStringLiteral("SELECT COUNT(*) FROM Orders")).toInt();
        try {
            OrderSave::save(again);
            QFAIL("saved the scanned rows twice");
        } catch (const Refusal &r) {
            QCOMPARE(r.title(), QStringLiteral("Scanned Order Saved"));
        }
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Orders")).toInt(), orders);
        // Still three rows: the refused save deleted nothing and stored no order.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItemBC")).toInt(), 3);
    }

    void requisitionReader()
    {
        // Requisition 7 has a sales rep of 12 and a null BillTo. The item row of requisition 8
        // must not be read into it.
        db::exec(QStringLiteral("INSERT INTO OrderReqs (ID, Customer, OrderNumber, SalesType, ReqDelDate, Terms, Memo, "
                                "SalesRep, ShipTo, ShipToCity, BillTo) VALUES (7, 'Acme', 'R-1', 'Regular', '1/5/2027', "
                                "'Net 30', 'Leave at door', 12, 'Dock', 'Reno', NULL)"));
        db::exec(QStringLiteral("INSERT INTO OrderReqItems (ReqID, ItemName, PriceEach, Quantity) VALUES "
                                "(7, 'Chair', 9.5, 2), (7, 'Table', 20, 1), (8, 'Lamp', 1, 1)"));
        const auto r = Requisitions::find(7);
        QVERIFY(r);
        QCOMPARE(r->customer, QStringLiteral("Acme"));
        QCOMPARE(r->salesRep, std::optional<qint32>(12));
        QCOMPARE(r->shipTo.city, QStringLiteral("Reno"));
        // A null BillTo reads back as an empty name.
        QCOMPARE(r->billTo.name, QString());
        QCOMPARE(int(r->lines.size()), 2);
        QCOMPARE(r->lines[0].itemName, QStringLiteral("Chair"));
        QCOMPARE(leadingNumber(r->lines[0].priceEach), 9.5);
        // An id with no header row gives an empty result.
        QVERIFY(!Requisitions::find(9));
        db::exec(QStringLiteral("INSERT INTO OrderReqs (ID, Customer) VALUES (9, 'Acme')"));
        // A header with no item rows is still found, with no lines and no sales rep.
        QVERIFY(Requisitions::find(9)->lines.empty());
        QVERIFY(!Requisitions::find(9)->salesRep);
    }

    void shippedRules_data()
    {
        QTest::addColumn<QString>("shipped");
        QTest::addColumn<qint64>("sum");
        QTest::addColumn<bool>("any");
        QTest::newRow("5 and 0") << "5,0" << qint64(5) << true;
        QTest::newRow("nothing") << "0,0" << qint64(0) << false;
        QTest::newRow("reversed") << "-2,0" << qint64(-2) << true;
        // Two lines of 30000 shipped sum to 60000, beyond a 16-bit count, and the sum is returned
        // as qint64.
        QTest::newRow("beyond 16 bits") << "30000,30000" << qint64(60000) << true;
    }
    void shippedRules()
    {
        QFETCH(QString, shipped);
        QFETCH(qint64, sum);
        QFETCH(bool, any);
        std::vector<OrderLine> lines;
        for (const QString &s : shipped.split(QLatin1Char(',')))
            lines.push_back(line("A", 100000, s.toInt()));
        QCOMPARE(OrderSave::shippedSum(lines), sum);
        // A line shipped at -2 counts as shipped: the rule is any nonzero count, not a positive
        // one.
        QCOMPARE(OrderSave::anyShipped(lines), any);
    }
};

// The test class is declared in this .cpp file, so its moc output is included at the end for
// Q_OBJECT and the slots to work.
QTEST_MAIN(tst_ordersave)
#include "tst_ordersave.moc"
