// The order status rule: shipped quantities per line and payments on the order's invoices.
#include "Fixture.h"
#include "SalesData.h"

#include "db/Database.h"
#include "orders/core/OrderStatus.h"

#include <QMap>

class tst_orderstatus : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // Lines as "quantity:shipped+shipped,..."; the n-th shipped part of any line belongs
    // to the n-th shipment. Payments as "amount/adjustment", "-" for an empty value.
    // Returns the order's first invoice (0 when there is none).
    qint64 build(qint64 order, const QString &lines, const QStringList &payments)
    {
        // Key is the position of a shipped part within a line's list, value is a shipment row, so
        // every line's first part lands on one shared shipment, every second part on another, and
        // so on.
        QMap<int, qint64> shipments;
        int lineNo = 0;
        // Empty parts are skipped, so "" adds no lines; lineNo starts at 1 for the first line.
        for (const QString &line : lines.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            ++lineNo;
            const QStringList parts = line.split(QLatin1Char(':'));
            sales::addLine(order, lineNo, parts.at(0).toDouble());
            // A line without ':' or with nothing after it yields no shipped parts; "5:2+3" yields
            // 2 on shipment 0 and 3 on shipment 1, and "-5" adds a negative row that reverses an
            // earlier one.
            const QStringList shipped = parts.value(1).split(QLatin1Char('+'), Qt::SkipEmptyParts);
            for (int k = 0; k < shipped.size(); ++k) {
                // The first line that reaches position k creates that shipment, and later lines
                // reuse it.
                if (!shipments.contains(k))
                    shipments.insert(k, sales::addShipment(order));
                sales::addShipmentLine(shipments.value(k), order, lineNo, shipped.at(k).toInt());
            }
        }
        qint64 invoice = 0;
        if (!payments.isEmpty()) {
            // With no shipments, QMap::value returns 0, so the invoice is linked to shipment 0.
            invoice = sales::addInvoice(order, shipments.value(0));
            // A second invoice of the same order: its payments count as well.
            const qint64 second = sales::addInvoice(order, shipments.value(1));
            // Payments alternate between the invoices: with {"0.10/0", "0.20/0"}, 0.10 goes on the
            // first and 0.20 on the second, and the order should still count 0.30.
            int n = 0;
            for (const QString &p : payments) {
                const QStringList v = p.split(QLatin1Char('/'));
                // "-" becomes a null QVariant (an empty column); anything else is parsed as a
                // number.
                auto value = [](const QString &t) { return t == QLatin1String("-") ? QVariant() : QVariant(t.toDouble()); };
                // A missing "/adjustment" part defaults to 0.
                sales::addPayment(n++ % 2 == 0 ? invoice : second, value(v.at(0)), value(v.value(1, QStringLiteral("0"))));
            }
        } else {
            // Without payments, only one invoice is made, and it is the one returned.
            invoice = sales::addInvoice(order, shipments.value(0));
        }
        return invoice;
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    // Each run starts on a new database, so rows never see orders left by earlier runs.
    void init() { m_db = std::make_unique<fx::TestDb>(false); }
    void cleanup() { m_db.reset(); }

    // `stored` is the status written when the order is created, and the rule must override it;
    // `viaInvoice` names the order only through its first invoice.
    void rule_data()
    {
        QTest::addColumn<QString>("lines");
        QTest::addColumn<double>("total");
        QTest::addColumn<QStringList>("payments");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("viaInvoice");
        QTest::addColumn<QString>("expected");

        const QStringList none;
        // An order with no lines counts as fully shipped, and only then does payment decide.
        QTest::newRow("no lines, nothing paid") << "" << 10.0 << none << "Open" << false << "Fully Shipped";
        QTest::newRow("no lines, paid in full") << "" << 10.0 << QStringList{"10/0"} << "Open" << false << "Paid";
        QTest::newRow("line of quantity 0") << "0:" << 0.0 << none << "Open" << false << "Fully Shipped";
        QTest::newRow("nothing shipped") << "5:,3:" << 80.0 << none << "Paid" << false << "Open";
        // Payment alone does not move an order out of Open while nothing has shipped.
        QTest::newRow("nothing shipped, paid") << "5:,3:" << 80.0 << QStringList{"80/0"} << "Open" << false << "Open";
        QTest::newRow("part shipped") << "5:2,3:" << 80.0 << none << "Open" << false << "Partially Shipped";
        QTest::newRow("part shipped, paid in full")
            << "5:2,3:3" << 80.0 << QStringList{"80/0"} << "Open" << false << "Partially Shipped";
        // Shipping 6 of 5 does not count as fully shipped, because the counts must match.
        QTest::newRow("shipped beyond the quantity")
            << "5:6" << 50.0 << QStringList{"50/0"} << "Open" << false << "Partially Shipped";
        // A shipment and its reversal sum to 0 per line, so a stored "Fully Shipped" falls back to
        // Open.
        QTest::newRow("all reversed back to 0") << "5:5+-5,3:3+-3" << 80.0 << none << "Fully Shipped" << false << "Open";
        QTest::newRow("fully shipped over two shipments") << "5:2+3,3:3" << 80.0 << none << "Open" << false << "Fully Shipped";
        QTest::newRow("paid exactly in cents") << "1:1" << 0.30 << QStringList{"0.10/0", "0.20/0"} << "Open" << false << "Paid";
        // The amount and the adjustment are added together: 98 + 2 reaches the total of 100.
        QTest::newRow("paid with adjustment") << "2:2" << 100.0 << QStringList{"98/2"} << "Open" << false << "Paid";
        QTest::newRow("empty adjustment counts the amount")
            << "2:2" << 100.0 << QStringList{"100/-"} << "Open" << false << "Paid";
        QTest::newRow("empty amount counts the adjustment")
            << "2:2" << 100.0 << QStringList{"-/40"} << "Open" << false << "Partially Paid";
        QTest::newRow("paid in part") << "2:2" << 100.0 << QStringList{"40/0", "10/0"} << "Open" << false << "Partially Paid";
        // One cent over the total is not Paid, so Paid needs the sums to be equal in cents.
        QTest::newRow("overpaid") << "2:2" << 100.0 << QStringList{"100/0", "0.01/0"} << "Open" << false << "Partially Paid";
        // 30 and -30 sum to 0, which counts as nothing paid.
        QTest::newRow("payments cancel out")
            << "2:2" << 100.0 << QStringList{"30/0", "-30/0"} << "Paid" << false << "Fully Shipped";
        QTest::newRow("total 0, nothing paid") << "2:2" << 0.0 << none << "Open" << false << "Fully Shipped";
        // "5:2+3" makes two shipments, so a second invoice exists; the payment sits on the first
        // invoice, which is the one passed in.
        QTest::newRow("found through an invoice") << "5:2+3" << 25.0 << QStringList{"25/0"} << "Open" << true << "Paid";
        QTest::newRow("void stays void") << "5:5" << 25.0 << none << "Void" << false << "Void";
        QTest::newRow("closed overwritten") << "5:" << 25.0 << none << "Closed" << false << "Open";
    }
    void rule()
    {
        QFETCH(QString, lines);
        QFETCH(double, total);
        QFETCH(QStringList, payments);
        QFETCH(QString, stored);
        QFETCH(bool, viaInvoice);
        QFETCH(QString, expected);

        // Another order's rows on the same line numbers must not count.
        const qint64 other = sales::addOrder(1.0);
        // Two lines share quantity 9, with shipments of 9 and 1 and a payment on each invoice; any
        // leak by line number or invoice would change the tested order's sums.
        build(other, QStringLiteral("9:9,9:1"), {QStringLiteral("1/0"), QStringLiteral("1/0")});

        const qint64 order = sales::addOrder(total, stored);
        const qint64 invoice = build(order, lines, payments);

        // orderId is passed by reference: it starts empty when only the invoice is given.
        QString orderId = viaInvoice ? QString() : QString::number(order);
        OrderStatus::UpdateOrderStatus(orderId, viaInvoice ? QString::number(invoice) : QString());
        // In both cases the call must leave the order's ID in orderId.
        QCOMPARE(orderId, QString::number(order));
        QCOMPARE(sales::statusOf(order), expected);

        // Database maintenance's run over all orders gives the same status (it passes over "Void").
        if (stored != QLatin1String("Void")) {
            // The stored status is restored first, so updateAll has to reach the same result from
            // the same start.
            db::exec(QStringLiteral("UPDATE Orders SET Status = ? WHERE ID = ?"), {stored, order});
            OrderStatus::updateAll();
            QCOMPARE(sales::statusOf(order), expected);
        }
    }

    void decideComparesInCents_data()
    {
        QTest::addColumn<qint64>("paidTicks");
        QTest::addColumn<qint64>("totalTicks");
        QTest::addColumn<QString>("expected");
        QTest::newRow("under half a cent is nothing paid") << qint64(40) << qint64(10000) << "Fully Shipped";
        QTest::newRow("same cents") << qint64(3001) << qint64(3000) << "Paid";
        QTest::newRow("a cent short") << qint64(2900) << qint64(3000) << "Partially Paid";
    }
    void decideComparesInCents()
    {
        QFETCH(qint64, paidTicks);
        QFETCH(qint64, totalTicks);
        QFETCH(QString, expected);
        // Only paid and total are set. With the other fields left at their defaults, the first row
        // shows that nothing paid gives Fully Shipped, so these rows turn on the paid-versus-total
        // comparison.
        OrderStatus::Inputs in;
        in.paid = Money::fromTicks(paidTicks);
        in.total = Money::fromTicks(totalTicks);
        QCOMPARE(OrderStatus::decide(in), expected);
    }

    void noOrderCanBeNamed()
    {
        const qint64 order = sales::addOrder(10.0, QStringLiteral("Closed"));
        build(order, QStringLiteral("1:1"), {});
        QString orderId;
        // An unknown invoice must not fill orderId.
        OrderStatus::UpdateOrderStatus(orderId, QStringLiteral("999")); // no such invoice
        QVERIFY(orderId.isEmpty());
        OrderStatus::UpdateOrderStatus(orderId, QString());
        QVERIFY(orderId.isEmpty());
        QString missing = QStringLiteral("4711");
        // An ID with no matching order must leave the existing order alone, so its "Closed" is not
        // recomputed to Fully Shipped.
        OrderStatus::UpdateOrderStatus(missing, QString());
        QCOMPARE(sales::statusOf(order), QStringLiteral("Closed"));
    }

    void maintenancePassesOverVoidAndEmpty()
    {
        const qint64 voided = sales::addOrder(10.0, QStringLiteral("Void"));
        const qint64 empty = sales::addOrder(10.0, QString());
        const qint64 open = sales::addOrder(10.0, QStringLiteral("Open"));
        for (qint64 o : {voided, empty, open})
            build(o, QStringLiteral("1:1"), {});
        // The return value counts the orders written; the Void order and the one with a null
        // status are both skipped.
        QCOMPARE(OrderStatus::updateAll(), 1);
        QCOMPARE(sales::statusOf(voided), QStringLiteral("Void"));
        // A null status stays null rather than being filled in.
        QVERIFY(db::scalar(QStringLiteral("SELECT Status FROM Orders WHERE ID = ?"), {empty}).isNull());
        QCOMPARE(sales::statusOf(open), QStringLiteral("Fully Shipped"));
    }

    void maintenanceWritesOnlyChangedStatuses()
    {
        const qint64 same = sales::addOrder(10.0, QStringLiteral("Fully Shipped"));
        const qint64 changed = sales::addOrder(10.0, QStringLiteral("Open"));
        const qint64 shipped = sales::addOrder(10.0, QStringLiteral("Open"));
        build(same, QStringLiteral("1:1"), {});
        // Quantity 2 with 1 shipped moves this order from Open to Partially Shipped.
        build(changed, QStringLiteral("2:1"), {});
        build(shipped, QStringLiteral("1:1"), {});
        // Every write is logged, so an order rewritten with its own status shows.
        fx::logUpdates(QStringLiteral("Orders"), QStringLiteral("Status"));
        // Only the two orders whose status changes are written; `same` already holds its result.
        QCOMPARE(OrderStatus::updateAll(), 2);
        QCOMPARE(db::column(QStringLiteral("SELECT ID FROM Written ORDER BY ID")),
            (QStringList{QString::number(changed), QString::number(shipped)}));
        QCOMPARE(sales::statusOf(same), QStringLiteral("Fully Shipped"));
        QCOMPARE(sales::statusOf(changed), QStringLiteral("Partially Shipped"));
        QCOMPARE(sales::statusOf(shipped), QStringLiteral("Fully Shipped"));
        QCOMPARE(OrderStatus::updateAll(), 0); // a second run finds nothing to change
        // The log still holds two rows, so the second run wrote nothing.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Written")).toInt(), 2);
    }
};

// QTEST_MAIN provides main(); the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(tst_orderstatus)
#include "tst_orderstatus.moc"
