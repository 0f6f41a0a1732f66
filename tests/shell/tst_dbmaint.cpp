// The database maintenance window: refusals and the six repair operations.
#include "Drafts.h"
#include "Fixture.h"
#include "SalesData.h"

#include "db/Database.h"
#include "db/Dialect.h"
#include "orders/core/OrderSave.h"
#include "orders/core/SalesOrders.h"
#include "orders/frmOrderEntry.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/core/AppSettings.h"
#include "platform/core/Format.h"
#include "shell/MDI.h"
#include "shell/frmDBMaint.h"
#include "shell/core/MainMod.h"
#include "shipping/core/Shipments.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <cmath>
#include <limits>

using Msg::Answer;

class tst_dbmaint : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    frmDBMaint *open()
    {
        m_db->mdi()->runCommand(QStringLiteral("DBMaint"));
        return qobject_cast<frmDBMaint *>(m_db->mdi()->findWindow(QStringLiteral("frmDBMaint")));
    }

    // Everything the operations may touch, as text, to show that nothing changed.
    static QString snapshot()
    {
        QString out;
        const char *queries[] = {
            "SELECT ID, Status FROM Orders ORDER BY ID",
            "SELECT OrderID, ItemNumber, ItemName, CostEach, CostExt FROM OrderItems ORDER BY OrderID, ItemNumber",
            "SELECT ShipmentID, OrderLineItem, ItemName FROM ShipmentItems ORDER BY ShipmentID, OrderLineItem",
            "SELECT Item, Location, SpokenFor FROM ItemLocation ORDER BY Item, Location",
            "SELECT ID FROM Invoice ORDER BY ID",
            "SELECT ID FROM Shipment ORDER BY ID",
        };
        for (const char *q : queries)
            for (const QSqlRecord &r : db::rows(QLatin1String(q))) {
                for (int i = 0; i < r.count(); ++i)
                    out += r.value(i).toString() + QLatin1Char('|');
                out += QLatin1Char('\n');
            }
        out += QStringLiteral("%1|%2\n")
                   .arg(fx::lastAutonumber(QStringLiteral("Invoice")))
                   .arg(fx::lastAutonumber(QStringLiteral("Shipment")));
        return out;
    }
    static QVariant lineValue(qint64 order, const char *column)
    {
        return db::scalar(
            QStringLiteral("SELECT %1 FROM OrderItems WHERE OrderID = ? AND ItemNumber = 1").arg(QLatin1String(column)), {order});
    }
    // An open order of Acme's at Main, its one line of chairs.
    static qint64 acmeOrderOfChairs(qint64 chair, qint64 quantity)
    {
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES ('Acme', 0)"));
        const qint64 o = sales::addOrder(0, QStringLiteral("Open"), QStringLiteral("Main"));
        db::exec(QStringLiteral("UPDATE Orders SET Customer = 'Acme' WHERE ID = ?"), {o});
        sales::addLine(o, 1, quantity, chair, 0, QStringLiteral("Chair"));
        return o;
    }
    static QVariant spokenFor(qint64 item, const QString &location)
    {
        return db::scalar(QStringLiteral("SELECT SpokenFor FROM ItemLocation WHERE Item = ? AND Location = ?"), {item, location});
    }
    static qint64 nextNumber(const char *table)
    {
        QSqlQuery q = db::exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(QLatin1String(table)));
        return db::lastInsertId(q);
    }
    // A little of everything, for the refusals.
    void sampleData()
    {
        const qint64 chair = sales::addItem(QStringLiteral("Chair"), 10, 12);
        const qint64 o = sales::addOrder(
            10.0, QStringLiteral("Open"), QStringLiteral("Main"), QStringLiteral("Container"), QDate(2026, 12, 13));
        sales::addLine(o, 1, 2, chair, 1, QStringLiteral("Old chair"));
        const qint64 s = sales::addShipment(o);
        sales::addShipmentLine(s, o, 1, 1, chair, QStringLiteral("Old chair"));
        sales::addInvoice(o, s);
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, SpokenFor) VALUES (?, 'Main', 7)"), {chair});
        AppSettings::setOverride(QStringLiteral("Maintenance/VoidOrders"), QString::number(o));
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init() { m_db = std::make_unique<fx::TestDb>(); }
    void cleanup() { m_db.reset(); }

    void refusals_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("text");
        const QString operation = QStringLiteral("You do not have permission to perform this operation.");
        QTest::newRow("Apply") << "btnOk"
                               << "You do not have permission to run this report.";
        QTest::newRow("Add 1 to Invoice") << "btnInvoice" << operation;
        QTest::newRow("Add 1 to Packing Slip") << "btnPS" << operation;
        QTest::newRow("Update Order Status") << "btnOrderStatus" << operation;
        QTest::newRow("Rebuild Spoken For Numbers") << "btnRebuildSpokenFor" << operation;
        QTest::newRow("Fix Item Names") << "btnFixItemNames" << operation;
    }
    void refusals()
    {
        QFETCH(QString, button);
        QFETCH(QString, text);
        fx::loginAs(QStringLiteral("User"), {QStringLiteral("User Entry")});
        sampleData();
        fx::ScriptedMessages msgs;
        frmDBMaint *w = open();
        QCOMPARE(w->dtStart->date(), QDate(2026, 12, 13));
        QCOMPARE(w->dtEnd->date(), QDate(2026, 12, 13));
        const QString before = snapshot();
        msgs.expect(Answer::OK, text, QStringLiteral("Invalid Permission"));
        fx::find<QPushButton>(w, button)->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(int(msgs.seen().first().icon), int(Msg::Icon::Exclamation));
        QCOMPARE(snapshot(), before);

        // Granted, the same click works and says nothing.
        fx::grant(AppState::CurrentUser.ID, QStringLiteral("DB Maint"));
        fx::find<QPushButton>(w, button)->click();
        QCOMPARE(msgs.seen().size(), 1);
        QVERIFY(snapshot() != before);
    }

    void applySetsCostsInsideTheRange()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = sales::addItem(QStringLiteral("Chair"), 10.25, 12.5);
        const qint64 table = sales::addItem(QStringLiteral("Table"), 100, 130.1);
        const QDate from(2026, 3, 1), to(2026, 3, 31);
        const qint64 containerFirst = sales::addOrder(
            0, QStringLiteral("Paid"), QStringLiteral("Main"), QStringLiteral("Container"), from);
        const qint64 regularLast = sales::addOrder(
            0, QStringLiteral("Open"), QStringLiteral("Main"), QStringLiteral("Regular"), to);
        const qint64 regularBefore = sales::addOrder(
            0, QStringLiteral("Open"), QStringLiteral("Main"), QStringLiteral("Regular"), from.addDays(-1));
        const qint64 containerAfter = sales::addOrder(
            0, QStringLiteral("Open"), QStringLiteral("Main"), QStringLiteral("Container"), to.addDays(1));
        const qint64 otherType = sales::addOrder(
            0, QStringLiteral("Open"), QStringLiteral("Main"), QStringLiteral("Showroom"), from);
        for (qint64 o : {containerFirst, regularLast, regularBefore, containerAfter, otherType}) {
            sales::addLine(o, 1, 3, chair);
            sales::addLine(o, 2, 2, table);
        }
        // A stored order date with a time of day still belongs to its day.
        db::exec(QStringLiteral("UPDATE Orders SET OrderDate = '2026-03-31T15:30:00' WHERE ID = ?"), {regularLast});

        fx::ScriptedMessages msgs;
        frmDBMaint *w = open();
        w->dtStart->setDate(from);
        w->dtEnd->setDate(to);
        w->btnOk->click();
        w->btnOk->click(); // the same range twice gives the same result
        QVERIFY(msgs.seen().isEmpty());

        auto cost = [](qint64 order, int line, const char *col) {
            return db::scalar(
                QStringLiteral("SELECT %1 FROM OrderItems WHERE OrderID = ? AND ItemNumber = ?").arg(QLatin1String(col)),
                {order, line})
                .toDouble();
        };
        QCOMPARE(cost(containerFirst, 1, "CostEach"), 10.25);
        QCOMPARE(cost(containerFirst, 1, "CostExt"), 30.75);
        QCOMPARE(cost(containerFirst, 2, "CostExt"), 200.0);
        QCOMPARE(cost(regularLast, 1, "CostEach"), 12.5);
        QCOMPARE(cost(regularLast, 1, "CostExt"), 37.5);
        QCOMPARE(cost(regularLast, 2, "CostExt"), 260.2);
        for (qint64 o : {regularBefore, containerAfter, otherType}) {
            QCOMPARE(cost(o, 1, "CostEach"), 1.0);
            QCOMPARE(cost(o, 2, "CostExt"), 2.0);
        }

        // Beginning after the end changes nothing.
        db::exec(QStringLiteral("UPDATE OrderItems SET CostEach = 1"));
        w->dtStart->setDate(to);
        w->dtEnd->setDate(from);
        w->btnOk->click();
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM OrderItems WHERE CostEach <> 1")).toInt(), 0);
    }

    void addOneSkipsExactlyOneNumber_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("table");
        QTest::addColumn<int>("existing");
        QTest::newRow("invoice") << "btnInvoice"
                                 << "Invoice" << 3;
        QTest::newRow("invoice, empty table") << "btnInvoice"
                                              << "Invoice" << 0;
        QTest::newRow("packing slip") << "btnPS"
                                      << "Shipment" << 3;
        QTest::newRow("packing slip, empty table") << "btnPS"
                                                   << "Shipment" << 0;
    }
    void addOneSkipsExactlyOneNumber()
    {
        QFETCH(QString, button);
        QFETCH(QString, table);
        QFETCH(int, existing);
        fx::loginAs(QStringLiteral("User"), {QStringLiteral("DB Maint")});
        for (int i = 0; i < existing; ++i)
            nextNumber(qPrintable(table));
        // Rows out of number order must not decide which row goes.
        if (existing)
            db::exec(QStringLiteral("DELETE FROM %1 WHERE ID = 1").arg(table));
        const QString before = db::column(QStringLiteral("SELECT ID FROM %1 ORDER BY ID").arg(table)).join(QLatin1Char(','));
        fx::ScriptedMessages msgs;
        frmDBMaint *w = open();
        fx::find<QPushButton>(w, button)->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(db::column(QStringLiteral("SELECT ID FROM %1 ORDER BY ID").arg(table)).join(QLatin1Char(',')), before);
        QCOMPARE(nextNumber(qPrintable(table)), qint64(existing + 2));
    }

    void rebuildSpokenForTwiceSameFigures()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = sales::addItem(QStringLiteral("Chair"));
        const qint64 table = sales::addItem(QStringLiteral("Table"));
        const qint64 lamp = sales::addItem(QStringLiteral("Lamp"));
        const qint64 a = sales::addOrder(0, QStringLiteral("Open"), QStringLiteral("Main"));
        sales::addLine(a, 1, 5, chair, 2); // 3 outstanding
        sales::addLine(a, 2, 4, table, 4); // nothing outstanding
        const qint64 b = sales::addOrder(0, QStringLiteral("Void"), QStringLiteral("main"));
        sales::addLine(b, 1, 2, chair, 0); // void orders count too: 2 more at Main
        const qint64 c = sales::addOrder(0, QStringLiteral("Paid"), QStringLiteral("Annex"));
        sales::addLine(c, 1, 1, chair, 3); // shipped beyond: -2
        sales::addLine(c, 2, 6, lamp, 0);  // no stock row yet
        const qint64 nowhere = sales::addOrder(0, QStringLiteral("Open"), QString());
        sales::addLine(nowhere, 1, 9, lamp, 0); // no location: nowhere to commit
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES "
                                "(?, 'Main', 20, 99, 4), (?, 'Main', 8, 6, 0), (?, 'Annex', 1, 0, 0)"),
            {chair, table, chair});

        fx::ScriptedMessages msgs;
        frmDBMaint *w = open();
        for (int run = 0; run < 2; ++run) {
            w->btnRebuildSpokenFor->click();
            QCOMPARE(spokenFor(chair, QStringLiteral("Main")).toInt(), 5);
            QCOMPARE(spokenFor(table, QStringLiteral("Main")).toInt(), 0);
            QCOMPARE(spokenFor(chair, QStringLiteral("Annex")).toInt(), -2);
            QCOMPARE(spokenFor(lamp, QStringLiteral("Annex")).toInt(), 6);
            QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM ItemLocation")).toInt(), 4);
            QCOMPARE(
                db::scalar(QStringLiteral("SELECT COUNT(*) FROM ItemLocation WHERE Location IS NULL OR Location = ''")).toInt(),
                0);
        }
        QCOMPARE(
            db::scalar(QStringLiteral("SELECT Quantity FROM ItemLocation WHERE Item = ? AND Location = 'Main'"), {chair}).toInt(),
            20);
        QCOMPARE(
            db::scalar(QStringLiteral("SELECT OnOrder FROM ItemLocation WHERE Item = ? AND Location = 'Main'"), {chair}).toInt(),
            4);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Adjustments")).toInt(), 0);
        QVERIFY(msgs.seen().isEmpty());
    }

    // A figure is what the lines leave summed, rounded once to whole units: quantities with more
    // decimals than four (typed so, or summed from scans) are not rounded line by line first.
    void rebuildSpokenForRoundsTheSumOnce_data()
    {
        QTest::addColumn<QList<double>>("quantities");
        QTest::addColumn<int>("expected");
        QTest::newRow("0.24996 twice: 0.49992") << QList<double>{0.24996, 0.24996} << 0;
        QTest::newRow("0.249949 and 0.250049: 0.499998") << QList<double>{0.249949, 0.250049} << 0;
        QTest::newRow("0.16664, 0.16664 and 0.16672: 0.5") << QList<double>{0.16664, 0.16664, 0.16672} << 1;
        QTest::newRow("four decimals: 0.2499 and 0.2501") << QList<double>{0.2499, 0.2501} << 1;
    }
    void rebuildSpokenForRoundsTheSumOnce()
    {
        QFETCH(QList<double>, quantities);
        QFETCH(int, expected);
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = sales::addItem(QStringLiteral("Chair"));
        const qint64 o = sales::addOrder(0, QStringLiteral("Open"), QStringLiteral("Main"));
        for (int i = 0; i < quantities.size(); ++i)
            sales::addLine(o, i + 1, quantities.at(i), chair, 0);
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, SpokenFor) VALUES (?, 'Main', 7)"), {chair});

        fx::ScriptedMessages msgs;
        open()->btnRebuildSpokenFor->click();
        QCOMPARE(spokenFor(chair, QStringLiteral("Main")).toInt(), expected);
        QVERIFY(msgs.seen().isEmpty());
    }

    // A quantity an older build left as text (the file's column keeps what it cannot take for a
    // number): the order's window shows it, its save posts against it and Rebuild Spoken For sums
    // it by the one reading, its leading number, and Shipment Entry loads it so. Rebuilt, then
    // changed to 20 in the window and saved, the figure is 20, and a second rebuild leaves it so.
    void storedQuantityReadAlike_data()
    {
        QTest::addColumn<QString>("stored"); // as the statement writes it
        QTest::addColumn<double>("reading");
        QTest::newRow("text with a leading number") << "'12 units'" << 12.0;
        QTest::newRow("letters straight after it") << "'7abc'" << 7.0;
        QTest::newRow("a fraction and its unit") << "'2.5kg'" << 2.5;
        QTest::newRow("blanks inside") << "'1 000'" << 1000.0;
        QTest::newRow("text without one") << "'info 3'" << 0.0;
        QTest::newRow("an exponent before a word") << "'1e3 units'" << 1000.0;
        QTest::newRow("an exponent written with d") << "'2.5d1'" << 25.0;
        QTest::newRow("NULL") << "NULL" << 0.0;
        QTest::newRow("empty") << "''" << 0.0;
    }
    void storedQuantityReadAlike()
    {
        QFETCH(QString, stored);
        QFETCH(double, reading);
        if (fx::onServer())
            QSKIP("the server's numeric column holds no text");
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = sales::addItem(QStringLiteral("Chair"));
        const qint64 o = acmeOrderOfChairs(chair, 0);
        db::exec(QStringLiteral("UPDATE OrderItems SET Quantity = %1 WHERE OrderID = ?").arg(stored), {o});
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, SpokenFor) VALUES (?, 'Main', 99)"), {chair});
        QCOMPARE(Shipments::orderLines(qint32(o)).front().ordered, qint64(std::llround(reading)));

        fx::ScriptedMessages msgs;
        frmDBMaint *w = open();
        w->btnRebuildSpokenFor->click();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QStringLiteral("; "))));
        QCOMPARE(spokenFor(chair, QStringLiteral("Main")).toLongLong(), qint64(std::llround(reading)));

        auto *entry = qobject_cast<frmOrderEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmOrderEntry")));
        QVERIFY(entry);
        entry->OpenOrder(qint32(o));
        QCOMPARE(entry->vsfgItems->textMatrix(1, 4), plainNumber(reading));
        entry->vsfgItems->setRow(0);
        entry->vsfgItems->setRow(1);
        entry->txtQty->setText(QStringLiteral("20"));
        entry->btnInsert->click();
        entry->btnSave->click();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QStringLiteral("; "))));
        QCOMPARE(lineValue(o, "Quantity").toDouble(), 20.0);
        QCOMPARE(spokenFor(chair, QStringLiteral("Main")).toInt(), 20);
        w->btnRebuildSpokenFor->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(spokenFor(chair, QStringLiteral("Main")).toInt(), 20);
    }

    // A quantity an older build left as text with more digits than a double keeps, next to the
    // half: Rebuild Spoken For, Shipment Entry's load and the order's save read it alike, so the
    // figure the rebuild leaves is the one the line commits and an unchanged save moves nothing.
    void manyDigitStoredQuantityReadAlike_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::newRow("just below a half") << QStringLiteral("2.49999999999999999 units");
        QTest::newRow("negative, just below a half") << QStringLiteral("-2.49999999999999999 units");
        QTest::newRow("an exponent") << QStringLiteral("0.249999999999999999e1 units");
    }
    void manyDigitStoredQuantityReadAlike()
    {
        QFETCH(QString, stored);
        if (fx::onServer())
            QSKIP("the server's numeric column holds no text");
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = sales::addItem(QStringLiteral("Chair"));
        const qint64 o = acmeOrderOfChairs(chair, 0);
        db::exec(QStringLiteral("UPDATE OrderItems SET Quantity = ? WHERE OrderID = ?"), {stored, o});
        QCOMPARE(lineValue(o, "typeof(Quantity)").toString(), QStringLiteral("text"));
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, SpokenFor) VALUES (?, 'Main', 99)"), {chair});

        fx::ScriptedMessages msgs;
        frmDBMaint *w = open();
        w->btnRebuildSpokenFor->click();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QStringLiteral("; "))));
        const qint64 rebuilt = spokenFor(chair, QStringLiteral("Main")).toLongLong();

        // Saved as it is stored, memo aside: its figure stays as the rebuild left it.
        OrderSave::Draft d = *drafts::openOrder(qint32(o));
        d.memo = QStringLiteral("called");
        OrderSave::save(d);
        QCOMPARE(spokenFor(chair, QStringLiteral("Main")).toLongLong(), rebuilt);
        QCOMPARE(Shipments::orderLines(qint32(o)).front().ordered, rebuilt);
    }

    // An order line's shipped mark an older build left as text: read by the one reading (its
    // leading number) by Rebuild Spoken For, Shipment Entry's load and the order's save, which
    // keeps it as stored when it saves the order.
    void storedShippedReadAlike_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("reading");
        QTest::newRow("text with a leading number") << QStringLiteral("5 units") << 5;
        QTest::newRow("blanks inside") << QStringLiteral("1 000") << 1000;
        QTest::newRow("an exponent before a word") << QStringLiteral("2e2 boxes") << 200;
    }
    void storedShippedReadAlike()
    {
        QFETCH(QString, stored);
        QFETCH(int, reading);
        if (fx::onServer())
            QSKIP("the server's whole-number column holds no text");
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = sales::addItem(QStringLiteral("Chair"));
        const qint64 o = acmeOrderOfChairs(chair, 2000);
        db::exec(QStringLiteral("UPDATE OrderItems SET Shipped = ? WHERE OrderID = ?"), {stored, o});
        QCOMPARE(lineValue(o, "typeof(Shipped)").toString(), QStringLiteral("text"));
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, SpokenFor) VALUES (?, 'Main', 99)"), {chair});

        fx::ScriptedMessages msgs;
        frmDBMaint *w = open();
        w->btnRebuildSpokenFor->click();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QStringLiteral("; "))));
        QCOMPARE(spokenFor(chair, QStringLiteral("Main")).toInt(), 2000 - reading);
        QCOMPARE(Shipments::orderLines(qint32(o)).front().shipped, qint64(reading));
        QCOMPARE(SalesOrders::lines(qint32(o)).front().shipped, qint32(reading));

        // Saved with only its memo changed: the shipped mark and the figure stay.
        OrderSave::Draft d = *drafts::openOrder(qint32(o));
        d.memo = QStringLiteral("called");
        OrderSave::save(d);
        QCOMPARE(storedNumber(lineValue(o, "Shipped")), double(reading));
        QCOMPARE(spokenFor(chair, QStringLiteral("Main")).toInt(), 2000 - reading);
    }

    // Two locations the database holds apart though a fold of letter case would join them: on the
    // file, whose letter-case rule is ASCII's alone, "Ärhus" and "ärhus"; on the server, whose
    // lower() keeps a final sigma, "ΟΔΟΣ" and "οδος". Rebuild Spoken For gives each its own
    // figure; an order moved from one to the other, its line an older build stored beyond what a
    // line holds corrected on the way, commits its line at the other and posts nothing where it
    // came from. Where the database takes the two for one ("Main" and "MAIN"; on the server
    // "Ärhus" and "ärhus" too), they have one figure.
    void locationsTheDatabaseHoldsApart_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("Ärhus, ärhus") << QStringLiteral("Ärhus") << QStringLiteral("ärhus");
        QTest::newRow("ΟΔΟΣ, οδος") << QStringLiteral("ΟΔΟΣ") << QStringLiteral("οδος");
        QTest::newRow("Main, MAIN") << QStringLiteral("Main") << QStringLiteral("MAIN");
    }
    void locationsTheDatabaseHoldsApart()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = sales::addItem(QStringLiteral("Chair"));
        const qint64 lamp = sales::addItem(QStringLiteral("Lamp"));
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES ('Acme', 0)"));
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, SpokenFor) VALUES (?, ?, 0), (?, ?, 7)"),
            {chair, first, lamp, first});
        const bool apart =
            db::scalar(QStringLiteral("SELECT COUNT(*) FROM ItemLocation WHERE Item = ? AND Location = ?"), {chair, second}).toInt()
            == 0;
        if (apart)
            db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, SpokenFor) VALUES (?, ?, 0), (?, ?, 0)"),
                {chair, second, lamp, second});
        const auto orderAt = [](const QString &location) {
            const qint64 o = sales::addOrder(0, QStringLiteral("Open"), location);
            db::exec(QStringLiteral("UPDATE Orders SET Customer = 'Acme' WHERE ID = ?"), {o});
            return o;
        };
        sales::addLine(orderAt(first), 1, 3, chair, 0, QStringLiteral("Chair"));
        sales::addLine(orderAt(second), 1, 5, chair, 0, QStringLiteral("Chair"));
        const qint64 moved = orderAt(first);
        sales::addLine(moved, 1, 1e16, lamp, 0, QStringLiteral("Lamp"));
        db::exec(QStringLiteral("UPDATE OrderItems SET CostEach = 0, CostExt = 0 WHERE OrderID = ?"), {moved});
        // Each stock row by its stored spelling.
        const auto figures = [] {
            return db::column(QStringLiteral("SELECT i.Name || ' at ' || s.Location || ': ' || s.SpokenFor FROM ItemLocation s "
                                             "INNER JOIN Item i ON i.ID = s.Item ORDER BY s.Item, %1")
                                  .arg(db::exactText(QStringLiteral("s.Location"))))
                .join(QStringLiteral("; "));
        };
        const auto each = [&](int chairFirst, int chairSecond, int lampFirst, int lampSecond) {
            return (apart ? QStringList{QStringLiteral("Chair at %1: %2").arg(first).arg(chairFirst),
                                QStringLiteral("Chair at %1: %2").arg(second).arg(chairSecond),
                                QStringLiteral("Lamp at %1: %2").arg(first).arg(lampFirst),
                                QStringLiteral("Lamp at %1: %2").arg(second).arg(lampSecond)}
                          : QStringList{QStringLiteral("Chair at %1: %2").arg(first).arg(chairFirst + chairSecond),
                                QStringLiteral("Lamp at %1: %2").arg(first).arg(lampFirst + lampSecond)})
                .join(QStringLiteral("; "));
        };

        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK); // the lamp's figure, which its line leaves beyond what it holds
        frmDBMaint *w = open();
        w->btnRebuildSpokenFor->click();
        QVERIFY2(!msgs.pendingExpectations(), "no box named the lamp's line");
        QCOMPARE(figures(), each(3, 5, 7, 0));

        OrderSave::Draft d = *drafts::openOrder(qint32(moved));
        d.lines.front().quantity = 2;
        d.lines.front().computeExtensions();
        drafts::computeTotals(d);
        d.location = second;
        OrderSave::save(d);
        QCOMPARE(figures(), each(3, 5, 7, apart ? 2 : 0));

        w->btnRebuildSpokenFor->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(figures(), each(3, 5, 0, 2));
    }

    // A line an older build stored with a quantity beyond what a sum holds (it took any number,
    // a barcode scanned into the box among them): the other items' figures are rebuilt, that
    // item's is left as stored, and the box names the item, the location and the order whose line
    // cannot be summed; run again, the same.
    void rebuildSpokenForBesideAQuantityBeyondWhatIsHeld_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::newRow("a 16-digit barcode") << 1234567890123456.0;
        QTest::newRow("1e16") << 1e16;
        // An infinite quantity another program or an older build stored: a line holds it no more than 1e16.
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
    }
    void rebuildSpokenForBesideAQuantityBeyondWhatIsHeld()
    {
        QFETCH(double, quantity);
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = sales::addItem(QStringLiteral("Chair"));
        const qint64 lamp = sales::addItem(QStringLiteral("Lamp"));
        const qint64 o = sales::addOrder(0, QStringLiteral("Open"), QStringLiteral("Main"));
        sales::addLine(o, 1, 3, chair, 0);
        // A number the box cannot name by chance.
        const qint64 older = 4711;
        db::exec(QStringLiteral("UPDATE Orders SET ID = ? WHERE ID = ?"),
            {older, sales::addOrder(0, QStringLiteral("Open"), QStringLiteral("Main"))});
        sales::addLine(older, 1, quantity, lamp, 0);
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, SpokenFor) VALUES (?, 'Main', 7), (?, 'Main', 7)"),
            {chair, lamp});

        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK);
        msgs.expect(Answer::OK);
        frmDBMaint *w = open();
        for (int run = 0; run < 2; ++run) {
            w->btnRebuildSpokenFor->click();
            QCOMPARE(msgs.seen().size(), run + 1);
            const QString text = msgs.seen().at(run).text;
            QVERIFY2(spokenFor(chair, QStringLiteral("Main")).toInt() == 3,
                qPrintable(QStringLiteral("Chair at Main: %1; the box: %2").arg(spokenFor(chair, QStringLiteral("Main")).toString(), text)));
            QCOMPARE(spokenFor(lamp, QStringLiteral("Main")).toInt(), 7);
            QVERIFY2(text.contains(QStringLiteral("Lamp (item %1) at Main: a line of order %2 ").arg(lamp).arg(older)), qPrintable(text));
            QVERIFY2(!text.contains(QStringLiteral("Running the command again")), qPrintable(text));
            QCOMPARE(text, msgs.seen().first().text);
        }
    }

    // A line an older build stored naming no item (a note among the lines) has nowhere to be
    // committed. The order saved again with only its memo changed leaves it so: Rebuild Spoken For
    // finds the same figures as before the save, and makes no stock row of no item.
    void rebuildSpokenForAfterALineOfNoItemIsSavedAgain()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = sales::addItem(QStringLiteral("Chair"));
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES ('Acme', 0)"));
        const qint64 o = sales::addOrder(0, QStringLiteral("Open"), QStringLiteral("Main"));
        db::exec(QStringLiteral("UPDATE Orders SET Customer = 'Acme' WHERE ID = ?"), {o});
        sales::addLine(o, 1, 5, 0, 0, QStringLiteral("Crate the chairs"));
        db::exec(QStringLiteral("UPDATE OrderItems SET Item = NULL WHERE OrderID = ? AND ItemNumber = 1"), {o});
        sales::addLine(o, 2, 1, chair, 0, QStringLiteral("Chair"));
        const QString figures = QStringLiteral("SELECT Item || ':' || Location || ':' || SpokenFor FROM ItemLocation ORDER BY Item");
        fx::ScriptedMessages msgs;
        frmDBMaint *w = open();
        w->btnRebuildSpokenFor->click();
        const QStringList before = db::column(figures);
        QCOMPARE(before, QStringList{QStringLiteral("%1:Main:1").arg(chair)});

        auto *entry = qobject_cast<frmOrderEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmOrderEntry")));
        QVERIFY(entry);
        entry->OpenOrder(qint32(o));
        entry->txtMemo->setText(QStringLiteral("Called"));
        entry->btnSave->click();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QStringLiteral("; "))));
        QCOMPARE(db::scalar(QStringLiteral("SELECT Memo FROM Orders WHERE ID = ?"), {o}).toString(), QStringLiteral("Called"));
        w->btnRebuildSpokenFor->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(db::column(figures).join(QStringLiteral("; ")), before.join(QStringLiteral("; ")));
        QVERIFY(db::scalar(QStringLiteral("SELECT Item FROM OrderItems WHERE OrderID = ? AND ItemNumber = 1"), {o}).isNull());
    }

    // An older order holding a line beyond what a figure holds, saved again with only its memo
    // changed: refused in words that name the line, whatever the number (the 16 digits a barcode
    // leaves, or an infinity another program stored), and the line keeps what it holds.
    void orderBesideAQuantityBeyondWhatIsHeldSavedAgain_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::newRow("1e16") << 1e16;
        QTest::newRow("infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus infinity") << -std::numeric_limits<double>::infinity();
    }
    void orderBesideAQuantityBeyondWhatIsHeldSavedAgain()
    {
        QFETCH(double, quantity);
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = sales::addItem(QStringLiteral("Chair"));
        const qint64 lamp = sales::addItem(QStringLiteral("Lamp"));
        const qint64 o = acmeOrderOfChairs(chair, 3);
        sales::addLine(o, 2, quantity, lamp, 0, QStringLiteral("Lamp"));
        db::exec(QStringLiteral("UPDATE OrderItems SET CostEach = 0, CostExt = 0 WHERE OrderID = ?"), {o});
        const QString lampLine = QStringLiteral("SELECT %1 FROM OrderItems WHERE OrderID = ? AND ItemNumber = 2")
                                     .arg(db::exactNumber(QStringLiteral("Quantity")));
        const QString before = db::scalar(lampLine, {o}).toString();

        fx::ScriptedMessages msgs;
        auto *entry = qobject_cast<frmOrderEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmOrderEntry")));
        QVERIFY(entry);
        entry->OpenOrder(qint32(o));
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QStringLiteral("; "))));
        msgs.expect(Answer::OK);
        entry->txtMemo->setText(QStringLiteral("Called"));
        entry->btnSave->click();
        const QString lampNow = db::scalar(lampLine, {o}).toString();
        QVERIFY2(msgs.seen().size() == 1 && msgs.seen().first().text.startsWith(QStringLiteral("Line 2 (Lamp): the quantity "))
                && msgs.seen().first().title == QStringLiteral("Invalid Quantity"),
            qPrintable(QStringLiteral("the boxes: %1; the Lamp line holds %2 where %3")
                           .arg(msgs.texts().join(QStringLiteral("; ")), lampNow, before)));
        QCOMPARE(lampNow, before);
        QVERIFY(db::scalar(QStringLiteral("SELECT Memo FROM Orders WHERE ID = ?"), {o}).toString() != QStringLiteral("Called"));
    }

    // A batch of items a transaction: a failure in a later batch leaves the items of the
    // earlier ones rebuilt and the rest as they were, and the box says so; run again, it
    // finishes.
    void rebuildSpokenForFailingPartWay()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = sales::addItem(QStringLiteral("Chair"));
        const qint64 table = sales::addItem(QStringLiteral("Table"));
        const qint64 lamp = sales::addItem(QStringLiteral("Lamp"));
        const qint64 o = sales::addOrder(0, QStringLiteral("Open"), QStringLiteral("Main"));
        // 4,000 lines an item, one unit of each left to ship: more than one batch reads.
        db::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 12000) "
                                "INSERT INTO OrderItems (OrderID, ItemNumber, Item, Quantity, Shipped) SELECT %1, i, "
                                "CASE i % 3 WHEN 1 THEN %2 WHEN 2 THEN %3 ELSE %4 END, 2, 1 FROM n")
                     .arg(o)
                     .arg(chair)
                     .arg(table)
                     .arg(lamp));
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, SpokenFor) VALUES (?, 'Main', 9), (?, 'Main', 9), "
                                "(?, 'Main', 9)"),
            {chair, table, lamp});
        const QString failure = fx::failStatements(
            QStringLiteral("ItemLocation"), QStringLiteral("UPDATE"), QStringLiteral("disk full"), QStringLiteral("NEW.Item = %1").arg(chair));

        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        frmDBMaint *w = open();
        w->btnRebuildSpokenFor->click();
        QCOMPARE(msgs.seen().size(), 1);
        const QString text = msgs.seen().first().text;
        QVERIFY2(!text.contains(QLatin1String("nothing was saved")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("Part of the work was done and is saved")), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("disk full")), qPrintable(text));
        // The highest items go first: Lamp's batch is done; Chair's, which Table shares, is not.
        QCOMPARE(spokenFor(lamp, QStringLiteral("Main")).toInt(), 4000);
        QCOMPARE(spokenFor(table, QStringLiteral("Main")).toInt(), 9);
        QCOMPARE(spokenFor(chair, QStringLiteral("Main")).toInt(), 9);

        fx::stopFailing(QStringLiteral("ItemLocation"), failure);
        w->btnRebuildSpokenFor->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(spokenFor(chair, QStringLiteral("Main")).toInt(), 4000);
        QCOMPARE(spokenFor(table, QStringLiteral("Main")).toInt(), 4000);
    }

    void fixItemNames()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = sales::addItem(QStringLiteral("Chair"));
        const qint64 o = sales::addOrder(0);
        sales::addLine(o, 1, 1, chair, 1, QStringLiteral("Old chair"));
        sales::addLine(o, 2, 1, 4711, 0, QStringLiteral("Vanished"));
        const qint64 s = sales::addShipment(o);
        sales::addShipmentLine(s, o, 1, 1, chair, QStringLiteral("Old chair"));
        db::exec(QStringLiteral("UPDATE Item SET Name = 'Armchair' WHERE ID = ?"), {chair});
        fx::ScriptedMessages msgs;
        open()->btnFixItemNames->click();
        QCOMPARE(lineValue(o, "ItemName").toString(), QStringLiteral("Armchair"));
        QCOMPARE(db::scalar(QStringLiteral("SELECT ItemName FROM ShipmentItems WHERE ShipmentID = ?"), {s}).toString(),
            QStringLiteral("Armchair"));
        QVERIFY(db::scalar(QStringLiteral("SELECT ItemName FROM OrderItems WHERE OrderID = ? AND ItemNumber = 2"), {o}).isNull());
    }

    void updateOrderStatusAndVoidList_data()
    {
        QTest::addColumn<QVariant>("setting");
        QTest::addColumn<QStringList>("expected"); // statuses of the four orders
        QTest::newRow("no setting voids nothing")
            << QVariant() << QStringList{"Fully Shipped", "Open", "Void", "Partially Shipped"};
        QTest::newRow("empty setting voids nothing")
            << QVariant(QString()) << QStringList{"Fully Shipped", "Open", "Void", "Partially Shipped"};
        QTest::newRow("listed orders voided")
            << QVariant(QStringLiteral("1, 4,999,x")) << QStringList{"Void", "Open", "Void", "Void"};
        QTest::newRow("list as read from a settings file") << QVariant(QStringList{QStringLiteral("2"), QStringLiteral("4")})
                                                           << QStringList{"Fully Shipped", "Void", "Void", "Void"};
    }
    void updateOrderStatusAndVoidList()
    {
        QFETCH(QVariant, setting);
        QFETCH(QStringList, expected);
        AppSettings::setOverride(QStringLiteral("Maintenance/VoidOrders"), setting);
        fx::loginAs(QStringLiteral("Admin"));
        const QList<qint64> orders{sales::addOrder(0, QStringLiteral("Open")), sales::addOrder(0, QStringLiteral("Paid")),
            sales::addOrder(0, QStringLiteral("Void")), sales::addOrder(0, QStringLiteral("Open"))};
        QCOMPARE(orders.last(), qint64(4));
        sales::addLine(orders[0], 1, 2);
        sales::addShipmentLine(sales::addShipment(orders[0]), orders[0], 1, 2);
        sales::addLine(orders[1], 1, 2);
        sales::addLine(orders[2], 1, 2);
        sales::addLine(orders[3], 1, 2);
        sales::addShipmentLine(sales::addShipment(orders[3]), orders[3], 1, 1);
        fx::ScriptedMessages msgs;
        open()->btnOrderStatus->click();
        QVERIFY(msgs.seen().isEmpty());
        QStringList statuses;
        for (qint64 o : orders)
            statuses << sales::statusOf(o);
        QCOMPARE(statuses, expected);
    }

    void failureShownNothingKept()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = sales::addItem(QStringLiteral("Chair"));
        const qint64 o = sales::addOrder(0);
        sales::addLine(o, 1, 1, chair, 0, QStringLiteral("Old"));
        sales::addShipmentLine(sales::addShipment(o), o, 1, 1, chair, QStringLiteral("Old"));
        db::exec(QStringLiteral("UPDATE Item SET Name = 'New' WHERE ID = ?"), {chair});
        // The second statement fails: the first must not be kept.
        fx::failStatements(QStringLiteral("ShipmentItems"), QStringLiteral("UPDATE"), QStringLiteral("locked"));
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        open()->btnFixItemNames->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(lineValue(o, "ItemName").toString(), QStringLiteral("Old"));
    }

    // The operations commit a batch of 100 orders at a time, and some a step after their
    // batches: a failure after a commit leaves what was committed stored, and the box must say
    // so, never that nothing was saved.
    void failingPartWaySaysWhatIsSaved_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("when");       // %1: the order whose write fails
        QTest::addColumn<int>("failing");        // that order: its index of the 150, -1 one not stored
        QTest::addColumn<bool>("wrongStatuses"); // every stored status wrong first
        QTest::addColumn<QString>("said");       // %1: the first order of the second batch
        QTest::addColumn<int>("changed");        // the orders changed, from the first
        QTest::addColumn<QString>("done");       // 1 for an order the operation has changed
        const QString batches = QStringLiteral("The orders before order %1 were done and are saved");
        const QString part = QStringLiteral("Part of the work was done and is saved");
        const QString costs = QStringLiteral("SELECT COUNT(*) FROM OrderItems WHERE OrderID = ? AND CostEach = 12.5");
        const QString names = QStringLiteral("SELECT COUNT(*) FROM OrderItems WHERE OrderID = ? AND ItemName = 'Armchair'");
        QTest::newRow("Update Order Item Costs, second batch")
            << "btnOk" << "OrderItems" << "NEW.OrderID = %1" << 120 << false << batches << 100 << costs;
        QTest::newRow("Update Order Status, void list's second batch")
            << "btnOrderStatus" << "Orders" << "NEW.ID = %1 AND NEW.Status = 'Void'" << 120 << false << batches << 100
            << "SELECT COUNT(*) FROM Orders WHERE ID = ? AND Status = 'Void'";
        QTest::newRow("Update Order Status, statuses' second batch")
            << "btnOrderStatus" << "Orders" << "NEW.ID = %1 AND NEW.Status NOT IN ('Wrong', 'Void')" << 120 << true << part
            << 100 << "SELECT COUNT(*) FROM Orders WHERE ID = ? AND Status NOT IN ('Wrong', 'Void')";
        QTest::newRow("Fix Item Names, second batch")
            << "btnFixItemNames" << "OrderItems" << "NEW.OrderID = %1" << 120 << false << batches << 100 << names;
        QTest::newRow("Fix Item Names, lines of no stored order")
            << "btnFixItemNames" << "OrderItems" << "NEW.OrderID = %1" << -1 << false << part << 150 << names;
    }
    void failingPartWaySaysWhatIsSaved()
    {
        QFETCH(QString, button);
        QFETCH(QString, table);
        QFETCH(QString, when);
        QFETCH(int, failing);
        QFETCH(bool, wrongStatuses);
        QFETCH(QString, said);
        QFETCH(int, changed);
        QFETCH(QString, done);
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = sales::addItem(QStringLiteral("Chair"), 10, 12.5);
        QList<qint64> orders;
        QStringList listed;
        for (int i = 0; i < 150; ++i) {
            orders << sales::addOrder(0);
            sales::addLine(orders.last(), 1, 2, chair, 0, QStringLiteral("Chair"));
            listed << QString::number(orders.last());
        }
        const qint64 notStored = orders.last() + 1000;
        sales::addLine(notStored, 1, 2, chair, 0, QStringLiteral("Chair"));
        if (wrongStatuses)
            db::exec(QStringLiteral("UPDATE Orders SET Status = 'Wrong'"));
        db::exec(QStringLiteral("UPDATE Item SET Name = 'Armchair' WHERE ID = ?"), {chair});
        AppSettings::setOverride(QStringLiteral("Maintenance/VoidOrders"), listed.join(QLatin1Char(',')));
        fx::failStatements(
            table, QStringLiteral("UPDATE"), QStringLiteral("disk full"), when.arg(failing < 0 ? notStored : orders[failing]));

        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
        frmDBMaint *w = open();
        w->dtStart->setDate(QDate(2026, 12, 1));
        w->dtEnd->setDate(QDate(2026, 12, 1));
        fx::find<QPushButton>(w, button)->click();
        QCOMPARE(msgs.seen().size(), 1);
        const QString text = msgs.seen().first().text;
        QVERIFY2(!text.contains(QLatin1String("nothing was saved")), qPrintable(text));
        if (said.contains(QLatin1String("%1")))
            said = said.arg(orders[100]);
        QVERIFY2(text.contains(said), qPrintable(text));
        QVERIFY2(text.contains(QLatin1String("disk full")), qPrintable(text));
        auto isChanged = [&done](qint64 order) { return db::scalar(done, {order}).toInt() == 1; };
        for (int i = 0; i < 150; ++i)
            QVERIFY2(isChanged(orders[i]) == (i < changed), qPrintable(QString::number(orders[i])));
    }
};

QTEST_MAIN(tst_dbmaint)
#include "tst_dbmaint.moc"
