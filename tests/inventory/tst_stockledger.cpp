// Stock figures and the movement log.
#include "Fixture.h"

#include "db/Database.h"
#include "inventory/core/StockLedger.h"
#include "platform/core/AppState.h"

class tst_stockledger : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    int movementRows() { return db::scalar(QStringLiteral("SELECT COUNT(*) FROM Adjustments")).toInt(); }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>(false);
        AppState::CurrentUser.Username = QStringLiteral("clerk");
    }
    void cleanup() { m_db.reset(); }

    void firstPostingCreatesRowOthersReadZero()
    {
        StockLedger::post(57, QStringLiteral("Main"), StockFigure::SpokenFor, 4, StockLedger::notesOrderEntry(1042));
        const auto f = StockLedger::figures(57, QStringLiteral("main"));
        QCOMPARE(f.SpokenFor, 4);
        QCOMPARE(f.Quantity, 0);
        QCOMPARE(f.OnOrder, 0);
        QCOMPARE(f.available(), -4);
        const QSqlRecord r = db::firstRow(QStringLiteral("SELECT * FROM Adjustments"));
        QCOMPARE(r.value(QStringLiteral("Item")).toString(), QStringLiteral("57"));
        QCOMPARE(r.value(QStringLiteral("Item")).typeId(), QMetaType::QString);
        QCOMPARE(r.value(QStringLiteral("AdjAcFor")).toInt(), 4);
        QVERIFY(r.value(QStringLiteral("AdjQty")).isNull());
        QVERIFY(r.value(QStringLiteral("AdjOrder")).isNull());
        QCOMPARE(r.value(QStringLiteral("Notes")).toString(), QStringLiteral("Order 1042 Entry"));
        QCOMPARE(r.value(QStringLiteral("AdjBy")).toString(), QStringLiteral("clerk"));
        QCOMPARE(r.value(QStringLiteral("EntryDate")).toString(), QStringLiteral("2026-12-13"));
    }

    void adjustmentWithoutRow()
    {
        StockLedger::post(7, QStringLiteral("A"), StockFigure::Quantity, 10, QStringLiteral("Count"), QDate(2026, 1, 2));
        QCOMPARE(StockLedger::figures(7, QStringLiteral("A")).Quantity, 10);
        QCOMPARE(movementRows(), 1);
        QCOMPARE(db::scalar(QStringLiteral("SELECT AdjQty FROM Adjustments")).toInt(), 10);
        QCOMPARE(db::scalar(QStringLiteral("SELECT EntryDate FROM Adjustments")).toString(), QStringLiteral("2026-01-02"));
    }

    void twoFiguresTwoRowsSignAsApplied()
    {
        StockLedger::post(3, QStringLiteral("A"), StockFigure::Quantity, 8, StockLedger::notesPurchaseOrderEntry(5));
        StockLedger::post(3, QStringLiteral("A"), StockFigure::Quantity, -3, StockLedger::notesShipmentEntry(9));
        StockLedger::post(3, QStringLiteral("B"), StockFigure::SpokenFor, -3, StockLedger::notesShipmentEntry(9));
        QCOMPARE(movementRows(), 3);
        QCOMPARE(StockLedger::figures(3, QStringLiteral("A")).Quantity, 5);
        QCOMPARE(StockLedger::figures(3, QStringLiteral("B")).SpokenFor, -3);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM ItemLocation")).toInt(), 2);
        QCOMPARE(db::scalar(QStringLiteral("SELECT SUM(AdjQty) FROM Adjustments WHERE Location = 'A'")).toInt(), 5);
    }

    void failureMidwayLeavesFiguresAndLog()
    {
        StockLedger::post(1, QStringLiteral("A"), StockFigure::Quantity, 5, QStringLiteral("start"));
        try {
            db::Transaction tx;
            StockLedger::post(1, QStringLiteral("A"), StockFigure::Quantity, 100, QStringLiteral("half"));
            StockLedger::post(2, QStringLiteral("A"), StockFigure::OnOrder, 6, QStringLiteral("half"));
            db::exec(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
            tx.commit();
            QFAIL("must throw");
        } catch (const db::Error &) {
        }
        QCOMPARE(StockLedger::figures(1, QStringLiteral("A")).Quantity, 5);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM ItemLocation")).toInt(), 1);
        QCOMPARE(movementRows(), 1);
    }

    void setUnloggedWritesNoRow()
    {
        StockLedger::setUnlogged(4, QStringLiteral("A"), StockFigure::SpokenFor, 12);
        StockLedger::setUnlogged(4, QStringLiteral("A"), StockFigure::SpokenFor, 12);
        QCOMPARE(StockLedger::figures(4, QStringLiteral("A")).SpokenFor, 12);
        QCOMPARE(movementRows(), 0);
    }

    // What a line leaves in ten-thousandths of a unit, as the saves add it to LineTicks: its
    // quantity's decimal as stored, rounded half away from zero, where the double's own binary
    // value would fall below a half; on the server the same as the database rounds the quantity
    // it holds.
    void lineTicks_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<qint64>("shipped");
        QTest::addColumn<qint64>("ticks");
        QTest::newRow("a tenth") << 0.4 << qint64(0) << qint64(4000);
        QTest::newRow("shipped taken off") << 2.4 << qint64(2) << qint64(4000);
        QTest::newRow("a half tick, stored below it") << 0.00015 << qint64(0) << qint64(2);
        QTest::newRow("negative, away from zero") << -0.00015 << qint64(0) << qint64(-2);
        QTest::newRow("under a half tick") << 0.000149 << qint64(0) << qint64(1);
        QTest::newRow("a sum's noise") << 0.1 + 0.2 << qint64(0) << qint64(3000);
        QTest::newRow("far below a tick") << 1e-30 << qint64(0) << qint64(0);
        QTest::newRow("many digits") << 123456.78915 << qint64(3) << qint64(1234537892);
        QTest::newRow("the largest line") << 2147483647.0 << qint64(0) << qint64(21474836470000);
    }
    void lineTicks()
    {
        QFETCH(double, quantity);
        QFETCH(qint64, shipped);
        QFETCH(qint64, ticks);
        QCOMPARE(StockLedger::lineTicks(quantity, shipped), ticks);
        if (!fx::onServer())
            return;
        db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Quantity, Shipped) VALUES (1, 1, ?, ?)"),
            {quantity, shipped});
        QCOMPARE(db::scalar(QStringLiteral("SELECT ROUND(Quantity * 10000) - Shipped * 10000 FROM OrderItems")).toLongLong(), ticks);
    }

    void notesForms()
    {
        QCOMPARE(StockLedger::notesOrderEdit(12), QStringLiteral("Order 12 Edit"));
        QCOMPARE(StockLedger::notesDirectSale(8), QStringLiteral("Shipment 8 Entry (Direct Sale)"));
        QCOMPARE(StockLedger::notesShipmentEdit(8), QStringLiteral("Shipment 8 Edit"));
        QCOMPARE(StockLedger::notesPurchaseOrderEdit(3), QStringLiteral("Purchase Order 3 Edit"));
    }
};

QTEST_MAIN(tst_stockledger)
#include "tst_stockledger.moc"
