// Stock figures and the movement log.
#include "Fixture.h"

#include "db/Database.h"
#include "db/RowReader.h"
#include "inventory/core/SpokenForLines.h"
#include "inventory/core/StockLedger.h"
#include "platform/core/AppState.h"

// Each test gets a fresh TestDb and logs in as clerk, so every movement row the tests read starts
// from empty tables.
class tst_stockledger : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // Counts the rows of Adjustments, the movement log each logged posting adds to.
    int movementRows() { return db::scalar(QStringLiteral("SELECT COUNT(*) FROM Adjustments")).toInt(); }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>(false);
        // The current user's name is what postings record in AdjBy.
        AppState::CurrentUser.Username = QStringLiteral("clerk");
    }
    void cleanup() { m_db.reset(); }

    void firstPostingCreatesRowOthersReadZero()
    {
        // The first posting for item 57 at Main creates its ItemLocation row, with the two other
        // figures starting at zero.
        StockLedger::post(57, QStringLiteral("Main"), StockFigure::SpokenFor, 4, StockLedger::notesOrderEntry(1042));
        // Read back as lower-case main, so the location match ignores case.
        const auto f = StockLedger::figures(57, QStringLiteral("main"));
        QCOMPARE(f.SpokenFor, 4);
        QCOMPARE(f.Quantity, 0);
        QCOMPARE(f.OnOrder, 0);
        // With Quantity and OnOrder at 0 and SpokenFor at 4, available() gives -4.
        QCOMPARE(f.available(), -4);
        const QSqlRecord r = db::firstRow(QStringLiteral("SELECT * FROM Adjustments"));
        QCOMPARE(r.value(QStringLiteral("Item")).toString(), QStringLiteral("57"));
        // The item number goes into the log's Item column as text, not as a number.
        QCOMPARE(r.value(QStringLiteral("Item")).typeId(), QMetaType::QString);
        // Only the column of the posted figure is filled: a SpokenFor change goes to AdjAcFor, and
        // AdjQty and AdjOrder stay null.
        QCOMPARE(r.value(QStringLiteral("AdjAcFor")).toInt(), 4);
        QVERIFY(r.value(QStringLiteral("AdjQty")).isNull());
        QVERIFY(r.value(QStringLiteral("AdjOrder")).isNull());
        // notesOrderEntry(1042) gives the text Order 1042 Entry.
        QCOMPARE(r.value(QStringLiteral("Notes")).toString(), QStringLiteral("Order 1042 Entry"));
        QCOMPARE(r.value(QStringLiteral("AdjBy")).toString(), QStringLiteral("clerk"));
        QCOMPARE(r.value(QStringLiteral("EntryDate")).toString(), QStringLiteral("2026-12-13"));
    }

    void adjustmentWithoutRow()
    {
        // A posting with no existing row and an explicit date: the row is created and the given
        // date is stored as 2026-01-02.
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
        // Each figure moves by the signed change as given: 8 then -3 leaves 5 at A, and -3 at a
        // new location B leaves SpokenFor at -3.
        QCOMPARE(StockLedger::figures(3, QStringLiteral("A")).Quantity, 5);
        QCOMPARE(StockLedger::figures(3, QStringLiteral("B")).SpokenFor, -3);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM ItemLocation")).toInt(), 2);
        // The log keeps each change with its sign, so summing AdjQty for A, 8 - 3, matches the
        // figure.
        QCOMPARE(db::scalar(QStringLiteral("SELECT SUM(AdjQty) FROM Adjustments WHERE Location = 'A'")).toInt(), 5);
    }

    // A figure holds what the server's 32-bit column holds, on either engine: a posting to its
    // edge is stored, one beyond it refused in words with nothing stored.
    void figureHeldAsTheServerHoldsIt_data()
    {
        QTest::addColumn<qint64>("start");
        QTest::addColumn<qint64>("change");
        QTest::addColumn<bool>("held");
        // -2147483640 - 8 = -2147483648, the least 32-bit value, is held; -9 would give
        // -2147483649 and is refused.
        QTest::newRow("the least a figure holds") << qint64(-2147483640) << qint64(-8) << true;
        QTest::newRow("one below it") << qint64(-2147483640) << qint64(-9) << false;
        // 2147483640 + 7 = 2147483647, the largest, is held; + 8 goes one past it.
        QTest::newRow("the largest") << qint64(2147483640) << qint64(7) << true;
        QTest::newRow("one above it") << qint64(2147483640) << qint64(8) << false;
    }
    void figureHeldAsTheServerHoldsIt()
    {
        QFETCH(qint64, start);
        QFETCH(qint64, change);
        QFETCH(bool, held);
        // The figure is seeded near the edge directly, with no log row, so the only log row
        // possible is the posting's.
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity) VALUES (3, 'A', ?)"), {start});
        QString refused;
        try {
            // A change past the edge throws FigureBeyond, whose text is kept to show the refusal
            // came in words.
            StockLedger::post(3, QStringLiteral("A"), StockFigure::Quantity, change, QStringLiteral("Count"));
        } catch (const StockLedger::FigureBeyond &r) {
            refused = r.text();
        }
        QCOMPARE(refused.isEmpty(), held);
        // A refusal leaves the stored figure at start and writes no log row.
        QCOMPARE(db::scalar(QStringLiteral("SELECT Quantity FROM ItemLocation WHERE Item = 3")).toLongLong(),
            held ? start + change : start);
        QCOMPARE(movementRows(), held ? 1 : 0);
    }

    void failureMidwayLeavesFiguresAndLog()
    {
        StockLedger::post(1, QStringLiteral("A"), StockFigure::Quantity, 5, QStringLiteral("start"));
        try {
            // Both postings run inside one transaction; the insert into a missing table throws
            // db::Error before commit, and leaving the block uncommitted undoes both.
            db::Transaction tx;
            StockLedger::post(1, QStringLiteral("A"), StockFigure::Quantity, 100, QStringLiteral("half"));
            StockLedger::post(2, QStringLiteral("A"), StockFigure::OnOrder, 6, QStringLiteral("half"));
            db::exec(QStringLiteral("INSERT INTO NoSuchTable VALUES (1)"));
            tx.commit();
            // Reached only if nothing threw.
            QFAIL("must throw");
        } catch (const db::Error &) {
        }
        // Quantity is back at 5, item 2's new row is gone, and only the start posting's log row
        // remains.
        QCOMPARE(StockLedger::figures(1, QStringLiteral("A")).Quantity, 5);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM ItemLocation")).toInt(), 1);
        QCOMPARE(movementRows(), 1);
    }

    void setUnloggedWritesNoRow()
    {
        StockLedger::setUnlogged(4, QStringLiteral("A"), StockFigure::SpokenFor, 12);
        // Twice with 12 still gives 12: setUnlogged sets the figure rather than adding to it, and
        // logs nothing.
        StockLedger::setUnlogged(4, QStringLiteral("A"), StockFigure::SpokenFor, 12);
        QCOMPARE(StockLedger::figures(4, QStringLiteral("A")).SpokenFor, 12);
        QCOMPARE(movementRows(), 0);
    }

    // What order lines leave, read as Rebuild Spoken For sums it by a statement and as a save
    // reads each line it changes (SpokenForLines), the same to the last digit, and rounded once,
    // half away from zero, to whole units: also where the quantities have more than four
    // decimals, or a double sum of them would fall below a half. On the server, as its own
    // rounding of the sum it holds gives it.
    void linesLeft_data()
    {
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<QList<int>>("shipped");
        QTest::addColumn<qint64>("units");
        // Each row lists line quantities as text, Shipped per line, and the whole units expected;
        // tenths: 0.4 + (1.4 - 1) = 0.8 rounds to 1.
        QTest::newRow("tenths") << QStringList{"0.4", "1.4"} << QList<int>{0, 1} << qint64(1);
        // 0.25 + 0.25 = 0.5 rounds away from zero to 1.
        QTest::newRow("a half") << QStringList{"0.25", "0.25"} << QList<int>{0, 0} << qint64(1);
        // 0.24996 * 2 = 0.49992 rounds to 0, though each quantity has five decimals.
        QTest::newRow("under a half, below a tenth-thousandth")
            << QStringList{"0.24996", "0.24996"} << QList<int>{0, 0} << qint64(0);
        QTest::newRow("under a half by less than a tenth-thousandth")
            << QStringList{"0.249949", "0.250049"} << QList<int>{0, 0} << qint64(0);
        // 0.16664 + 0.16664 + 0.16672 = 0.5 exactly, so it rounds up to 1.
        QTest::newRow("a half of parts below a tenth-thousandth")
            << QStringList{"0.16664", "0.16664", "0.16672"} << QList<int>{0, 0, 0} << qint64(1);
        // 0.7 - 0.2 is exactly 0.5, but as doubles it comes to just under a half; the sum must
        // still round to 1.
        QTest::newRow("a half a double sum falls below") << QStringList{"0.7", "-0.2"} << QList<int>{0, 0} << qint64(1);
        // 2.3 - 2 + 0.2 = 0.5, so 1.
        QTest::newRow("shipped taken off") << QStringList{"2.3", "0.2"} << QList<int>{2, 0} << qint64(1);
        QTest::newRow("below zero, a half") << QStringList{"-0.25", "-0.25"} << QList<int>{0, 0} << qint64(-1);
        // -0.249995 - 0.25 = -0.499995 rounds to 0, while the -0.500001 of the next row rounds to
        // -1.
        QTest::newRow("below zero, under a half") << QStringList{"-0.249995", "-0.25"} << QList<int>{0, 0} << qint64(0);
        QTest::newRow("below zero, over a half") << QStringList{"-0.25", "-0.250001"} << QList<int>{0, 0} << qint64(-1);
        // 1000 tenths make 100, plus 0.5 gives 100.5, rounding to 101.
        QTest::newRow("a thousand tenths and a half")
            << (QStringList(1000, QStringLiteral("0.1")) << QStringLiteral("0.5")) << QList<int>(1001, 0) << qint64(101);
        // 1.5 - 3 = -1.5 rounds away from zero to -2.
        QTest::newRow("more shipped than ordered") << QStringList{"1.5"} << QList<int>{3} << qint64(-2);
        // 2147483647 + 2147483647.5 = 4294967294.5, which rounds to 4294967295, beyond 32 bits.
        QTest::newRow("the largest lines") << QStringList{"2147483647", "2147483647.5"} << QList<int>{0, 0}
                                           << qint64(4294967295);
    }
    void linesLeft()
    {
        QFETCH(QStringList, quantities);
        QFETCH(QList<int>, shipped);
        QFETCH(qint64, units);
        // Quantities go in as text and are cast to NUMERIC in SQL, so no C++ double rounds them on
        // the way in.
        for (int i = 0; i < quantities.size(); ++i)
            db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, Quantity, Shipped) "
                                    "VALUES (1, ?, 1, CAST(? AS NUMERIC), ?)"),
                {i + 1, quantities.at(i), shipped.at(i)});
        ExactSum summed;
        {
            // leftColumns builds the summing select list over alias oi; leftRead turns column 0 of
            // the single result row into an ExactSum.
            db::RowReader r(QStringLiteral("SELECT %1 FROM OrderItems oi").arg(SpokenForLines::leftColumns(QStringLiteral("oi"))));
            QVERIFY(r.next());
            summed = SpokenForLines::leftRead(r, 0);
        }
        ExactSum lineByLine;
        // exactNumber wraps Quantity so each line's value is read for SpokenForLines::left, and
        // each line's remainder is added one at a time.
        QSqlQuery q = db::exec(QStringLiteral("SELECT %1, Shipped FROM OrderItems ORDER BY ItemNumber")
                                   .arg(db::exactNumber(QStringLiteral("Quantity"))));
        while (q.next())
            lineByLine += SpokenForLines::left(q.value(0), q.value(1).toLongLong());
        // Comparing as text checks that the two paths agree to the last digit, not just after
        // rounding.
        QCOMPARE(lineByLine.toText(), summed.toText());
        QCOMPARE(summed.wholeUnits(), units);
        // On the server its own ROUND of the summed remainders must agree with wholeUnits.
        if (fx::onServer())
            QCOMPARE(db::scalar(QStringLiteral("SELECT ROUND(SUM(Quantity - Shipped)) FROM OrderItems")).toLongLong(), units);
    }

    void notesForms()
    {
        // The note texts for the other kinds of posting, each naming its document and number.
        QCOMPARE(StockLedger::notesOrderEdit(12), QStringLiteral("Order 12 Edit"));
        QCOMPARE(StockLedger::notesDirectSale(8), QStringLiteral("Shipment 8 Entry (Direct Sale)"));
        QCOMPARE(StockLedger::notesShipmentEdit(8), QStringLiteral("Shipment 8 Edit"));
        QCOMPARE(StockLedger::notesPurchaseOrderEdit(3), QStringLiteral("Purchase Order 3 Edit"));
    }
};

QTEST_MAIN(tst_stockledger)
#include "tst_stockledger.moc"
