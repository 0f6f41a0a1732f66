// A shipment's life cycle as a bookkeeper goes through it, through the real windows: shipped,
// reversed, its order voided, paid and edited afterwards; scanned batches shipped once and no
// more than ordered; scanned batches that follow their customer's new name.
#include "Fakes.h"
#include "Drafts.h"
#include "Fixture.h"
#include "ShipmentWindows.h"
#include "ShippingData.h"

#include "customers/frmCustomerEntry.h"
#include "customers/frmCustomerNameChange.h"
#include "db/Database.h"
#include "orders/frmOrderEntry.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MoneyEdit.h"
#include "platform/Neighbours.h"
#include "shell/MDI.h"
#include "shell/Startup.h"
#include "shell/core/MainMod.h"
#include "shipping/core/Receivables.h"
#include "shipping/core/ShipmentSave.h"
#include "shipping/core/Shipments.h"
#include "shipping/frmBCShip.h"
#include "shipping/frmShipmentEntry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSqlRecord>
#include <algorithm>

using namespace shipping;
using Msg::Answer;

class tst_shipmentlifecycle : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;
    fx::FakeReports m_reports;
    Neighbours::ReportsProvider m_previousReports;
    qint64 m_order = 0;

    // One workstation's Shipment Entry.
    frmShipmentEntry *openWindow() { return fx::openShipmentEntry(*m_db); }
    frmShipmentEntry *openOnOrder() { return fx::openShipmentOnOrder(*m_db, QStringLiteral("Acme"), m_order); }
    frmShipmentEntry *openStored(qint32 shipment) { return fx::openStoredShipment(*m_db, shipment); }
    static void type(frmShipmentEntry *w, int row, const QString &text) { QVERIFY(fx::typeThisShipment(w, row, text)); }
    static QString qty(frmShipmentEntry *w, int row) { return w->vsfgItems->textMatrix(row, frmShipmentEntry::ColThisShipment); }
    static qint32 lastShipment() { return qint32(value(QStringLiteral("SELECT MAX(ID) FROM Shipment")).toLongLong()); }
    enum Shape { OnlyShipment, AnotherStands, FreightOnly };
    enum EditedWhen { EditingBefore, OpenedBefore, OpenedAfter };
    enum History { SecondOfTwo, ShippedAgain, TaxChanged, EditedToPart, TrackingNumber, PriceChanged, ReversalReversed };
    // Ships chairs with that freight through the window; the shipment's number.
    qint32 shipWithFreight(int chairs, const QString &freight)
    {
        frmShipmentEntry *w = openOnOrder();
        type(w, 1, QString::number(chairs));
        w->txtFreight->setText(freight);
        w->btnSave->click();
        return lastShipment();
    }
    static QStringList invoiceTotals()
    {
        QStringList out;
        for (const QString &t : db::column(QStringLiteral("SELECT Total FROM Invoice ORDER BY ID")))
            out << Money::fromText(t).toPlainText();
        return out;
    }
    // Ships 5 and 3 through the window; the shipment's number.
    qint32 shipFiveAndThree()
    {
        frmShipmentEntry *w = openOnOrder();
        type(w, 1, QStringLiteral("5"));
        type(w, 2, QStringLiteral("3"));
        w->btnSave->click();
        return lastShipment();
    }
    // Reverse on the stored shipment in a window of its own, answered Yes, then Save.
    void reverse(qint32 shipment)
    {
        frmShipmentEntry *w = openStored(shipment);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to Reverse this shipment?"));
        w->btnReverse->click();
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
    }
    // What the window ships: on that date, with that memo and tracking number.
    struct Shipping {
        int chairs = 0, desks = 0;
        QDate date;
        QString memo, track;
        QString freight = QStringLiteral("0");
    };
    qint32 ship(const Shipping &s)
    {
        frmShipmentEntry *w = openOnOrder();
        w->dtDate->setDate(s.date);
        w->txtMemo->setText(s.memo);
        w->txtTrackNumber->setText(s.track);
        type(w, 1, QString::number(s.chairs));
        type(w, 2, QString::number(s.desks));
        w->txtFreight->setText(s.freight);
        w->btnSave->click();
        return lastShipment();
    }
    // Edit on a stored shipment, answered Yes, line 1 set to that quantity, then Save.
    void editLineOne(qint32 shipment, qint64 qty)
    {
        frmShipmentEntry *w = openStored(shipment);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to Edit this shipment?"));
        w->btnEdit->click();
        type(w, 1, QString::number(qty));
        w->btnSave->click();
        QVERIFY2(msgs.seen().size() == 1, qPrintable(msgs.texts().join(QLatin1Char('|'))));
    }
    // Stock, the order lines' Shipped, the invoices and the shipments' lines.
    QStringList figures() const
    {
        QStringList out;
        for (const char *item : {"Chair", "Desk"})
            out << QStringLiteral("%1: %2 in stock, %3 spoken for")
                       .arg(QLatin1String(item))
                       .arg(quantity(QLatin1String(item), QStringLiteral("A")))
                       .arg(spokenFor(QLatin1String(item), QStringLiteral("A")));
        out << QStringLiteral("shipped ") + shippedByLine().join(QLatin1Char(','));
        out << QStringLiteral("invoices ") + invoiceTotals().join(QLatin1Char(','));
        for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT ShipmentID, OrderLineItem, Qty, CostExt FROM ShipmentItems "
                                                           "ORDER BY ShipmentID, OrderLineItem")))
            out << QStringLiteral("%1/%2: %3 (%4)")
                       .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                           Money::fromVariant(r.value(3)).toPlainText());
        return out;
    }
    QStringList shippedByLine() const
    {
        return db::column(QStringLiteral("SELECT Shipped FROM OrderItems WHERE OrderID = ? ORDER BY ItemNumber"), {m_order});
    }
    // "Load BC Ship" in the window, the picker's entry chosen and Ok.
    frmBCShip *openPicker(frmShipmentEntry *w)
    {
        w->btnLoadBCShip->click();
        return qobject_cast<frmBCShip *>(m_db->mdi()->findWindow(QStringLiteral("frmBCShip")));
    }

    // "Load BC Ship" with the one batch waiting, listed as `label`, chosen and Ok: it loads with
    // no message, under `customer`, its 2 on line 2.
    void loadTheBatch(frmShipmentEntry *w, const fx::ScriptedMessages &msgs, const QString &label, const QString &customer)
    {
        frmBCShip *picker = openPicker(w);
        QVERIFY(picker);
        QCOMPARE(picker->cmbOrder->count(), 1);
        QCOMPARE(picker->cmbOrder->itemText(0), label);
        picker->cmbOrder->setCurrentIndex(0);
        picker->btnOK->click();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QVERIFY(w->isBCShipLoaded());
        QCOMPARE(w->cmbCustomer->currentText(), customer);
        QCOMPARE(qty(w, 2), QStringLiteral("2"));
    }

private slots:
    void initTestCase() { fx::initTestCase(QDate(2026, 12, 13)); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        registerNeighbours();
        m_previousReports = Neighbours::reportsProvider();
        Neighbours::setReports([this]() -> IReports * { return &m_reports; });
        addBasics();
        fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("clerk"));
        m_order = addOrder();
        addLine(m_order, 1, QStringLiteral("Chair"), 10, 10);
        addLine(m_order, 2, QStringLiteral("Desk"), 5, 20);
        db::exec(QStringLiteral("UPDATE Orders SET SalesType = 'Regular' WHERE ID = ?"), {m_order});
    }
    void cleanup()
    {
        m_db->closeWindows();
        Neighbours::setReports(m_previousReports);
        m_db.reset();
    }

    // Shipped, reversed and voided in Sales Order Entry: neither a payment on the first invoice
    // nor a save of the reversal brings the order back, and the save is refused.
    void voidOrderStaysVoid_data()
    {
        QTest::addColumn<bool>("editShipment");
        QTest::newRow("payment on the first invoice") << false;
        QTest::newRow("its reversal edited and saved") << true;
    }
    void voidOrderStaysVoid()
    {
        QFETCH(bool, editShipment);
        const qint32 first = shipFiveAndThree();
        reverse(first);
        QCOMPARE(shippedByLine(), (QStringList{"0", "0"}));

        auto *entry = qobject_cast<frmOrderEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmOrderEntry")));
        entry->OpenOrder(qint32(m_order));
        {
            fx::ScriptedMessages msgs;
            msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want ot void this Order?"));
            entry->btnVoid->click();
            QVERIFY(!msgs.pendingExpectations());
        }
        QCOMPARE(value(QStringLiteral("SELECT Status FROM Orders WHERE ID = ?"), {m_order}).toString(), QStringLiteral("Void"));

        const qint64 shipments = count(QStringLiteral("Shipment"));
        if (editShipment) {
            // The reversal: the shipment it reversed is not edited at all.
            const qint32 reversal = lastShipment();
            frmShipmentEntry *w = openStored(reversal);
            fx::ScriptedMessages msgs;
            msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to Edit this shipment?"));
            w->btnEdit->click();
            type(w, 1, QStringLiteral("-4"));
            msgs.expect(
                Answer::OK, QStringLiteral("This order has been voided and cannot be shipped."), QStringLiteral("Order Void"));
            w->btnSave->click();
            QVERIFY(!msgs.pendingExpectations());
            QCOMPARE(db::column(
                         QStringLiteral("SELECT Qty FROM ShipmentItems WHERE ShipmentID = ? ORDER BY OrderLineItem"), {reversal}),
                (QStringList{"-5", "-3"}));
        } else {
            const qint64 invoice = value(QStringLiteral("SELECT ID FROM Invoice WHERE Shipment = ?"), {first}).toLongLong();
            Receivables::receivePayment({.invoice = qint32(invoice),
                .customer = QStringLiteral("Acme"),
                .entryDate = QDate(2026, 12, 13),
                .amount = Money::fromCents(1000),
                .adjustment = Money(),
                .method = QStringLiteral("Cash"),
                .checkNum = QString(),
                .enteredBy = QStringLiteral("clerk")});
        }
        QCOMPARE(value(QStringLiteral("SELECT Status FROM Orders WHERE ID = ?"), {m_order}).toString(), QStringLiteral("Void"));
        QCOMPARE(shippedByLine(), (QStringList{"0", "0"}));
        QCOMPARE(count(QStringLiteral("Shipment")), shipments);
        for (const Shipments::OrderChoice &o : Shipments::shippableOrders(QStringLiteral("Acme")))
            QVERIFY(o.id != m_order);
    }

    // A stored shipment is reversed once, whatever else its order shipped and whether it ships
    // quantities at all: opened again, Reverse is off; a window that showed it before the
    // reversal is refused at its save, and nothing moves. The reversal names what it reverses.
    void reversedOnce_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<bool>("secondWindow");
        for (const bool second : {false, true}) {
            const char *how = second ? "a window opened before" : "opened again";
            QTest::addRow("only shipment, %s", how) << int(OnlyShipment) << second;
            QTest::addRow("another shipment stands, %s", how) << int(AnotherStands) << second;
            QTest::addRow("freight only, %s", how) << int(FreightOnly) << second;
        }
    }
    void reversedOnce()
    {
        QFETCH(int, shape);
        QFETCH(bool, secondWindow);
        // Chair: 5 with freight 10 (60), then 5 more (50); or freight 25 and no quantities.
        const qint32 first = shape == FreightOnly ? shipWithFreight(0, QStringLiteral("25"))
                                                  : shipWithFreight(5, QStringLiteral("10"));
        if (shape == AnotherStands)
            shipWithFreight(5, QStringLiteral("0"));
        const QStringList invoices = invoiceTotals();
        const qint64 chairs = quantity(QStringLiteral("Chair"), QStringLiteral("A"));

        frmShipmentEntry *late = openStored(first);
        QVERIFY(late->btnReverse->isEnabled());
        reverse(first);
        const qint32 reversal = lastShipment();
        QVERIFY(reversal != first);
        QCOMPARE(value(QStringLiteral("SELECT ReversesShipment FROM Shipment WHERE ID = ?"), {reversal}).toLongLong(), first);
        const QStringList reversed = invoiceTotals();
        QCOMPARE(reversed, invoices + QStringList{shape == FreightOnly ? QStringLiteral("-25") : QStringLiteral("-60")});
        const QStringList shippedAfter = shippedByLine();
        QCOMPARE(shippedAfter.first(), shape == AnotherStands ? QStringLiteral("5") : QStringLiteral("0"));

        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::Yes);
        if (secondWindow) {
            late->btnReverse->click();
            late->btnSave->click();
            QCOMPARE(msgs.seen().size(), 2);
            QCOMPARE(msgs.seen().last().text, QStringLiteral("This shipment has already been reversed."));
            QCOMPARE(msgs.seen().last().title, QStringLiteral("Shipment Reversed"));
            QCOMPARE(late->mode(), frmShipmentEntry::Mode::Reversing);
        } else {
            frmShipmentEntry *again = openStored(first);
            QVERIFY(!again->btnReverse->isEnabled());
            again->btnReverse->click();
            again->btnSave->click();
            QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        }
        QCOMPARE(invoiceTotals(), reversed);
        QCOMPARE(shippedByLine(), shippedAfter);
        QCOMPARE(quantity(QStringLiteral("Chair"), QStringLiteral("A")), chairs + (shape == FreightOnly ? 0 : 5));

        // The reversal itself can be taken back: that ships the goods (or bills the freight) again.
        QVERIFY(openStored(reversal)->btnReverse->isEnabled());
    }

    // A reversed shipment is not edited from any window: not from one that was editing it when the
    // reversal was saved, nor one that showed it before and is edited after; in one opened after,
    // Edit is off, and the save itself refuses the edit. With another shipment on the lines, no
    // line would go below 0: only the reversal stands in the way.
    void reversedNotEdited_data()
    {
        QTest::addColumn<int>("when");
        QTest::addColumn<bool>("another");
        for (const bool another : {false, true}) {
            const char *lines = another ? "another shipment on the lines" : "the lines' only shipment";
            QTest::addRow("editing when reversed, %s", lines) << int(EditingBefore) << another;
            QTest::addRow("opened before, edited after, %s", lines) << int(OpenedBefore) << another;
            QTest::addRow("opened after, %s", lines) << int(OpenedAfter) << another;
        }
    }
    void reversedNotEdited()
    {
        QFETCH(int, when);
        QFETCH(bool, another);
        const Shipping fourAndTwo{.chairs = 4, .desks = 2, .date = QDate(2026, 12, 1)};
        const qint32 first = ship(fourAndTwo);
        if (another)
            ship(fourAndTwo);
        frmShipmentEntry *w = when == OpenedAfter ? nullptr : openStored(first);
        if (when == EditingBefore) {
            fx::ScriptedMessages msgs;
            msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to Edit this shipment?"));
            w->btnEdit->click();
        }
        reverse(first);
        const QStringList reversed = figures();
        QCOMPARE(reversed.at(2), another ? QStringLiteral("shipped 4,2") : QStringLiteral("shipped 0,0"));

        if (when == OpenedAfter) {
            w = openStored(first);
            QVERIFY(!w->btnEdit->isEnabled());
            QVERIFY(!w->btnReverse->isEnabled());
            fx::ScriptedMessages msgs;
            w->btnEdit->click();
            QVERIFY(msgs.seen().isEmpty());
            QCOMPARE(w->mode(), frmShipmentEntry::Mode::Viewing);
            // The edit as the window would send it, with the shipment's change number as it is now.
            std::optional<ShipmentSave::Draft> edit = drafts::editShipment(first);
            QVERIFY(edit);
            ShipmentSave::Draft d = *edit;
            for (ShipmentSave::DraftLine &l : d.lines)
                l.qty = 1;
            QString refused;
            try {
                ShipmentSave::save(d);
            } catch (const Refusal &r) {
                refused = r.text() + QLatin1Char('|') + r.title();
            }
            QCOMPARE(refused, QStringLiteral("This shipment has already been reversed.|Shipment Reversed"));
        } else {
            fx::ScriptedMessages msgs;
            if (when == OpenedBefore) {
                QVERIFY(w->btnEdit->isEnabled());
                msgs.expect(Answer::Yes, QStringLiteral("Are you sure you want to Edit this shipment?"));
                w->btnEdit->click();
            }
            QCOMPARE(w->mode(), frmShipmentEntry::Mode::Editing);
            type(w, 1, QStringLiteral("1"));
            type(w, 2, QStringLiteral("1"));
            msgs.expect(
                Answer::OK, QStringLiteral("This shipment has already been reversed."), QStringLiteral("Shipment Reversed"));
            w->btnSave->click();
            QVERIFY2(!msgs.pendingExpectations() && msgs.seen().size() == (when == OpenedBefore ? 2 : 1),
                qPrintable(msgs.texts().join(QLatin1Char('|'))));
            QCOMPARE(w->mode(), frmShipmentEntry::Mode::Editing);
        }
        QCOMPARE(figures(), reversed);
    }

    // Reversals stored by the build before they named what they reverse, linked when the database
    // is opened: from that build's database, and from one whose links an earlier rule made. The
    // histories are made through the window, then the links taken away (or made as the earlier
    // rule made them); a link is "reversal>shipment", by their places in the history.
    void olderReversalsLinked_data()
    {
        QTest::addColumn<int>("history");
        QTest::addColumn<bool>("linkedBefore");
        QTest::addColumn<QStringList>("earlierLinks"); // as the earlier rule left them
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<int>("reversed");   // Reverse and Edit off
        QTest::addColumn<int>("reversible"); // Reverse on, and its reversal saved
        for (const bool before : {false, true}) {
            const char *from = before ? "links of the earlier rule" : "no links";
            QTest::addRow("second of two, other date and memo; %s", from)
                << int(SecondOfTwo) << before << QStringList{"3>1"} << QStringList{"3>2"} << 2 << 1;
            QTest::addRow("reversed, then the same shipped again; %s", from)
                << int(ShippedAgain) << before << QStringList{"2>1", "3>2"} << QStringList{"2>1"} << 1 << 3;
            QTest::addRow("second of two, tax changed between; %s", from)
                << int(TaxChanged) << before << QStringList{"3>1"} << QStringList{"3>2"} << 2 << 1;
            QTest::addRow("reversal edited to part of its shipment; %s", from)
                << int(EditedToPart) << before << QStringList{} << QStringList{"3>1"} << 1 << 2;
            QTest::addRow("second of two, other tracking number; %s", from)
                << int(TrackingNumber) << before << QStringList{"3>1"} << QStringList{"3>2"} << 2 << 1;
            QTest::addRow("second of two, price changed between; %s", from)
                << int(PriceChanged) << before << QStringList{"3>1"} << QStringList{"3>2"} << 2 << 1;
            // Reverse on a reversal ships the units again: no reversal for the earlier build's
            // history, but kept where Reverse stored it with its link.
            QTest::addRow("a reversal reversed; %s", before ? "links Reverse stored" : from)
                << int(ReversalReversed) << before << QStringList{"2>1", "3>2"}
                << (before ? QStringList{"2>1", "3>2"} : QStringList{"2>1"}) << 1 << 3;
        }
    }
    void olderReversalsLinked()
    {
        QFETCH(int, history);
        QFETCH(bool, linkedBefore);
        QFETCH(QStringList, earlierLinks);
        QFETCH(QStringList, links);
        QFETCH(int, reversed);
        QFETCH(int, reversible);
        const QDate april2(2026, 4, 2), april9(2026, 4, 9);
        std::vector<qint32> ids;
        switch (History(history)) {
        case SecondOfTwo:
            ids.push_back(ship({.chairs = 2, .date = april2, .memo = QStringLiteral("truck A")}));
            ids.push_back(ship({.chairs = 2, .date = april9, .memo = QStringLiteral("truck B")}));
            reverse(ids[1]);
            break;
        case ShippedAgain:
            ids.push_back(ship({.chairs = 2, .date = april2, .memo = QStringLiteral("truck A")}));
            reverse(ids[0]);
            ship({.chairs = 2, .date = april2, .memo = QStringLiteral("truck A")});
            break;
        case TaxChanged:
            ids.push_back(ship({.chairs = 5, .date = april2}));
            db::exec(QStringLiteral("UPDATE Orders SET TaxPercent = 7.25 WHERE ID = ?"), {m_order});
            ids.push_back(ship({.chairs = 5, .date = april2}));
            reverse(ids[1]);
            break;
        case EditedToPart:
            ids.push_back(ship({.chairs = 5, .date = april2, .memo = QStringLiteral("truck A"), .freight = QStringLiteral("10")}));
            ids.push_back(ship({.chairs = 5, .date = april9, .memo = QStringLiteral("truck B"), .freight = QStringLiteral("10")}));
            reverse(ids[0]);
            editLineOne(lastShipment(), -3);
            break;
        case TrackingNumber:
            ids.push_back(ship({.chairs = 2, .desks = 1, .date = april2, .track = QStringLiteral("1Z-60")}));
            ids.push_back(ship({.chairs = 2, .desks = 1, .date = april2, .track = QStringLiteral("1Z-61")}));
            reverse(ids[1]);
            break;
        case ReversalReversed:
            ids.push_back(ship({.chairs = 2, .date = april2, .memo = QStringLiteral("truck A")}));
            reverse(ids[0]);
            reverse(lastShipment());
            break;
        case PriceChanged:
            ids.push_back(ship({.chairs = 5, .date = april2}));
            db::exec(QStringLiteral("UPDATE OrderItems SET PriceEach = 12 WHERE OrderID = ? AND ItemNumber = 1"), {m_order});
            ids.push_back(ship({.chairs = 5, .date = april2}));
            reverse(ids[1]);
            break;
        }
        ids.clear();
        for (const QString &id : db::column(QStringLiteral("SELECT ID FROM Shipment ORDER BY ID")))
            ids.push_back(qint32(id.toLongLong()));
        const auto place = [&ids](const QVariant &id) {
            return QString::number(std::find(ids.cbegin(), ids.cend(), qint32(id.toLongLong())) - ids.cbegin() + 1);
        };
        const auto idAt = [&ids](int place) { return ids.at(size_t(place) - 1); };
        m_db->closeWindows();

        // The database as the build before the link left it (the step before, 5), or with the
        // links an earlier rule of that step made (the step before this rule's second run, 7).
        const auto atStep = [](int step) { fx::setSchemaStep(step); };
        if (linkedBefore) {
            db::exec(QStringLiteral("UPDATE Shipment SET ReversesShipment = NULL"));
            for (const QString &link : earlierLinks)
                db::exec(QStringLiteral("UPDATE Shipment SET ReversesShipment = ? WHERE ID = ?"),
                    {idAt(link.section(QLatin1Char('>'), 1).toInt()), idAt(link.section(QLatin1Char('>'), 0, 0).toInt())});
            atStep(7);
        } else {
            db::exec(QStringLiteral("DROP INDEX uxShipmentReversesShipment"));
            db::exec(QStringLiteral("ALTER TABLE Shipment DROP COLUMN ReversesShipment"));
            atStep(5);
        }
        db::close();
        m_db->reopen();

        QStringList got;
        for (const QSqlRecord &r :
            db::rows(QStringLiteral("SELECT ID, ReversesShipment FROM Shipment WHERE ReversesShipment IS NOT NULL ORDER BY ID")))
            got << place(r.value(0)) + QLatin1Char('>') + place(r.value(1));
        QCOMPARE(got, links);

        frmShipmentEntry *done = openStored(idAt(reversed));
        QVERIFY(!done->btnReverse->isEnabled());
        QVERIFY(!done->btnEdit->isEnabled());
        QVERIFY(openStored(idAt(reversible))->btnReverse->isEnabled());
        reverse(idAt(reversible));
        QCOMPARE(value(QStringLiteral("SELECT ReversesShipment FROM Shipment WHERE ID = ?"), {lastShipment()}).toLongLong(),
            idAt(reversible));
    }

    // A scanned batch whose ship date is empty (or missing) is shipped, deleted with the save
    // and never offered again.
    void batchWithoutShipDate_data()
    {
        QTest::addColumn<QVariant>("shipDate");
        QTest::newRow("empty") << QVariant(QStringLiteral(""));
        QTest::newRow("missing") << QVariant(QMetaType(QMetaType::QString));
    }
    void batchWithoutShipDate()
    {
        QFETCH(QVariant, shipDate);
        addScanRow(m_order, QStringLiteral("Acme"), shipDate, 1, 4);
        frmShipmentEntry *w = openWindow();
        frmBCShip *picker = openPicker(w);
        QVERIFY(picker);
        QCOMPARE(picker->cmbOrder->count(), 1);
        picker->cmbOrder->setCurrentIndex(0);
        fx::ScriptedMessages msgs;
        picker->btnOK->click();
        QCOMPARE(qty(w, 1), QStringLiteral("4"));
        w->btnSave->click();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QCOMPARE(shippedByLine(), (QStringList{"4", "0"}));
        QCOMPARE(count(QStringLiteral("ShipmentItemsBC")), 0);

        frmBCShip *again = openPicker(openWindow());
        QVERIFY(again);
        QCOMPARE(again->cmbOrder->count(), 0);
    }

    // Scanned quantities meet the over-ship rule of typed ones: the line gets what it has left
    // and the message names it.
    void scannedQuantityCappedAtWhatIsLeft()
    {
        addScanRow(m_order, QStringLiteral("Acme"), QStringLiteral("12/1/2026"), 1, 8);
        addScanRow(m_order, QStringLiteral("Acme"), QStringLiteral("12/1/2026"), 1, 7);
        addScanRow(m_order, QStringLiteral("Acme"), QStringLiteral("12/1/2026"), 2, 5);
        frmShipmentEntry *w = openWindow();
        frmBCShip *picker = openPicker(w);
        picker->cmbOrder->setCurrentIndex(0);
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::OK);
        picker->btnOK->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(msgs.seen().front().title, QStringLiteral("Excess Quantity Shipped"));
        QCOMPARE(msgs.seen().front().text, QStringLiteral("Quantity Shipped cannot be greater than Quantity Ordered.\n\n"
                                                          "Chair (line 1): 15 scanned, 10 left to ship"));
        QCOMPARE(qty(w, 1), QStringLiteral("10"));
        QCOMPARE(qty(w, 2), QStringLiteral("5"));
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(shippedByLine(), (QStringList{"10", "5"}));
        QCOMPARE(value(QStringLiteral("SELECT Subtotal FROM Invoice")).toDouble(), 200.0);
    }

    // A scanned batch refused because its order can no longer ship leaves the shipment being
    // typed as it was: customer, order and quantities.
    void refusedBatchChangesNothing_data()
    {
        QTest::addColumn<QString>("status");
        QTest::newRow("fully shipped") << "Fully Shipped";
        QTest::newRow("void") << "Void";
        QTest::newRow("closed") << "Closed";
    }
    void refusedBatchChangesNothing()
    {
        QFETCH(QString, status);
        const qint64 other = addOrder({.customer = QStringLiteral("Zed's"), .reference = QStringLiteral("Z-1"), .status = status});
        addLine(other, 1, QStringLiteral("Desk"), 2, 20, 2);
        addScanRow(other, QStringLiteral("Zed's"), QStringLiteral("12/1/2026"), 1, 1);
        frmShipmentEntry *w = openOnOrder();
        type(w, 1, QStringLiteral("1"));
        w->txtFreight->setText(QStringLiteral("7"));
        frmBCShip *picker = openPicker(w);
        QVERIFY(picker);
        picker->cmbOrder->setCurrentIndex(0);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, QStringLiteral("The scanned shipment's order cannot be loaded here."),
            QStringLiteral("Invalid Selection"));
        picker->btnOK->click();
        QVERIFY(!msgs.pendingExpectations());
        QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Acme"));
        QCOMPARE(w->orderId(), std::optional<qint32>(qint32(m_order)));
        QCOMPARE(qty(w, 1), QStringLiteral("1"));
        QCOMPARE(w->txtFreight->valueText(), QStringLiteral("7"));
        QVERIFY(!w->isBCShipLoaded());
        // The picker stays for another choice; once it is gone, the typed shipment saves.
        QVERIFY(m_db->mdi()->findWindow(QStringLiteral("frmBCShip")));
        picker->btnCancel->click();
        w->btnSave->click();
        QVERIFY2(msgs.seen().size() == 1, qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QCOMPARE(shippedByLine(), (QStringList{"1", "0"}));
        QCOMPARE(count(QStringLiteral("ShipmentItemsBC")), 1);
    }

    // A batch scanned for an order of Acme's, the order gone to Zed's in Sales Order Entry after a
    // whole reversal: the batch is listed under Zed's, loads with nothing chosen or with Zed's
    // and the order chosen, and its shipment and invoice bill Zed's.
    void scannedBatchFollowsItsOrder_data()
    {
        QTest::addColumn<bool>("orderChosen");
        QTest::newRow("nothing chosen") << false;
        QTest::newRow("the order's customer and the order chosen") << true;
    }
    void scannedBatchFollowsItsOrder()
    {
        QFETCH(bool, orderChosen);
        reverse(shipFiveAndThree());
        addScanRow(m_order, QStringLiteral("Acme"), QStringLiteral("12/12/2026"), 2, 2);
        auto *entry = qobject_cast<frmOrderEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmOrderEntry")));
        entry->OpenOrder(qint32(m_order));
        QVERIFY(entry->cmbCustomer->isEnabled());
        entry->setCustomerText(QStringLiteral("Zed's"));
        fx::ScriptedMessages msgs;
        entry->btnSave->click();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        QCOMPARE(value(QStringLiteral("SELECT Customer FROM Orders WHERE ID = ?"), {m_order}).toString(), QStringLiteral("Zed's"));

        frmShipmentEntry *w = orderChosen ? fx::openShipmentOnOrder(*m_db, QStringLiteral("Zed's"), m_order) : openWindow();
        loadTheBatch(w, msgs, QStringLiteral("Zed's  -  %1  -  12/12/2026").arg(m_order), QStringLiteral("Zed's"));
        if (QTest::currentTestFailed())
            return;
        w->btnSave->click();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        const qint32 shipment = lastShipment();
        QCOMPARE(value(QStringLiteral("SELECT Customer FROM Shipment WHERE ID = ?"), {shipment}).toString(), QStringLiteral("Zed's"));
        QCOMPARE(value(QStringLiteral("SELECT Customer FROM Invoice WHERE Shipment = ?"), {shipment}).toString(), QStringLiteral("Zed's"));
        QCOMPARE(shippedByLine(), (QStringList{"0", "2"}));
        QCOMPARE(count(QStringLiteral("ShipmentItemsBC")), 0);
    }

    // "Change Name" takes the customer's scanned shipments along: the batch loads under the new name.
    void renameTakesScannedShipments()
    {
        addScanRow(m_order, QStringLiteral("Acme"), QStringLiteral("12/1/2026"), 2, 2);
        m_db->mdi()->runCommand(QStringLiteral("CustomerEntry"));
        auto *entry = qobject_cast<frmCustomerEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmCustomerEntry")));
        entry->cmbCustomer->setEditText(QStringLiteral("Acme"));
        entry->btnChangeName->click();
        auto *rename = qobject_cast<frmCustomerNameChange *>(m_db->mdi()->findWindow(QStringLiteral("frmCustomerNameChange")));
        QVERIFY(rename);
        rename->txtNewName->setText(QStringLiteral("Acme Corp"));
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::Yes);
        rename->btnChange->click();
        QCOMPARE(value(QStringLiteral("SELECT Customer FROM ShipmentItemsBC")).toString(), QStringLiteral("Acme Corp"));

        msgs.clear();
        msgs.answerAll(Answer::OK);
        loadTheBatch(openWindow(), msgs, QStringLiteral("Acme Corp  -  %1  -  12/1/2026").arg(m_order), QStringLiteral("Acme Corp"));
    }
};

QTEST_MAIN(tst_shipmentlifecycle)
#include "tst_shipmentlifecycle.moc"
