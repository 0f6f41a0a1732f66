// The order line model and the order records: numbering, removal with the snapshot kept
// aligned, kit merging, totals in Money, and prices and costs by sale type.
#include "Fixture.h"

#include "db/Database.h"
#include "orders/core/OrderLines.h"
#include "orders/core/SalesOrders.h"

// Each test starts from a fresh fx::TestDb made in init and destroyed in cleanup, so rows inserted
// by the database tests never reach the next test; the OrderLines tests work in memory and need no
// rows.
class tst_orderlines : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // Builds a line with the price parsed from text and computeExtensions called last, so priceExt
    // already equals quantity times priceEach; cost, cubes and weight keep their defaults unless
    // the caller sets them and computes again.
    static OrderLine line(const QString &item, double qty, const char *price)
    {
        OrderLine l;
        l.item = item;
        l.quantity = qty;
        l.priceEach = Money::fromText(QString::fromLatin1(price));
        l.computeExtensions();
        return l;
    }
    static QStringList items(const std::vector<OrderLine> &lines)
    {
        // Each entry reads "number:item", so one comparison checks both the order of the lines and
        // the numbers they carry.
        QStringList out;
        for (const OrderLine &l : lines)
            out << QStringLiteral("%1:%2").arg(l.number).arg(l.item);
        return out;
    }
    // Lines 1-3 as loaded from a stored order.
    static OrderLines storedThree()
    {
        OrderLines lines;
        for (const char *item : {"A", "B", "C"})
            lines.append(line(QLatin1String(item), 1, "1"));
        // The snapshot is taken after the three appends, so these lines count as stored and any
        // line appended later counts as added.
        lines.takeSnapshot();
        return lines;
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init() { m_db = std::make_unique<fx::TestDb>(false); }
    void cleanup() { m_db.reset(); }

    void numbersFollowTheLastLine()
    {
        OrderLines lines;
        QCOMPARE(lines.nextNumber(), 1);
        lines.append(line(QStringLiteral("A"), 1, "1"));
        lines.append(line(QStringLiteral("B"), 1, "1"));
        lines.append(line(QStringLiteral("C"), 1, "1"));
        QCOMPARE(lines.nextNumber(), 4);
        lines.append(line(QStringLiteral("D"), 1, "1"));
        // Index 1 is B; the lines after it close the gap, C going from 3 to 2 and D from 4 to 3,
        // so the next number is again the last number plus one, 4.
        lines.remove(1, false);
        QCOMPARE(items(lines.lines()), QStringList({"1:A", "2:C", "3:D"}));
        QCOMPARE(lines.nextNumber(), 4);
    }

    void removingAnAddedLineLeavesSnapshotAndRemovedList()
    {
        OrderLines lines = storedThree();
        lines.append(line(QStringLiteral("D"), 1, "1"));
        // Index 3 is D, appended after the snapshot, so removing it touches neither the snapshot
        // nor the removed list.
        lines.remove(3, false);
        QCOMPARE(items(lines.snapshot()), QStringList({"1:A", "2:B", "3:C"}));
        QVERIFY(lines.removedLines().empty());
        QCOMPARE(items(lines.lines()), QStringList({"1:A", "2:B", "3:C"}));
    }

    void removingAStoredLineKeepsTheSnapshotAligned()
    {
        OrderLines lines = storedThree();
        lines.append(line(QStringLiteral("D"), 1, "1"));
        // Index 1 is the stored line B; with the flag true it goes to the removed list and its
        // snapshot row goes too.
        lines.remove(1, true);
        QCOMPARE(items(lines.removedLines()), QStringList({"2:B"}));
        // Snapshot rows stand for grid rows: the former lines 1 and 3, numbers kept in place.
        QCOMPARE(items(lines.snapshot()), QStringList({"1:A", "2:C"}));
        QCOMPARE(items(lines.lines()), QStringList({"1:A", "2:C", "3:D"}));
        // A new snapshot (a loaded order) forgets the removed lines.
        lines.takeSnapshot();
        QVERIFY(lines.removedLines().empty());
    }

    void addingToTheLastLineRecomputesItsExtensions()
    {
        OrderLines lines;
        OrderLine l = line(QStringLiteral("A"), 2, "12.5");
        l.costEach = Money::fromText(QStringLiteral("4"));
        l.cubesEach = 1.5;
        l.weightEach = 3;
        l.computeExtensions();
        lines.append(l);
        // Quantity goes from 2 to 4 and every extension follows it: price 4 × 12.5 = 50, cost 4 ×
        // 4 = 16, cubes 4 × 1.5 = 6, weight 4 × 3 = 12.
        lines.addToLast(2);
        const OrderLine &last = lines.at(0);
        QCOMPARE(last.quantity, 4.0);
        QCOMPARE(last.priceExt.toPlainText(), QStringLiteral("50"));
        QCOMPARE(last.costExt.toPlainText(), QStringLiteral("16"));
        QCOMPARE(last.cubesExt, 6.0);
        QCOMPARE(last.weightExt, 12.0);
    }

    void totalsAreSummedInMoney()
    {
        OrderLines lines;
        for (int i = 0; i < 10; ++i)
            lines.append(line(QStringLiteral("A"), 1, "0.1"));
        // Ten prices of 0.1 must sum to exactly 1; the same sum in double gives
        // 0.9999999999999999, so the subtotal has to be kept in Money.
        QCOMPARE(lines.totals().subTotal, Money::fromText(QStringLiteral("1")));
    }

    void orderTotal_data()
    {
        QTest::addColumn<QString>("subTotal");
        QTest::addColumn<QString>("freight");
        QTest::addColumn<QString>("misc");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("tax");
        QTest::addColumn<QString>("total");
        // Traced: 100 less 10% is 90, plus freight 10 and misc 5 is 105, and 8% tax on 105 gives
        // 113.4; the discount touches only the subtotal.
        QTest::newRow("discount on the subtotal, tax on all") << "100"
                                                              << "10"
                                                              << "5" << 10.0 << 8.0 << "113.4";
        // With a zero subtotal the discount takes nothing: 10 + 5 = 15, and 15 × 1.08 = 16.2.
        QTest::newRow("no lines") << "0"
                                  << "10"
                                  << "5" << 10.0 << 8.0 << "16.2";
        // Rounded once, to cents, as the invoice bills it.
        QTest::newRow("rounded to cents") << "10.01"
                                          << "0"
                                          << "0" << 0.0 << 8.25 << "10.84";
    }
    void orderTotal()
    {
        QFETCH(QString, subTotal);
        QFETCH(QString, freight);
        QFETCH(QString, misc);
        QFETCH(double, discount);
        QFETCH(double, tax);
        // For the last row, 10.01 × 1.0825 = 10.835825, which rounds once to 10.84.
        QFETCH(QString, total);
        QCOMPARE(
            ::orderTotal(Money::fromText(subTotal), Money::fromText(freight), Money::fromText(misc), discount, tax).toPlainText(),
            total);
    }

    void pricesAndCostsBySaleType_data()
    {
        QTest::addColumn<QString>("salesType");
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("cost");
        // The Chair row below has FactoryCost 15, LandedCost 22, FOBPrice 30 and WarehousePrice
        // 40; only the exact text "Regular" takes 40 and 22, and every other type, lower-case
        // "regular" included, takes 30 and 15.
        QTest::newRow("Regular") << "Regular"
                                 << "40"
                                 << "22";
        QTest::newRow("Container") << "Container"
                                   << "30"
                                   << "15";
        QTest::newRow("another type") << "Showroom"
                                      << "30"
                                      << "15";
        QTest::newRow("letter case counts") << "regular"
                                            << "30"
                                            << "15";
    }
    void pricesAndCostsBySaleType()
    {
        QFETCH(QString, salesType);
        QFETCH(QString, price);
        QFETCH(QString, cost);
        db::exec(QStringLiteral("INSERT INTO Item (Name, FactoryCost, LandedCost, FOBPrice, WarehousePrice, Cubes, Weight) "
                                "VALUES ('Chair', 15, 22, 30, 40, 2.5, 7)"));
        const auto item = SalesOrders::itemForLine(QStringLiteral("Chair"), salesType);
        QVERIFY(item);
        QCOMPARE(item->price.toPlainText(), price);
        QCOMPARE(item->cost.toPlainText(), cost);
        QCOMPARE(item->cubes, 2.5);
        QCOMPARE(item->weight, 7.0);
    }

    void emptyItemColumnsReadZero()
    {
        // The price and cost columns are left out of the insert and cubes and weight are NULL; all
        // must read as zero, while a name with no row at all yields an empty result.
        db::exec(QStringLiteral("INSERT INTO Item (Name, Cubes, Weight) VALUES ('Bare', NULL, NULL)"));
        const auto item = SalesOrders::itemForLine(QStringLiteral("Bare"), QStringLiteral("Regular"));
        QVERIFY(item);
        QVERIFY(item->price.isZero());
        QVERIFY(item->cost.isZero());
        QCOMPARE(item->cubes, 0.0);
        QVERIFY(!SalesOrders::itemForLine(QStringLiteral("Gone"), QStringLiteral("Regular")));
    }

    void storedLinesShowComputedExtensionsAndTheStoredCost()
    {
        db::exec(QStringLiteral("INSERT INTO Orders (ID, Customer) VALUES (7, 'Acme')"));
        // The stored PriceExt of 999 is not shown; the price extension is computed again as 3 ×
        // 2.5 = 7.5, while the stored CostExt of 11 is kept although 3 × 4 would be 12.
        db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, ItemName, Quantity, PriceEach, PriceExt, "
                                "CubesEach, WeightEach, CostEach, CostExt) VALUES (7, 2, 'B', 3, 2.5, 999, 1, 2, 4, 11)"));
        db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, ItemName, Quantity) VALUES (7, 1, 'A', 1)"));
        const auto lines = SalesOrders::lines(7);
        QCOMPARE(lines.size(), size_t(2));
        // Line A, inserted second, comes back first, so the result is not in insertion order.
        QCOMPARE(lines[0].item, QStringLiteral("A"));
        // From cell 4 on: quantity 3, a 0, price 2.5 and its computed extension 7.5, cubes 1 and
        // 3, weight 2 and 6, another 0, then the stored cost 4 and 11.
        QCOMPARE(lines[1].cells().mid(4, 11), QStringList({"3", "0", "2.5", "7.5", "1", "3", "2", "6", "0", "4", "11"}));
    }

    void repeatedOrderNumberLeavesOutTheOwnOrder()
    {
        // The apostrophe is doubled inside the SQL literal, so the stored order number is O'Brien
        // PO.
        db::exec(QStringLiteral("INSERT INTO Orders (ID, OrderNumber) VALUES (1, 'O''Brien PO')"));
        // With no order of its own, or with another order's ID 2, stored order 1 counts as a
        // repeat; passing its own ID 1 leaves it out, and a text that is only a prefix of the
        // stored number does not match.
        QVERIFY(SalesOrders::orderNumberUsed(QStringLiteral("O'Brien PO"), std::nullopt));
        QVERIFY(SalesOrders::orderNumberUsed(QStringLiteral("O'Brien PO"), 2));
        QVERIFY(!SalesOrders::orderNumberUsed(QStringLiteral("O'Brien PO"), 1));
        QVERIFY(!SalesOrders::orderNumberUsed(QStringLiteral("O'Brien"), std::nullopt));
    }
};

QTEST_MAIN(tst_orderlines)
#include "tst_orderlines.moc"
