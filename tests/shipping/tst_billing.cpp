// What a shipment billed stays billed: histories of orders changed after their shipments
// (prices, discount and tax, terms, costs, item names, lines, customers), run through the saves
// the windows call, rows an older build left brought up to date on the way, and what the
// invoices, their reprints, the order's window and documents, the sales analyses, the payments
// and the stock say afterwards.
#include "AppMain.h"
#include "ChildProcess.h"
#include "OutsideProgram.h"
#include "Drafts.h"
#include "Fixture.h"
#include "ReportRecorder.h"
#include "ShipmentWindows.h"
#include "ShippingData.h"

#include "admin/core/Terms.h"
#include "db/Database.h"
#include "db/Dialect.h"
#include "db/Schema.h"
#include "orders/core/OrderLines.h"
#include "orders/core/OrderSave.h"
#include "orders/core/OrderSearch.h"
#include "orders/frmOrderEntry.h"
#include "platform/core/AppState.h"
#include "platform/core/Format.h"
#include "platform/core/Refusal.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MoneyEdit.h"
#include "platform/report/PageModel.h"
#include "platform/report/ReportDocument.h"
#include "reports/SalesReports.h"
#include "reports/Reports.h"
#include "shell/core/DbMaintenance.h"
#include "shipping/core/Receivables.h"
#include "shipping/core/ShipmentSave.h"
#include "shipping/frmShipmentEntry.h"
#include "shell/MDI.h"
#include "shell/core/MainMod.h"

#include <QComboBox>
#include <QDir>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <iostream>
#include <string>

using namespace shipping;

namespace {

const QDate kToday(2026, 12, 13);
// The step the previous build left the database at, as far as older rows go: opening it again
// runs the step that brings them to the rules that wrote them.
const int kBeforeOlderRows = 17;
const QDate kFrom(2026, 1, 1), kTo(2027, 12, 31);
// Where another workstation finds the database (config.txt's connection text).
const char *kConnectVar = "VARNOCK_BILLING_DB";

QString cents(const QVariant &v)
{
    return formatMoney(Money::fromVariant(v).roundedToCents(), QStringLiteral("0.00"));
}

QString cents(Money m)
{
    return cents(m.toVariant());
}

// The order the histories start from: Chair 6 at $10 (cost 6) and Desk 6 at $20 (cost 8),
// freight $10, tax 8 %, terms Net 30 (30 days, 2 % within 10), shipped from A.
qint64 startOrder()
{
    OrderRow o;
    o.freight = 10;
    o.tax = 8;
    const qint64 order = addOrder(o);
    addLine(order, 1, QStringLiteral("Chair"), 6, 10);
    addLine(order, 2, QStringLiteral("Desk"), 6, 20);
    db::exec(QStringLiteral("UPDATE OrderItems SET CostEach = 6, CostExt = 36 WHERE ItemNumber = 1"));
    db::exec(QStringLiteral("UPDATE OrderItems SET CostEach = 8, CostExt = 48 WHERE ItemNumber = 2"));
    // Its customer's contacts, as choosing Acme in Sales Order Entry filled them.
    db::exec(QStringLiteral("UPDATE Orders SET BillToContact = 'Ann Adams', BillToPhone = '111-1111', ShipToContact = 'Al Dock', "
                            "ShipToPhone = '111-2222' WHERE ID = ?"),
        {order});
    return order;
}

// The customers' own contacts: what choosing one in Sales Order Entry fills in.
void addContacts()
{
    db::exec(QStringLiteral("UPDATE Customer SET BillContact = 'Ann Adams', BillPhone = '111-1111', ShipContact = 'Al Dock', "
                            "ShipPhone = '111-2222' WHERE Name = 'Acme'"));
    db::exec(QStringLiteral("UPDATE Customer SET BillContact = 'Bob Baker', BillPhone = '222-2222', ShipContact = 'Bo Dock', "
                            "ShipPhone = '222-3333' WHERE Name = 'Zed''s'"));
}

// The invoice of a shipment.
qint32 invoiceOf(qint32 shipment)
{
    return qint32(value(QStringLiteral("SELECT ID FROM Invoice WHERE Shipment = ?"), {shipment}).toLongLong());
}

// The printed amounts ("-$1,234.50") added up, in cents.
Money printedSum(const QStringList &texts)
{
    Money sum;
    for (QString t : texts) {
        const bool negative = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('('));
        t.remove(QRegularExpression(QStringLiteral("[^0-9.]")));
        sum += negative ? -Money::fromText(t) : Money::fromText(t);
    }
    return sum;
}

// Statements written in one transaction by a workstation whose build tells the database `step`
// (-1: none, as a build before the guard or a scanner station): what the database said, or
// nothing. On the server the program's own connection tells that step for the while; on a file
// another connection does (this build's own fires no triggers).
QString writtenAs(int step, const QStringList &statements)
{
    if (fx::onServer()) {
        db::exec(step < 0 ? QStringLiteral("RESET %1").arg(QLatin1String(db::kSchemaSetting))
                          : QStringLiteral("SET %1 TO '%2'").arg(QLatin1String(db::kSchemaSetting)).arg(step));
        QString said;
        try {
            db::Transaction tx;
            for (const QString &sql : statements)
                db::exec(sql);
            tx.commit();
        } catch (const db::Error &e) {
            said = e.message();
        }
        db::exec(db::schema::tellStepStatement());
        return said;
    }
    const QString file = db::fileName();
    db::close();
    const QString said = fx::execOutside(file,
        qPrintable(QStringLiteral("BEGIN; ") + statements.join(QStringLiteral("; ")) + QStringLiteral("; COMMIT;")), step);
    db::open(file);
    return said;
}

// Runs a history's steps through the code the windows call; a refusal is kept, not thrown.
class History {
public:
    explicit History(qint64 order, std::function<void()> upgrade = {}) : m_order(order), m_upgrade(std::move(upgrade)) {}

    void run(const QString &step)
    {
        const QStringList t = step.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        const QString verb = t.value(0);
        try {
            if (verb == QLatin1String("ship"))
                ship(t.mid(1));
            else if (verb == QLatin1String("reverse"))
                reverse(t.value(1));
            else if (verb == QLatin1String("edit"))
                edit(t.value(1), t.mid(2));
            else if (verb == QLatin1String("price"))
                changeOrder([&](OrderSave::Draft &d) { priceLines(d, t.mid(1)); });
            else if (verb == QLatin1String("rates"))
                changeOrder([&](OrderSave::Draft &d) {
                    d.discountPercent = t.value(1).toDouble();
                    d.taxPercent = t.value(2).toDouble();
                });
            else if (verb == QLatin1String("orderline"))
                addOrderLine(t.value(1).toInt(), t.value(2), t.value(3).toInt(), t.value(4));
            else if (verb == QLatin1String("customer"))
                changeOrder([&](OrderSave::Draft &d) { chooseCustomer(d, t.mid(1).join(QLatin1Char(' '))); });
            else if (verb == QLatin1String("remove"))
                changeOrder([&](OrderSave::Draft &d) { removeLine(d, t.value(1).toInt()); });
            else if (verb == QLatin1String("terms"))
                Terms::save({QStringLiteral("Net 30"), {}, t.value(1).toInt(), t.value(2).toInt(), t.value(3).toDouble()},
                    Terms::find(QStringLiteral("Net 30")));
            else if (verb == QLatin1String("landed"))
                landedCost(t.value(1), t.value(2).toDouble());
            else if (verb == QLatin1String("rename"))
                db::exec(QStringLiteral("UPDATE Item SET Name = ? WHERE Name = ?"), {t.mid(2).join(QLatin1Char(' ')), t.value(1)});
            else if (verb == QLatin1String("sell"))
                sellNewItem(t.value(1), t.value(2).toInt(), t.value(3).toDouble());
            else if (verb == QLatin1String("scan"))
                addScanRow(m_order, QStringLiteral("Acme"), QStringLiteral("12/13/2026"), t.value(1).section(QLatin1Char('='), 0, 0).toInt(),
                    t.value(1).section(QLatin1Char('='), 1).toInt());
            else if (verb == QLatin1String("upgrade"))
                m_upgrade();
            else if (verb == QLatin1String("olderline"))
                addOlderLine(t.value(1).toInt(), t.value(2), t.value(3).toInt(), t.value(4));
            else if (verb == QLatin1String("olderfigures"))
                // As the program before Varnock stored an order: its total computed unrounded,
                // then stored to the cent ("#,##0.00").
                db::exec(QStringLiteral("UPDATE Orders SET SubTotal = ?, Total = ? WHERE ID = ?"),
                    {Money::fromText(t.value(1)).toVariant(), Money::fromText(t.value(2)).toVariant(), m_order});
            else if (verb == QLatin1String("nocustomer"))
                // As an older build stored it: no customer of its own, its order's implied.
                db::exec(QStringLiteral("UPDATE Shipment SET Customer = ? WHERE ID = ?"),
                    {t.value(2) == QLatin1String("null") ? QVariant(QMetaType(QMetaType::QString)) : QVariant(QStringLiteral("")),
                        shipment(t.value(1))});
            else if (verb == QLatin1String("unbilled"))
                // As a build before a shipment's customer was read from its order saved one stored
                // without a customer (an edit, or a reversal of it): the shipment, its invoice and
                // the payments on it under no one ("paid": the payments kept under theirs).
                unbilled(shipment(t.value(1)), t.value(2) != QLatin1String("paid"));
            else if (verb == QLatin1String("relink"))
                // As an older build linked a shipment to the reversal it undid (a reversal of a reversal).
                db::exec(QStringLiteral("UPDATE Shipment SET ReversesShipment = ? WHERE ID = ?"),
                    {shipment(t.value(2)), shipment(t.value(1))});
            else if (verb == QLatin1String("downpayment"))
                addDownPayment(m_order, t.value(1).toDouble(), QStringLiteral("Check"), t.value(2));
            else if (verb == QLatin1String("directsale"))
                directSale();
            else if (verb == QLatin1String("charges"))
                changeOrder([&](OrderSave::Draft &d) {
                    d.freight = Money::fromText(t.value(1));
                    d.misc = Money::fromText(t.value(2));
                });
            else if (verb == QLatin1String("sales"))
                changeOrder([&](OrderSave::Draft &d) { d.salesType = t.value(1); });
            else if (verb == QLatin1String("estimate"))
                estimate(shipment(t.value(1)), t.mid(2));
            else if (verb == QLatin1String("unpriced"))
                storeUnpriced(shipment(t.value(1)), t.value(2).toInt());
            else if (verb == QLatin1String("pay"))
                pay(shipment(t.value(1)), Money::fromText(t.value(2)));
            else if (verb == QLatin1String("unpay"))
                unpay(shipment(t.value(1)));
            else if (verb == QLatin1String("invoice"))
                checkInvoice(t);
            else
                QFAIL(qPrintable(QStringLiteral("unknown step: ") + step));
        } catch (const Refusal &r) {
            refusals << r.title();
        } catch (const db::Error &e) {
            // The database's own refusal, in its words.
            QVERIFY2(e.message().contains(QLatin1String("must store the price it billed")), qPrintable(e.message()));
            refusals << QStringLiteral("Unpriced Line");
        }
    }

    // "invoice S1 <subtotal> <total>": the invoice as stored now.
    void checkInvoice(const QStringList &t) const
    {
        const QSqlRecord i = db::firstRow(QStringLiteral("SELECT Subtotal, Total FROM Invoice WHERE Shipment = ?"), {shipment(t[1])});
        QCOMPARE(formatMoney(Money::fromVariant(i.value(0)), QStringLiteral("0.00")) + QLatin1Char(' ')
                     + formatMoney(Money::fromVariant(i.value(1)), QStringLiteral("0.00")),
            t[2] + QLatin1Char(' ') + t[3]);
    }

    qint32 shipment(const QString &name) const { return m_shipments.value(name); }

    QStringList refusals;

private:
    static void setQuantities(ShipmentSave::Draft &d, const QStringList &pairs)
    {
        for (const QString &p : pairs) {
            if (p.startsWith(QLatin1String("freight="))) {
                d.freight = Money::fromText(p.mid(8));
                continue;
            }
            if (p.startsWith(QLatin1String("misc="))) {
                d.misc = Money::fromText(p.mid(5));
                continue;
            }
            const int line = p.section(QLatin1Char('='), 0, 0).toInt();
            for (ShipmentSave::DraftLine &l : d.lines)
                if (l.lineNumber == line)
                    l.qty = p.section(QLatin1Char('='), 1).toLongLong();
        }
    }

    void saved(const ShipmentSave::Outcome &out) { m_shipments.insert(QStringLiteral("S%1").arg(m_shipments.size() + 1), out.shipmentId); }

    void ship(const QStringList &pairs)
    {
        ShipmentSave::Draft d = *drafts::newShipment(qint32(m_order));
        setQuantities(d, pairs);
        saved(ShipmentSave::save(d));
    }

    void reverse(const QString &name)
    {
        ShipmentSave::Draft d = *drafts::editShipment(shipment(name));
        drafts::turnIntoReversal(d);
        saved(ShipmentSave::save(d));
    }

    void edit(const QString &name, const QStringList &pairs)
    {
        ShipmentSave::Draft d = *drafts::editShipment(shipment(name));
        setQuantities(d, pairs);
        ShipmentSave::save(d);
    }

    template <class Change> void changeOrder(Change &&change)
    {
        OrderSave::Draft d = *drafts::openOrder(qint32(m_order));
        change(d);
        drafts::computeTotals(d);
        OrderSave::save(d);
    }

    // Another customer chosen in Sales Order Entry: its contacts and phones come with it.
    static void chooseCustomer(OrderSave::Draft &d, const QString &name)
    {
        d.customer = name;
        const QSqlRecord c = db::firstRow(
            QStringLiteral("SELECT BillContact, BillPhone, ShipContact, ShipPhone FROM Customer WHERE Name = ?"), {name});
        d.billToContact = c.value(0).toString();
        d.billTo.phone = c.value(1).toString();
        d.shipToContact = c.value(2).toString();
        d.shipTo.phone = c.value(3).toString();
    }

    // A line at a price of four decimals as the build before the cents rule stored it: its
    // extension unrounded, and the order's subtotal and total from such extensions.
    void addOlderLine(int number, const QString &item, int qty, const QString &price)
    {
        addLine(m_order, number, item, qty, 0);
        const Money each = Money::fromText(price);
        db::exec(QStringLiteral("UPDATE OrderItems SET PriceEach = ?, PriceExt = ? WHERE OrderID = ? AND ItemNumber = ?"),
            {each.toVariant(), each.times(double(qty)).toVariant(), m_order, number});
        const QSqlRecord o = db::firstRow(
            QStringLiteral("SELECT Freight, Miscellaneous, DiscountPercent, TaxPercent FROM Orders WHERE ID = ?"), {m_order});
        const Money sub = Money::fromVariant(value(QStringLiteral("SELECT SUM(PriceExt) FROM OrderItems WHERE OrderID = ?"), {m_order}));
        const Money total = Money::fromVariant(o.value(0)) + Money::fromVariant(o.value(1)) + sub
                            - sub.times(o.value(2).toDouble() / 100.0);
        db::exec(QStringLiteral("UPDATE Orders SET SubTotal = ?, Total = ? WHERE ID = ?"),
            {sub.roundedToCents().toVariant(), total.times(o.value(3).toDouble() / 100.0 + 1.0).roundedToCents().toVariant(),
                m_order});
    }

    static void unbilled(qint32 shipment, bool payments)
    {
        db::exec(QStringLiteral("UPDATE Shipment SET Customer = '' WHERE ID = ?"), {shipment});
        if (payments)
            db::exec(QStringLiteral("UPDATE Payments SET Customer = '' WHERE Invoice IN (SELECT ID FROM Invoice WHERE Shipment = ?)"),
                {shipment});
        db::exec(QStringLiteral("UPDATE Invoice SET Customer = '' WHERE Shipment = ?"), {shipment});
    }

    static void priceLines(OrderSave::Draft &d, const QStringList &pairs)
    {
        for (const QString &p : pairs)
            for (OrderLine &l : d.lines)
                if (l.number == p.section(QLatin1Char('='), 0, 0).toInt()) {
                    l.priceEach = Money::fromText(p.section(QLatin1Char('='), 1));
                    l.computeExtensions();
                }
    }

    // A line added to the order, at a price each typed in Sales Order Entry.
    void addOrderLine(int number, const QString &item, int qty, const QString &price)
    {
        addLine(m_order, number, item, qty, 0);
        changeOrder([&](OrderSave::Draft &d) { priceLines(d, {QStringLiteral("%1=%2").arg(number).arg(price)}); });
    }

    // As Remove leaves the window: the later lines move up into the numbers above them.
    static void removeLine(OrderSave::Draft &d, int number)
    {
        OrderLines lines;
        lines.setLines(d.lines);
        lines.takeSnapshot();
        lines.remove(lines.indexOfNumber(number), true);
        d.lines = lines.lines();
        d.snapshot = lines.snapshot();
        d.removed = lines.removedLines();
    }

    // A new landed cost for the item, then "Update Order Item Costs" over every order.
    static void landedCost(const QString &item, double cost)
    {
        db::exec(QStringLiteral("UPDATE Item SET LandedCost = ? WHERE Name = ?"), {cost, item});
        DbMaintenance::updateOrderItemCosts(kFrom, kTo);
    }

    // A new item of that name on an order of its own, shipped whole.
    void sellNewItem(const QString &name, int qty, double price)
    {
        db::exec(QStringLiteral("INSERT INTO Item (Name) VALUES (?)"), {name});
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES (?, 'A', 100, "
                                "100, 0)"),
            {itemId(name)});
        OrderRow o;
        o.reference = QStringLiteral("PO-8");
        const qint64 other = addOrder(o);
        addLine(other, 1, name, qty, price);
        ShipmentSave::Draft d = *drafts::newShipment(qint32(other));
        d.lines.front().qty = qty;
        saved(ShipmentSave::save(d));
    }

    // Direct Sale ticked on the stored order, the payment box showing its first down payment.
    void directSale()
    {
        changeOrder([](OrderSave::Draft &d) {
            d.directSale = true;
            d.paymentType = QStringLiteral("Check");
        });
        m_shipments.insert(QStringLiteral("S%1").arg(m_shipments.size() + 1),
            qint32(value(QStringLiteral("SELECT MAX(ID) FROM Shipment")).toLongLong()));
    }

    // The shipment's lines as an older build's upgrade priced them: an estimate of what each
    // billed, adding up to what the shipment billed, each line one layer.
    static void estimate(qint32 shipment, const QStringList &pairs)
    {
        for (const QString &p : pairs) {
            const Money ext = Money::fromText(p.section(QLatin1Char('='), 1));
            const int line = p.section(QLatin1Char('='), 0, 0).toInt();
            const qint64 qty = value(QStringLiteral("SELECT Qty FROM ShipmentItems WHERE ShipmentID = ? AND OrderLineItem = ?"),
                {shipment, line})
                                   .toLongLong();
            db::exec(QStringLiteral("UPDATE ShipmentItems SET PriceExt = ?, PriceEach = ? WHERE ShipmentID = ? AND OrderLineItem = ?"),
                {ext.toVariant(), ext.scaled(1, qty).toVariant(), shipment, line});
        }
        db::exec(QStringLiteral("DELETE FROM ShipmentItemLayers WHERE ShipmentID = ?"), {shipment});
    }

    // What a build older than the billed prices stores when it adds a unit of a line to a
    // shipment: the line without PriceEach, PriceExt or CostEach, in its save's transaction.
    // By a writer telling this build's step, so that only the line's own trigger can refuse it.
    void storeUnpriced(qint32 shipment, int line)
    {
        const QString said = writtenAs(db::schema::latestVersion(),
            {QStringLiteral("UPDATE Shipment SET Total = Total WHERE ID = %1").arg(shipment),
                QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, ItemName, Qty, CostExt) "
                               "SELECT %1, OrderID, ItemNumber, Item, ItemName, 1, CostEach FROM OrderItems "
                               "WHERE OrderID = %2 AND ItemNumber = %3")
                    .arg(shipment)
                    .arg(m_order)
                    .arg(line)});
        if (!said.isEmpty())
            throw db::Error(said);
    }

    // Receive Payment on the shipment's invoice, with the terms discount it proposes.
    static void pay(qint32 shipment, Money amount)
    {
        const qint32 invoice = invoiceOf(shipment);
        const Receivables::OpenInvoice open = Receivables::openInvoice(invoice);
        const Money adjustment = Receivables::proposedDiscount(open, kToday).value_or(Money());
        Receivables::receivePayment({invoice, QStringLiteral("Acme"), kToday, amount, adjustment, QStringLiteral("Check"), {},
            QStringLiteral("clerk")});
    }

    // Each payment of the shipment's invoice deleted in the Invoice Navigator.
    static void unpay(qint32 shipment)
    {
        for (const Receivables::PaymentRow &p : Receivables::paymentsOf(invoiceOf(shipment)))
            Receivables::deletePayment(p.id);
    }

    qint64 m_order;
    std::function<void()> m_upgrade;
    QMap<QString, qint32> m_shipments;
};

std::vector<QSqlRecord> rows(const QString &sql, const QVariantList &binds = {})
{
    return db::rows(sql, binds);
}

// The sums of a report's money fields over its rows.
Money sumOf(const report::ReportDocument &doc, const QString &field)
{
    const int f = doc.layout().fieldIndex(field);
    Money sum;
    for (int r = 0; r < doc.data().rowCount(); ++r)
        sum += Money::fromVariant(doc.data().value(r, f));
    return sum;
}

// The order's subtotal and total ("182.02 207.38") as every reader shows them: stored (and its
// lines' extensions adding up to it), Sales Order Entry, the sales order printed, the Sales Order
// Summary and the order navigator's search.
void checkOrderFigures(MDI *mdi, qint32 order, const QString &figures, fx::ReportRecorder &rec)
{
    const auto two = [](Money a, Money b) { return cents(a) + QLatin1Char(' ') + cents(b); };
    const QSqlRecord stored = db::firstRow(QStringLiteral("SELECT SubTotal, Total FROM Orders WHERE ID = ?"), {order});
    QCOMPARE(two(Money::fromVariant(stored.value(0)), Money::fromVariant(stored.value(1))), figures);
    const Money lines = Money::fromVariant(value(QStringLiteral("SELECT SUM(PriceExt) FROM OrderItems WHERE OrderID = ?"), {order}));
    QCOMPARE(lines.toPlainText(), Money::fromVariant(stored.value(0)).toPlainText());

    auto *w = qobject_cast<frmOrderEntry *>(mdi->openWindow(QStringLiteral("frmOrderEntry")));
    QVERIFY(w);
    w->OpenOrder(order);
    const std::optional<Money> sub = w->lblSubTotal->amount(), total = w->lblTotal->amount();
    w->close();
    QVERIFY(sub && total);
    QCOMPARE(two(*sub, *total), figures);

    Reports::PrintSalesOrder(order, 1, ReportMode::Preview, QString());
    QCOMPARE(two(printedSum(fx::itemTexts(*rec.last().doc, QStringLiteral("Subtotal"))),
                 printedSum(fx::itemTexts(*rec.last().doc, QStringLiteral("Total")))),
        figures);
    Reports::PrintSalesOrderSummary(false, kFrom, kTo);
    QCOMPARE(two(sumOf(*rec.last().doc, QStringLiteral("Subtotal")), sumOf(*rec.last().doc, QStringLiteral("Total"))), figures);
    std::optional<Money> listed;
    OrderSearch::search(OrderSearch::Criteria{}, [&](const OrderSearch::OrderRow &r) {
        if (r.id == order)
            listed = r.total;
    });
    QVERIFY(listed);
    QCOMPARE(cents(*listed), figures.section(QLatin1Char(' '), 1));
}

} // namespace

class tst_billing : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

private slots:
    void initTestCase() { fx::initTestCase(kToday); }
    void init()
    {
        // Another workstation uses the test's database.
        if (qEnvironmentVariableIsSet(kConnectVar))
            return;
        m_db = std::make_unique<fx::TestDb>();
        AppState::CurrentUser.Username = QStringLiteral("clerk");
        addBasics();
        addContacts();
    }
    void cleanup() { m_db.reset(); }
    // The database as the previous build left it, opened again: older rows brought to their rules.
    std::function<void()> upgrade()
    {
        return [this] {
            fx::setSchemaStep(kBeforeOlderRows);
            db::close();
            m_db->reopen();
        };
    }

    void histories_data();
    void histories();
    void reverseInTheWindowShowsAndPrintsWhatWasBilled();
    void editInTheWindowShowsStoresAndPrintsTheSame_data();
    void editInTheWindowShowsStoresAndPrintsTheSame();
    void reversalInTheWindowKeepsItsCustomer();
    void olderDataStaysAsStored();
    void olderOrderFiguresMoveOnlyByRounding_data();
    void olderOrderFiguresMoveOnlyByRounding();
    void olderDocumentsNamingTwoCustomersLeftAndListed();
    void olderDocumentsUnderNoCustomerFilledOrListed_data();
    void olderDocumentsUnderNoCustomerFilledOrListed();
    void paymentDeletedWhileTheOrderMoves();
    void workstation();
    void downPaymentRefundedAsTheRefusalSays_data();
    void downPaymentRefundedAsTheRefusalSays();
    void olderWorkstationRefused_data();
    void olderWorkstationRefused();
    void laterDatabaseRefusesThisBuild();
};

void tst_billing::histories_data()
{
    QTest::addColumn<QStringList>("steps");
    // "invoice S1 <subtotal> <total>" (also a step: the invoice at that point), "refused <title>",
    // "byitem <item, _ for a blank> <qty> <price ext> <cost ext>", "terms S1 <due date> <discount days> <discount %>",
    // "payments <sum>", "adjustments <sum>", "balance S1 <balance>" (and no discount proposed on it),
    // "owes <customer> <balance>" (over its invoices), "waiting <down payments not moved>",
    // "paid S1 <payments on its invoice>", "nobody" (no invoice or payment under no customer),
    // "reprint S1 <bill-to contact>|<phone>|<ship-to contact>|<phone>" (its invoice reprinted),
    // "order <subtotal> <total>" (stored, in Sales Order Entry, printed, in the Sales Order Summary
    // and as the navigator lists it), "status <the order's status>",
    // "freight S1 <freight> <misc>" (the shipment's and its invoice's), "line <order line> <units> <billed>" (over
    // all shipments), "each S1 <order line> <price each>" (stored and printed).
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("price changed after the shipment, then Reverse")
        << QStringList{"ship 1=2 2=3 freight=10", "price 1=15", "reverse S1"}
        << QStringList{"invoice S1 80.00 97.20", "invoice S2 -80.00 -97.20"};
    QTest::newRow("then Edit with no change")
        << QStringList{"ship 1=2 2=3 freight=10", "price 1=15", "edit S1"} << QStringList{"invoice S1 80.00 97.20"};
    QTest::newRow("then Edit adding units: those at the price of the day")
        << QStringList{"ship 1=1 2=3 freight=10", "price 1=15", "edit S1 1=2"}
        << QStringList{"invoice S1 85.00 102.60"};
    QTest::newRow("then Edit taking units back: at what they billed")
        << QStringList{"ship 1=2 2=3 freight=10", "price 2=25", "edit S1 2=1"}
        << QStringList{"invoice S1 40.00 54.00"};
    QTest::newRow("the order's discount and tax changed, then Reverse")
        << QStringList{"ship 1=2 2=3 freight=10", "rates 10 5", "reverse S1"}
        << QStringList{"invoice S1 80.00 97.20", "invoice S2 -80.00 -97.20"};
    QTest::newRow("a line removed after a shipment: refused")
        << QStringList{"ship 2=3", "remove 1"} << QStringList{"refused Cannot Delete Line Item", "invoice S1 60.00 64.80"};
    QTest::newRow("a line removed after its reversal: refused")
        << QStringList{"ship 2=3", "reverse S1", "remove 2", "remove 1", "edit S2"}
        << QStringList{"refused Cannot Delete Line Item", "refused Cannot Delete Line Item", "invoice S2 -60.00 -64.80"};
    QTest::newRow("a line removed before any shipment") << QStringList{"remove 1", "ship 1=3"}
                                                        << QStringList{"invoice S1 60.00 64.80"};
    QTest::newRow("a line removed while a scanned shipment waits: refused")
        << QStringList{"scan 2=3", "remove 1"} << QStringList{"refused Cannot Delete Line Item"};
    QTest::newRow("a reversal edited beyond its shipment or to nothing: refused")
        << QStringList{"ship 2=2", "ship 2=1", "reverse S1", "edit S3 2=-3", "edit S3 2=0", "edit S3 2=-1"}
        << QStringList{"refused Invalid Reversal", "refused Invalid Reversal", "invoice S3 -20.00 -21.60"};
    QTest::newRow("an item renamed, another given its name")
        << QStringList{"ship 1=2", "rename Chair Chair X", "sell Chair 1 2"}
        << QStringList{"byitem Chair_X 2 20.00 12.00", "byitem Chair 1 2.00 1.00"};
    QTest::newRow("the terms edited, then Edit with no change")
        << QStringList{"ship 1=2 2=3 freight=10", "terms 45 20 5", "edit S1"}
        << QStringList{"invoice S1 80.00 97.20", "terms S1 2027-01-12 10 2"};
    QTest::newRow("a new landed cost and Update Order Item Costs")
        << QStringList{"ship 1=2 2=3", "landed Chair 40"} << QStringList{"byitem Chair 2 20.00 12.00"};
    QTest::newRow("a direct sale of an order holding two open down payments")
        << QStringList{"downpayment 100 101", "downpayment 25 102", "directsale"} << QStringList{"payments 125.00"};

    // Each unit keeps the price it was billed at: the units an edit takes back leave at theirs,
    // the latest billed first; those it adds bill at the price of the day.
    QTest::newRow("a line at two prices edited down and back up, the price raised and lowered")
        << QStringList{"ship 2=2", "invoice S1 40.00 43.20", "price 2=24", "edit S1 2=3", "invoice S1 64.00 69.12",
               "edit S1 2=2", "invoice S1 40.00 43.20", "edit S1 2=3", "edit S1 2=2", "edit S1 2=3", "invoice S1 64.00 69.12",
               "price 2=16", "edit S1 2=5", "invoice S1 96.00 103.68", "edit S1 2=1", "invoice S1 20.00 21.60", "edit S1 2=3",
               "invoice S1 52.00 56.16", "edit S1 2=1"}
        << QStringList{"invoice S1 20.00 21.60", "line 2 1 20.00"};
    QTest::newRow("a partial reversal of a line at two prices, then its completion")
        << QStringList{"ship 2=2 freight=10", "price 2=25", "edit S1 2=4", "reverse S1", "edit S2 2=-1 freight=0",
               "invoice S2 -25.00 -27.00", "edit S2 2=-3", "invoice S2 -70.00 -75.60", "edit S2 2=-4 freight=-10"}
        << QStringList{"invoice S1 90.00 108.00", "invoice S2 -90.00 -108.00", "line 2 0 0.00"};
    QTest::newRow("a reversal completed unit by unit, tax 5 %")
        << QStringList{"rates 0 5", "ship 2=1 freight=10", "price 2=20.05", "edit S1 2=3", "invoice S1 60.10 73.61", "reverse S1",
               "edit S2 2=-1", "invoice S2 -20.05 -31.55", "edit S2 2=-2", "invoice S2 -40.10 -52.61", "edit S2 2=-3"}
        << QStringList{"invoice S2 -60.10 -73.61", "line 2 0 0.00"};
    QTest::newRow("prices with fractions of a cent")
        << QStringList{"ship 1=1 2=1", "price 1=10.01 2=20.01", "edit S1 1=3 2=3", "invoice S1 90.04 97.24", "edit S1 1=2 2=2",
               "price 1=10.0067", "ship 1=3"}
        << QStringList{"invoice S1 60.02 64.82", "invoice S2 30.02 32.42", "line 1 5 50.03", "line 2 2 40.01",
               "each S1 1 10.005", "each S2 1 10.0067"};
    // Units taken back and added again at the price they billed at come back to the cents they
    // billed, however many times, at prices each of four decimals (negative ones too).
    {
        struct Six {
            int line;
            const char *item;
            int qty;
            const char *price, *billed;
        };
        const Six six[] = {{3, "Chair", 3, "3.3333", "10.00"}, {4, "Desk", 7, "0.0049", "0.03"}, {5, "Chair", 6, "2.6667", "16.00"},
            {6, "Desk", 5, "1.0050", "5.03"}, {7, "Chair", 4, "12.3456", "49.38"}, {8, "Desk", 2, "-1.0050", "-2.01"}};
        const QString first = QStringLiteral("invoice S1 78.43 84.70");
        QStringList steps, ship{QStringLiteral("ship")}, expected{first};
        for (const Six &l : six) {
            steps << QStringLiteral("orderline %1 %2 %3 %4").arg(l.line).arg(QLatin1String(l.item)).arg(l.qty).arg(QLatin1String(l.price));
            ship << QStringLiteral("%1=%2").arg(l.line).arg(l.qty);
            expected << QStringLiteral("line %1 %2 %3").arg(l.line).arg(l.qty).arg(QLatin1String(l.billed));
        }
        steps << ship.join(QLatin1Char(' ')) << first;
        for (const Six &l : six)
            for (int fewer = l.qty - 1; fewer >= 0; --fewer)
                steps << QStringLiteral("edit S1 %1=%2").arg(l.line).arg(fewer) << QStringLiteral("edit S1 %1=%2").arg(l.line).arg(l.qty)
                      << first;
        QTest::newRow("six lines at four-decimal prices, each taken down to every smaller quantity and back")
            << steps << expected;
    }
    QTest::newRow("7 at 0.0049 edited to 1 and back, then to 2 and back")
        << QStringList{"orderline 3 Desk 7 0.0049", "ship 3=7", "invoice S1 0.03 0.03", "edit S1 3=1", "invoice S1 0.00 0.00",
               "edit S1 3=7", "invoice S1 0.03 0.03", "edit S1 3=2", "invoice S1 0.01 0.01", "edit S1 3=7"}
        << QStringList{"invoice S1 0.03 0.03", "line 3 7 0.03"};
    QTest::newRow("3 at 3.3333 edited to 1 and back, then to 2 and back")
        << QStringList{"orderline 3 Chair 3 3.3333", "ship 3=3", "edit S1 3=1", "invoice S1 3.33 3.60", "edit S1 3=3",
               "invoice S1 10.00 10.80", "edit S1 3=2", "invoice S1 6.67 7.20", "edit S1 3=3"}
        << QStringList{"invoice S1 10.00 10.80", "line 3 3 10.00"};
    QTest::newRow("6 at 2.6667 edited down and up")
        << QStringList{"orderline 3 Chair 6 2.6667", "ship 3=6", "edit S1 3=1", "invoice S1 2.67 2.88", "edit S1 3=6",
               "edit S1 3=2", "invoice S1 5.33 5.76", "edit S1 3=6", "invoice S1 16.00 17.28", "edit S1 3=2", "edit S1 3=6",
               "edit S1 3=1", "edit S1 3=6", "invoice S1 16.00 17.28", "edit S1 3=5", "invoice S1 13.33 14.40", "edit S1 3=4",
               "invoice S1 10.67 11.52", "edit S1 3=6"}
        << QStringList{"invoice S1 16.00 17.28", "line 3 6 16.00"};
    QTest::newRow("6 at 2.6667, a partial reversal edited and completed")
        << QStringList{"orderline 3 Chair 6 2.6667", "ship 3=6", "reverse S1", "edit S2 3=-1", "invoice S2 -2.67 -2.88",
               "edit S2 3=-2", "invoice S2 -5.33 -5.76", "edit S2 3=-4", "invoice S2 -10.67 -11.52", "edit S2 3=-1",
               "invoice S2 -2.67 -2.88", "edit S2 3=-6"}
        << QStringList{"invoice S1 16.00 17.28", "invoice S2 -16.00 -17.28", "line 3 0 0.00"};
    QTest::newRow("a line at 10 and at 3.3333, edited down and up, then a partial reversal edited and completed")
        << QStringList{"ship 1=3", "price 1=3.3333", "edit S1 1=5", "invoice S1 36.67 39.60", "edit S1 1=4",
               "invoice S1 33.33 36.00", "edit S1 1=5", "invoice S1 36.67 39.60", "reverse S1", "edit S2 1=-1",
               "invoice S2 -3.34 -3.61", "edit S2 1=-3", "invoice S2 -16.67 -18.00", "edit S2 1=-1", "invoice S2 -3.34 -3.61",
               "edit S2 1=-5"}
        << QStringList{"invoice S1 36.67 39.60", "invoice S2 -36.67 -39.60", "line 1 0 0.00"};
    // A shipment and its invoice stay with the customer they billed, and a payment with its
    // invoice, after the order's customer changed (the order's header allows it once a whole
    // reversal leaves nothing shipped); the order's next shipment bills its new customer.
    // A down payment is its order's customer's: taken after the order went to another customer,
    // it waits through the saves of what the earlier customer was billed, and goes onto the
    // order's next shipment, billed to the customer who paid it.
    QTest::newRow("the order's customer changed after a whole reversal, a down payment taken, the reversal saved again")
        << QStringList{"ship 1=2", "reverse S1", "customer Zed's", "downpayment 25 77", "edit S2", "edit S2 1=-1", "edit S2 1=-2"}
        << QStringList{"customer S2 Acme", "waiting 25.00", "paid S2 0.00", "owes Acme 0.00", "owes Zed's 0.00", "nobody"};
    QTest::newRow("then a new shipment")
        << QStringList{"ship 1=2", "reverse S1", "customer Zed's", "downpayment 25 77", "edit S2", "ship 1=1", "edit S2"}
        << QStringList{"customer S3 Zed's", "waiting 0.00", "paid S3 25.00", "paid S2 0.00", "owes Acme 0.00",
               "owes Zed's -14.20", "nobody"};
    // Rows an older build left, brought up to date ("upgrade"), and read by the rule that wrote
    // them. Shipments it stored without a customer of their own are stored under the customer
    // their invoice billed (their order's where none names one), never the order's later
    // customer; nothing goes under no customer.
    for (const char *stored : {"empty", "null"}) {
        const QString older = QStringLiteral("nocustomer S1 ") + QLatin1String(stored);
        QTest::newRow(qPrintable(QStringLiteral("a shipment stored with a customer %1, edited").arg(QLatin1String(stored))))
            << QStringList{"ship 1=4", older, "upgrade", "edit S1"}
            << QStringList{"customer S1 Acme", "owes Acme 43.20", "owes Zed's 0.00", "nobody"};
        QTest::newRow(qPrintable(QStringLiteral("a shipment stored with a customer %1, edited to more").arg(QLatin1String(stored))))
            << QStringList{"ship 1=4", older, "upgrade", "edit S1 1=5"}
            << QStringList{"customer S1 Acme", "invoice S1 50.00 54.00", "owes Acme 54.00", "nobody"};
        QTest::newRow(qPrintable(QStringLiteral("a shipment stored with a customer %1, reversed").arg(QLatin1String(stored))))
            << QStringList{"ship 1=4", older, "upgrade", "reverse S1"}
            << QStringList{"customer S2 Acme", "invoice S2 -40.00 -43.20", "owes Acme 0.00", "nobody"};
        QTest::newRow(qPrintable(QStringLiteral("a shipment stored with a customer %1, paid, a down payment taken, edited")
                                     .arg(QLatin1String(stored))))
            << QStringList{"ship 1=4", older, "upgrade", "pay S1 20", "downpayment 5 78", "edit S1 1=3"}
            << QStringList{"customer S1 Acme", "paid S1 25.00", "owes Acme 6.54", "nobody"};
        QTest::newRow(qPrintable(
            QStringLiteral("a shipment and its reversal stored with a customer %1, the order moved, the reversal saved again")
                .arg(QLatin1String(stored))))
            << QStringList{"ship 1=2", "reverse S1", older, QStringLiteral("nocustomer S2 ") + QLatin1String(stored),
                   "customer Zed's", "upgrade", "edit S2", "edit S2 1=-1"}
            << QStringList{"owes Acme 10.80", "owes Zed's 0.00", "customer S2 Acme", "customer S1 Acme",
                   "invoice S2 -10.00 -10.80", "nobody"};
    }
    // A reversal an older build stored under no one, of a shipment stored without a customer whose
    // invoice names Acme: the reversal credits the customer its shipment billed, whoever the order
    // went to since.
    QTest::newRow("a reversal stored under no one by an older build, of a shipment its invoice names, the order moved")
        << QStringList{"ship 1=2", "reverse S1", "nocustomer S1 null", "unbilled S2", "customer Zed's", "upgrade"}
        << QStringList{"owes Acme 0.00", "owes Zed's 0.00", "customer S1 Acme", "customer S2 Acme", "nobody"};
    // Down a chain of reversals: the shipment that undid the reversal, stored under no one too.
    QTest::newRow("a reversal of a reversal stored under no one, the order moved")
        << QStringList{"ship 1=2", "reverse S1", "ship 1=2", "relink S3 S2", "nocustomer S1 null", "unbilled S2", "unbilled S3",
               "customer Zed's", "upgrade"}
        << QStringList{"owes Acme 21.60", "owes Zed's 0.00", "customer S1 Acme", "customer S2 Acme", "customer S3 Acme", "nobody"};
    // A shipment and its invoice stored under no one, whose reversal's invoice names Acme: they
    // billed Acme, not the customer the order went to since; so did the payment of Acme's on it.
    QTest::newRow("a shipment and its invoice stored under no one, its reversal's invoice naming the customer, the order moved")
        << QStringList{"ship 1=2", "reverse S1", "unbilled S1", "customer Zed's", "upgrade"}
        << QStringList{"owes Acme 0.00", "owes Zed's 0.00", "customer S1 Acme", "customer S2 Acme", "nobody"};
    QTest::newRow("the same with a payment of the customer's on the shipment")
        << QStringList{"ship 1=2", "pay S1 20", "reverse S1", "unbilled S1 paid", "customer Zed's", "upgrade"}
        << QStringList{"owes Acme -20.43", "owes Zed's 0.00", "customer S1 Acme", "customer S2 Acme", "paid S1 20.00", "nobody"};
    // A down payment an older build moved onto an invoice it stored under no one: brought up to
    // date, the payment is the invoice's customer's, and what the customer owes reads one way.
    QTest::newRow("a down payment an older build moved onto an invoice stored under no one")
        << QStringList{"ship 1=4", "downpayment 5 78", "edit S1", "unbilled S1", "upgrade"}
        << QStringList{"owes Acme 38.20", "customer S1 Acme", "paid S1 5.00", "nobody"};
    // A reversal credits what its shipment billed and never takes a down payment: it waits for
    // the order's next shipment.
    QTest::newRow("a down payment taken after a shipment, then the shipment reversed and the order shipped again")
        << QStringList{"ship 1=2", "downpayment 25 77", "reverse S1", "edit S2", "ship 1=1"}
        << QStringList{"paid S2 0.00", "paid S3 25.00", "waiting 0.00", "owes Acme -14.20", "nobody"};
    // A down payment is billed only to the customer who paid it: the order does not go back to
    // its first customer while the second's down payment waits.
    QTest::newRow("a down payment the second customer paid, the order moved back to the first: refused")
        << QStringList{"customer Zed's", "downpayment 25 77", "customer Acme", "ship 1=1"}
        << QStringList{"owes Acme 0.00", "owes Zed's -14.20", "refused Down Payment Waiting", "customer S1 Zed's",
               "paid S1 25.00", "waiting 0.00", "nobody"};
    // The payment a down payment became, deleted: the down payment waits again, only on an order
    // of the customer who paid it. Once the order went to another customer the deletion is
    // refused; given back to that customer first, the payment is deleted and the order's next
    // shipment takes the down payment.
    QTest::newRow("a down payment's payment deleted after the order went to another customer: refused")
        << QStringList{"downpayment 25 77", "ship 1=2", "reverse S1", "customer Zed's", "unpay S1", "ship 1=1"}
        << QStringList{"refused Cannot Delete Payment", "paid S1 25.00", "waiting 0.00", "customer S3 Zed's", "paid S3 0.00",
               "owes Zed's 10.80", "owes Acme -25.00", "nobody"};
    QTest::newRow("then the order given back first")
        << QStringList{"downpayment 25 77", "ship 1=2", "reverse S1", "customer Zed's", "customer Acme", "unpay S1", "ship 1=1"}
        << QStringList{"paid S1 0.00", "waiting 0.00", "customer S3 Acme", "paid S3 25.00", "owes Acme -14.20", "nobody"};
    // An order the build before the cents rule stored at prices of four decimals: its figures,
    // once brought up to date, are what Sales Order Entry shows, its printout, the summary and
    // the navigator say and its invoice bills.
    QTest::newRow("an older order at prices of four decimals opened, printed, summarised and shipped")
        << QStringList{"olderline 3 Chair 1 1.005", "olderline 4 Desk 1 1.005", "upgrade", "ship 1=6 2=6 3=1 4=1 freight=10"}
        << QStringList{"invoice S1 182.02 207.38", "order 182.02 207.38"};
    // Shipped and paid in full before the update: the order's status follows its total.
    QTest::newRow("an older order at prices of four decimals shipped and paid in full, then brought up to date")
        << QStringList{"olderline 3 Chair 1 1.005", "olderline 4 Desk 1 1.005", "ship 1=6 2=6 3=1 4=1 freight=10", "pay S1 203.23",
               "upgrade"}
        << QStringList{"status Paid", "order 182.02 207.38", "invoice S1 182.02 207.38"};
    // Stored by the program before Varnock to the cent of its exact total (193.03 x 1.0825 =
    // 208.954975), then shipped and paid in full at what the invoice billed by the cents rule
    // (208.96): brought up to date, the order is at the cent its invoice billed, and paid.
    QTest::newRow("an order stored to the cent of its exact total, billed a cent more by the cents rule and paid")
        << QStringList{"rates 0 8.25", "charges 10 3.03", "olderfigures 180.00 208.95", "ship 1=6 2=6 freight=10 misc=3.03",
               "pay S1 204.78", "upgrade"}
        << QStringList{"invoice S1 180.00 208.96", "order 180.00 208.96", "status Paid"};
    // The same with a line at a price of four decimals (191.005 + 0.51 misc. = 191.515 x 1.0825 =
    // 207.3149875, stored 207.31; its invoice bills 181.01 and 207.32).
    QTest::newRow("an order at a price of four decimals stored to the cent of its exact total, billed by the cents rule and paid")
        << QStringList{"rates 0 8.25", "charges 10 0.51", "olderline 3 Chair 1 1.005", "olderfigures 181.01 207.31",
               "ship 1=6 2=6 3=1 freight=10 misc=0.51", "pay S1 203.17", "upgrade"}
        << QStringList{"invoice S1 181.01 207.32", "order 181.01 207.32", "status Paid"};
    // Stored at the cent of its exact total, where the cents rule's four decimals round the
    // discount (180.46 - 9.47415 + 10 = 180.98585 x 1.06 = 191.845001, stored 191.85) and its
    // total to the cent below (191.8449, 191.84): the order is at what its invoice billed.
    QTest::newRow("an order with a discount stored to the cent of its exact total, billed a cent less and paid")
        << QStringList{"rates 5.25 6", "olderline 3 Chair 1 0.46", "olderfigures 180.46 191.85", "ship 1=6 2=6 3=1 freight=10",
               "pay S1 188.00", "upgrade"}
        << QStringList{"invoice S1 180.46 191.84", "order 180.46 191.84", "status Paid"};
    // A reprint says what the invoice billed: the contacts of the customer it billed.
    QTest::newRow("invoices reprinted after their order moved to another customer")
        << QStringList{"ship 1=2", "reverse S1", "customer Zed's"}
        << QStringList{"reprint S1 Ann Adams|111-1111|Al Dock|111-2222", "reprint S2 Ann Adams|111-1111|Al Dock|111-2222"};
    QTest::newRow("the order's customer changed after a whole reversal, the reversal edited with a refund on it")
        << QStringList{"ship 1=2", "reverse S1", "customer Zed's", "edit S2", "pay S2 -20", "edit S2 1=-1", "edit S2",
               "ship 1=1"}
        << QStringList{"customer S1 Acme", "customer S2 Acme", "customer S3 Zed's", "invoice S2 -10.00 -10.80",
               "invoice S3 10.00 10.80"};
    // Every charge a shipment billed stays on it through edits and reversals.
    QTest::newRow("a direct sale with freight and misc., edited and reversed")
        << QStringList{"charges 10 5", "directsale", "invoice S1 180.00 210.60", "edit S1 1=3", "reverse S1", "edit S2 1=-1",
               "invoice S2 -130.00 -156.60", "edit S2 1=-3"}
        << QStringList{"invoice S1 150.00 178.20", "freight S1 10.00 5.00", "invoice S2 -150.00 -178.20",
               "freight S2 -10.00 -5.00", "line 1 0 0.00", "line 2 0 0.00"};
    QTest::newRow("a container sale with freight, misc. and a discount, edited and reversed")
        << QStringList{"rates 10 8", "sales Container", "charges 25 7", "directsale", "invoice S1 180.00 209.52", "edit S1 2=2",
               "reverse S1", "edit S2 2=-1 freight=0", "invoice S2 -80.00 -85.32", "edit S2 2=-2 freight=-25"}
        << QStringList{"invoice S1 100.00 131.76", "freight S1 25.00 7.00", "invoice S2 -100.00 -131.76",
               "freight S2 -25.00 -7.00"};
    // An older upgrade's estimate: the reversal took Desk back at what it billed, more than the
    // estimate gives the line. Completed, the reversal is its shipment's negative all the same.
    QTest::newRow("an older partial reversal, priced by an estimate, completed")
        << QStringList{"ship 1=2 2=3 freight=10", "price 1=12", "reverse S1", "edit S2 1=0 freight=0", "invoice S2 -60.00 -64.80",
               "estimate S1 1=22.86 2=57.14", "edit S2 1=-2 freight=-10"}
        << QStringList{"invoice S1 80.00 97.20", "invoice S2 -80.00 -97.20", "line 1 0 0.00", "line 2 0 0.00"};
    QTest::newRow("a line stored without a price: refused whole")
        << QStringList{"ship 1=2", "unpriced S1 2"} << QStringList{"refused Unpriced Line", "invoice S1 20.00 21.60", "line 2 0 0.00"};
    // A terms discount only on what is owed.
    QTest::newRow("a payment and a refund on an invoice in credit")
        << QStringList{"ship 1=2 2=3 freight=10", "pay S1 200", "pay S1 -104.74", "reverse S1", "pay S2 -97.20"}
        << QStringList{"balance S1 0.00", "balance S2 0.00", "adjustments 1.94", "payments -1.94"};
}

void tst_billing::histories()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, expected);
    const qint64 order = startOrder();
    History h(order, upgrade());
    for (const QString &step : steps)
        h.run(step);

    QStringList refused;
    fx::ReportRecorder rec;
    for (const QString &e : expected) {
        const QStringList t = e.split(QLatin1Char(' '));
        if (t[0] == QLatin1String("refused")) {
            refused << t.mid(1).join(QLatin1Char(' '));
        } else if (t[0] == QLatin1String("invoice")) {
            const QSqlRecord i =
                db::firstRow(QStringLiteral("SELECT Subtotal, Total FROM Invoice WHERE Shipment = ?"), {h.shipment(t[1])});
            QCOMPARE(cents(i.value(0)) + QLatin1Char(' ') + cents(i.value(1)), t[2] + QLatin1Char(' ') + t[3]);
        } else if (t[0] == QLatin1String("terms")) {
            const QSqlRecord i = db::firstRow(
                QStringLiteral("SELECT DueDate, TermDiscountDays, TermDiscount FROM Invoice WHERE Shipment = ?"), {h.shipment(t[1])});
            QCOMPARE(isoDate(fromIsoDate(i.value(0))), t[2]);
            QCOMPARE(i.value(1).toInt(), t[3].toInt());
            QCOMPARE(i.value(2).toDouble(), t[4].toDouble());
        } else if (t[0] == QLatin1String("byitem")) {
            const QString item = QString(t[1]).replace(QLatin1Char('_'), QLatin1Char(' '));
            Reports::PrintSalesByItem(qint32(itemId(item)), std::nullopt, kFrom, kTo);
            const report::ReportDocument &doc = *rec.last().doc;
            qint64 qty = 0;
            for (int r = 0; r < doc.data().rowCount(); ++r)
                qty += doc.data().value(r, doc.layout().fieldIndex(QStringLiteral("QtyShipped"))).toLongLong();
            QCOMPARE(qty, t[2].toLongLong());
            QCOMPARE(cents(sumOf(doc, QStringLiteral("PriceExt"))), t[3]);
            QCOMPARE(cents(sumOf(doc, QStringLiteral("CostExt"))), t[4]);
            for (int r = 0; r < doc.data().rowCount(); ++r)
                QCOMPARE(doc.data().value(r, doc.layout().fieldIndex(QStringLiteral("ItemName"))).toString(), item);
        } else if (t[0] == QLatin1String("payments")) {
            QCOMPARE(cents(value(QStringLiteral("SELECT SUM(Amount) FROM Payments"))), t[1]);
        } else if (t[0] == QLatin1String("adjustments")) {
            QCOMPARE(cents(value(QStringLiteral("SELECT SUM(Adjustment) FROM Payments"))), t[1]);
        } else if (t[0] == QLatin1String("balance")) {
            const Receivables::OpenInvoice open = Receivables::openInvoice(invoiceOf(h.shipment(t[1])));
            QCOMPARE(cents(open.balance), t[2]);
            QCOMPARE(Receivables::proposedDiscount(open, kToday), std::nullopt);
        } else if (t[0] == QLatin1String("freight")) {
            // Freight and misc. as the shipment stores them, and as its invoice bills them.
            const qint32 s = h.shipment(t[1]);
            const QSqlRecord sh = db::firstRow(QStringLiteral("SELECT Freight, Miscellaneous FROM Shipment WHERE ID = ?"), {s});
            const QSqlRecord inv = db::firstRow(QStringLiteral("SELECT Freight, Miscellaneous FROM Invoice WHERE Shipment = ?"), {s});
            QCOMPARE(cents(sh.value(0)) + QLatin1Char(' ') + cents(sh.value(1)), t[2] + QLatin1Char(' ') + t[3]);
            QCOMPARE(cents(inv.value(0)) + QLatin1Char(' ') + cents(inv.value(1)), t[2] + QLatin1Char(' ') + t[3]);
        } else if (t[0] == QLatin1String("line")) {
            // The order line's units over all its shipments, and what they billed in all.
            const QSqlRecord l = db::firstRow(QStringLiteral("SELECT COALESCE(SUM(Qty), 0), SUM(PriceExt) FROM ShipmentItems "
                                                             "WHERE OrderID = ? AND OrderLineItem = ?"),
                {order, t[1].toInt()});
            QCOMPARE(l.value(0).toLongLong(), t[2].toLongLong());
            QCOMPARE(cents(l.value(1)), t[3]);
        } else if (t[0] == QLatin1String("customer")) {
            // The customer the shipment and its invoice are stored under.
            const qint32 s = h.shipment(t[1]);
            const QString name = t.mid(2).join(QLatin1Char(' '));
            QCOMPARE(value(QStringLiteral("SELECT Customer FROM Shipment WHERE ID = ?"), {s}).toString(), name);
            QCOMPARE(value(QStringLiteral("SELECT Customer FROM Invoice WHERE Shipment = ?"), {s}).toString(), name);
        } else if (t[0] == QLatin1String("owes")) {
            // What the customer owes as Receive Payment shows it (the balances of its invoices)
            // and as its statement adds it up (its invoices, less the payments under its name).
            const QString customer = t.mid(1, t.size() - 2).join(QLatin1Char(' '));
            Money open;
            for (qint32 invoice : Receivables::invoicesOf(customer))
                open += Receivables::openInvoice(invoice).balance;
            QCOMPARE(cents(open), t.last());
            const Money billed = Money::fromVariant(value(QStringLiteral("SELECT SUM(Total) FROM Invoice WHERE Customer = ?"), {customer}));
            const Money paid = Money::fromVariant(value(
                QStringLiteral("SELECT SUM(COALESCE(Amount, 0) + COALESCE(Adjustment, 0)) FROM Payments WHERE Customer = ?"), {customer}));
            QCOMPARE(cents(billed - paid), t.last());
        } else if (t[0] == QLatin1String("waiting")) {
            // Down payments not yet on an invoice.
            QCOMPARE(cents(value(QStringLiteral("SELECT SUM(Amount) FROM SODownPayment WHERE MovedToPayment = 0"))), t[1]);
        } else if (t[0] == QLatin1String("paid")) {
            // What the shipment's invoice was paid, every payment under the invoice's customer.
            const qint32 invoice = invoiceOf(h.shipment(t[1]));
            QCOMPARE(cents(value(QStringLiteral("SELECT SUM(Amount) FROM Payments WHERE Invoice = ?"), {invoice})), t[2]);
            QCOMPARE(count(QStringLiteral("Payments p JOIN Invoice i ON i.ID = p.Invoice"), QStringLiteral("p.Invoice = ? AND p.Customer <> i.Customer"),
                         {invoice}),
                0);
        } else if (t[0] == QLatin1String("nobody")) {
            // No invoice, payment or saved shipment under no customer.
            for (const char *table : {"Invoice", "Payments"})
                QCOMPARE(count(QLatin1String(table), QStringLiteral("Customer IS NULL OR Customer = ''")), 0);
        } else if (t[0] == QLatin1String("reprint")) {
            Reports::PrintInvoice(invoiceOf(h.shipment(t[1])), ReportMode::Preview, 1);
            QStringList printed;
            for (const char *field : {"BillToContact", "BillToPhone", "ShipToContact", "ShipToPhone"})
                printed << fx::itemTexts(*rec.last().doc, QLatin1String(field)).join(QLatin1Char(','));
            QCOMPARE(printed.join(QLatin1Char('|')), t.mid(2).join(QLatin1Char(' ')));
        } else if (t[0] == QLatin1String("status")) {
            QCOMPARE(value(QStringLiteral("SELECT Status FROM Orders WHERE ID = ?"), {order}).toString(), t.mid(1).join(QLatin1Char(' ')));
        } else if (t[0] == QLatin1String("order")) {
            checkOrderFigures(m_db->mdi(), qint32(order), t[1] + QLatin1Char(' ') + t[2], rec);
        } else if (t[0] == QLatin1String("each")) {
            // A price each of fractions of a cent, stored and printed as the same figure.
            const qint32 s = h.shipment(t[1]);
            QCOMPARE(Money::fromVariant(value(QStringLiteral("SELECT PriceEach FROM ShipmentItems WHERE ShipmentID = ? AND "
                                                             "OrderLineItem = ?"),
                                                 {s, t[2].toInt()}))
                         .toPlainText(),
                t[3]);
            Reports::PrintInvoice(invoiceOf(s), ReportMode::Preview, 1);
            QVERIFY(fx::itemTexts(*rec.last().doc, QStringLiteral("PriceEach")).contains(QLatin1Char('$') + t[3]));
        }
    }
    QCOMPARE(h.refusals, refused);

    // Every stored amount of a shipment is in cents, and a line's layers add up to it.
    for (const QSqlRecord &l : rows(QStringLiteral("SELECT ShipmentID, OrderLineItem, Qty, PriceExt, CostExt FROM ShipmentItems "
                                                   "ORDER BY ShipmentID, OrderLineItem"))) {
        const Money ext = Money::fromVariant(l.value(3)), cost = Money::fromVariant(l.value(4));
        QCOMPARE(ext, ext.roundedToCents());
        QCOMPARE(cost, cost.roundedToCents());
        const QSqlRecord layers = db::firstRow(QStringLiteral("SELECT COUNT(*), SUM(Qty), SUM(PriceExt), SUM(CostExt) FROM "
                                                              "ShipmentItemLayers WHERE ShipmentID = ? AND OrderLineItem = ?"),
            {l.value(0), l.value(1)});
        if (layers.value(0).toLongLong() > 0) {
            QCOMPARE(layers.value(1).toLongLong(), l.value(2).toLongLong());
            QCOMPARE(Money::fromVariant(layers.value(2)), ext);
            QCOMPARE(Money::fromVariant(layers.value(3)), cost);
        }
    }
    for (const QSqlRecord &i : rows(QStringLiteral("SELECT Subtotal, Total, TotalCost FROM Invoice ORDER BY ID")))
        for (int c = 0; c < 3; ++c)
            QCOMPARE(Money::fromVariant(i.value(c)), Money::fromVariant(i.value(c)).roundedToCents());
    // What the order's lines shipped, net, they billed at what each unit was billed: a line
    // whose units all came back billed nothing in all.
    for (const QSqlRecord &l : rows(QStringLiteral("SELECT OrderID, OrderLineItem, SUM(Qty), SUM(PriceExt) FROM ShipmentItems "
                                                   "GROUP BY OrderID, OrderLineItem ORDER BY OrderID, OrderLineItem")))
        if (l.value(2).toLongLong() == 0)
            QCOMPARE(cents(l.value(3)), QStringLiteral("0.00"));

    // No reversal credits more than its shipment billed, line by line and in all; one that takes
    // its shipment back whole is minus its shipment, to the cent: lines, charges and totals.
    const auto amountsOf = [](const QVariant &shipment) {
        QMap<int, std::pair<qint64, Money>> out;
        for (const QSqlRecord &l : rows(QStringLiteral("SELECT OrderLineItem, Qty, PriceExt FROM ShipmentItems WHERE ShipmentID = ? "
                                                       "ORDER BY OrderLineItem"),
                 {shipment}))
            out.insert(l.value(0).toInt(), {l.value(1).toLongLong(), Money::fromVariant(l.value(2))});
        return out;
    };
    for (const QSqlRecord &r : rows(QStringLiteral("SELECT ID, ReversesShipment FROM Shipment WHERE ReversesShipment IS NOT NULL "
                                                   "ORDER BY ID"))) {
        const auto mine = amountsOf(r.value(0)), theirs = amountsOf(r.value(1));
        Money credited, billed;
        for (auto it = mine.cbegin(); it != mine.cend(); ++it) {
            QVERIFY(-it->second.cents() <= theirs.value(it.key()).second.cents());
            credited += it->second;
        }
        for (const auto &line : theirs)
            billed += line.second;
        QVERIFY(-credited.cents() <= billed.cents());
        bool whole = mine.size() == theirs.size();
        for (auto it = mine.cbegin(); it != mine.cend(); ++it)
            whole = whole && it->first == -theirs.value(it.key()).first;
        if (!whole)
            continue;
        for (auto it = mine.cbegin(); it != mine.cend(); ++it)
            QCOMPARE(cents(it->second), cents(-theirs.value(it.key()).second));
        const QString sql = QStringLiteral("SELECT s.Freight, s.Miscellaneous, i.Subtotal, i.Freight, i.Miscellaneous, i.Total, "
                                           "i.TotalCost, s.SubTotal, s.Total FROM Shipment s JOIN Invoice i ON i.Shipment = s.ID "
                                           "WHERE s.ID = ?");
        const QSqlRecord a = db::firstRow(sql, {r.value(0)}), b = db::firstRow(sql, {r.value(1)});
        for (int c = 0; c < 9; ++c)
            QCOMPARE(cents(a.value(c)), cents(-Money::fromVariant(b.value(c))));
    }
    const auto linesOf = [](const QVariant &shipment) {
        QMap<int, qint64> out;
        for (const QSqlRecord &l : rows(QStringLiteral("SELECT OrderLineItem, Qty FROM ShipmentItems WHERE ShipmentID = ? "
                                                       "ORDER BY OrderLineItem"),
                 {shipment}))
            out.insert(l.value(0).toInt(), -l.value(1).toLongLong());
        return out;
    };
    for (const QSqlRecord &r : rows(QStringLiteral("SELECT ID, ReversesShipment FROM Shipment WHERE ReversesShipment IS NOT NULL "
                                                   "ORDER BY ID"))) {
        QMap<int, qint64> whole = linesOf(r.value(1));
        for (qint64 &q : whole)
            q = -q;
        if (linesOf(r.value(0)) != whole)
            continue;
        const QSqlRecord mine = db::firstRow(QStringLiteral("SELECT Subtotal, Total, TotalCost FROM Invoice WHERE Shipment = ?"), {r.value(0)});
        const QSqlRecord theirs =
            db::firstRow(QStringLiteral("SELECT Subtotal, Total, TotalCost FROM Invoice WHERE Shipment = ?"), {r.value(1)});
        for (int c = 0; c < 3; ++c)
            QCOMPARE(cents(mine.value(c)), cents(-Money::fromVariant(theirs.value(c))));
    }
    // Every invoice bills what its shipment's lines billed, and its reprint's lines add up to it.
    Money subtotals, costs;
    for (const QSqlRecord &i : rows(QStringLiteral("SELECT ID, Shipment, Subtotal, TotalCost FROM Invoice ORDER BY ID"))) {
        const QSqlRecord lines = db::firstRow(
            QStringLiteral("SELECT SUM(PriceExt), SUM(CostExt) FROM ShipmentItems WHERE ShipmentID = ?"), {i.value(1)});
        QCOMPARE(cents(i.value(2)), cents(lines.value(0)));
        QCOMPARE(cents(i.value(3)), cents(lines.value(1)));
        Reports::PrintInvoice(i.value(0).toInt(), ReportMode::Preview, 1);
        QCOMPARE(cents(sumOf(*rec.last().doc, QStringLiteral("PriceExt"))), cents(i.value(2)));
        // As printed: the lines' amounts add up to the subtotal printed under them.
        const QStringList printed = fx::itemTexts(*rec.last().doc, QStringLiteral("Subtotal"));
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printedSum(fx::itemTexts(*rec.last().doc, QStringLiteral("PriceExt"))), printedSum(printed));
        subtotals += Money::fromVariant(i.value(2));
        costs += Money::fromVariant(i.value(3));
    }
    // A payment is its invoice's customer's; what Receive Payment shows a customer owing is its
    // own invoices less its own payments.
    QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM Payments p JOIN Invoice i ON i.ID = p.Invoice WHERE p.Customer <> i.Customer"))
                 .toLongLong(),
        0);
    for (const QSqlRecord &c : rows(QStringLiteral("SELECT DISTINCT Customer FROM Invoice ORDER BY Customer"))) {
        const QString customer = c.value(0).toString();
        Money shown;
        for (qint32 invoice : Receivables::invoicesOf(customer))
            shown += Receivables::openInvoice(invoice).balance;
        const Money billed = Money::fromVariant(value(QStringLiteral("SELECT SUM(Total) FROM Invoice WHERE Customer = ?"), {customer}));
        const Money paid = Money::fromVariant(
            value(QStringLiteral("SELECT COALESCE(SUM(Amount + Adjustment), 0) FROM Payments WHERE Customer = ?"), {customer}));
        QCOMPARE(cents(shown), cents(billed - paid));
    }
    // The sales analyses say what the invoices say.
    Reports::PrintSalesByItem(std::nullopt, std::nullopt, kFrom, kTo);
    QCOMPARE(cents(sumOf(*rec.last().doc, QStringLiteral("PriceExt"))), cents(subtotals));
    QCOMPARE(cents(sumOf(*rec.last().doc, QStringLiteral("CostExt"))), cents(costs));
    Reports::PrintSalesByCustomerDetail(std::nullopt, std::nullopt, kFrom, kTo);
    QCOMPARE(cents(sumOf(*rec.last().doc, QStringLiteral("PriceExt"))), cents(subtotals));
    QCOMPARE(cents(sumOf(*rec.last().doc, QStringLiteral("CostExt"))), cents(costs));
    // Every down payment moved is in a payment of its amount; one still waiting is in none.
    for (const QSqlRecord &dp : rows(QStringLiteral("SELECT Amount, PaymentID, MovedToPayment FROM SODownPayment ORDER BY ID"))) {
        if (dp.value(2).toInt() == 0) {
            QVERIFY(dp.value(1).isNull());
            continue;
        }
        QCOMPARE(cents(value(QStringLiteral("SELECT Amount FROM Payments WHERE ID = ?"), {dp.value(1)})), cents(dp.value(0)));
    }
    // The order lines' shipped and the stock agree with the shipments' lines.
    for (const QSqlRecord &l : rows(QStringLiteral("SELECT OrderID, ItemNumber, Shipped FROM OrderItems ORDER BY OrderID, ItemNumber")))
        QCOMPARE(l.value(2).toLongLong(),
            value(QStringLiteral("SELECT COALESCE(SUM(Qty), 0) FROM ShipmentItems WHERE OrderID = ? AND OrderLineItem = ?"),
                {l.value(0), l.value(1)})
                .toLongLong());
    for (const QSqlRecord &s : rows(QStringLiteral("SELECT ID, Name FROM Item ORDER BY ID")))
        QCOMPARE(quantity(s.value(1).toString(), QStringLiteral("A")),
            100 - value(QStringLiteral("SELECT COALESCE(SUM(si.Qty), 0) FROM ShipmentItems si JOIN Shipment s ON s.ID = si.ShipmentID "
                                       "WHERE si.Item = ? AND s.Location = 'A'"),
                      {s.value(0)})
                      .toLongLong());
}

// The price raised after the shipment; the shipment opened in Shipment Entry and reversed: the
// window shows what it billed and the negatives of it, the save stores them, and the printed
// invoices (the reversal's as the save prints it, the shipment's reprinted) say the same.
void tst_billing::reverseInTheWindowShowsAndPrintsWhatWasBilled()
{
    const qint64 order = startOrder();
    History h(order);
    h.run(QStringLiteral("ship 1=2 2=3 freight=10"));
    h.run(QStringLiteral("price 1=15"));
    const qint32 shipment = h.shipment(QStringLiteral("S1"));
    fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("clerk"));
    AppState::CompanySettings.InvoicePrintQty = 1;
    AppState::CompanySettings.PackingSlipPrintQty = 1;

    frmShipmentEntry *w = fx::openStoredShipment(*m_db, shipment);
    const auto shown = [w](int row) {
        return QStringList{w->vsfgItems->textMatrix(row, frmShipmentEntry::ColThisShipment),
            w->vsfgItems->textMatrix(row, frmShipmentEntry::ColPriceEach), w->vsfgItems->textMatrix(row, frmShipmentEntry::ColPriceExt)};
    };
    QCOMPARE(shown(1), (QStringList{"2", "10", "20"}));
    QCOMPARE(shown(2), (QStringList{"3", "20", "60"}));
    QCOMPARE(w->txtSubtotal->amount(), std::optional<Money>(Money::fromCents(8000)));
    QCOMPARE(w->txtTotal->amount(), std::optional<Money>(Money::fromCents(9720)));

    fx::ScriptedMessages msgs;
    msgs.expect(Msg::Answer::Yes, QStringLiteral("Are you sure you want to Reverse this shipment?"));
    w->btnReverse->click();
    QCOMPARE(shown(1), (QStringList{"-2", "10", "-20"}));
    QCOMPARE(shown(2), (QStringList{"-3", "20", "-60"}));
    QCOMPARE(w->txtSubtotal->amount(), std::optional<Money>(Money::fromCents(-8000)));
    QCOMPARE(w->txtTotal->amount(), std::optional<Money>(Money::fromCents(-9720)));
    fx::ReportRecorder rec;
    w->btnSave->click();
    QVERIFY(!msgs.pendingExpectations());

    const QSqlRecord stored = db::firstRow(QStringLiteral("SELECT ID, Subtotal, Total FROM Invoice WHERE Shipment = (SELECT ID FROM "
                                                          "Shipment WHERE ReversesShipment = ?)"),
        {shipment});
    QCOMPARE(cents(stored.value(1)) + QLatin1Char(' ') + cents(stored.value(2)), QStringLiteral("-80.00 -97.20"));
    // The invoice the save printed, then the shipment's own reprinted.
    QCOMPARE(rec.runs.size(), 2);
    QCOMPARE(rec.runs.at(0).layout, QStringLiteral("crptInvoiceReport"));
    const report::ReportDocument &credit = *rec.runs.at(0).doc;
    QCOMPARE(fx::itemTexts(credit, QStringLiteral("QtyShipped")), (QStringList{"-2", "-3"}));
    QCOMPARE(fx::itemTexts(credit, QStringLiteral("PriceEach")), (QStringList{"$10.00", "$20.00"}));
    QCOMPARE(fx::itemTexts(credit, QStringLiteral("PriceExt")), (QStringList{"-$20.00", "-$60.00"}));
    QCOMPARE(fx::itemTexts(credit, QStringLiteral("Subtotal")), QStringList{"-$80.00"});
    QCOMPARE(fx::itemTexts(credit, QStringLiteral("Total")), QStringList{"-$97.20"});
    Reports::PrintInvoice(qint32(value(QStringLiteral("SELECT ID FROM Invoice WHERE Shipment = ?"), {shipment}).toLongLong()),
        ReportMode::Preview, 1);
    const report::ReportDocument &billed = *rec.last().doc;
    QCOMPARE(fx::itemTexts(billed, QStringLiteral("PriceEach")), (QStringList{"$10.00", "$20.00"}));
    QCOMPARE(fx::itemTexts(billed, QStringLiteral("PriceExt")), (QStringList{"$20.00", "$60.00"}));
    QCOMPARE(fx::itemTexts(billed, QStringLiteral("Subtotal")), QStringList{"$80.00"});
    QCOMPARE(fx::itemTexts(billed, QStringLiteral("Total")), QStringList{"$97.20"});
}

void tst_billing::editInTheWindowShowsStoresAndPrintsTheSame_data()
{
    QTest::addColumn<QStringList>("steps");
    // Each round: "<grid row>=<quantity>" typed after Edit, then what the window shows, the save
    // stores and the invoice it prints say: "|"-separated, the lines with units ("<quantity> <price
    // each> <price ext.>", ";"-separated), then "<subtotal> <freight> <total>".
    QTest::addColumn<QStringList>("rounds");
    QTest::newRow("a line at two prices")
        << QStringList{"rates 10 8", "ship 1=2 2=1 freight=50", "price 1=15"}
        << QStringList{"1=3|3 $11.6667 35;1 $20.00 20|55 50 107.46", "1=4|4 $12.50 50;1 $20.00 20|70 50 122.04",
               "1=2|2 $10.00 20;1 $20.00 20|40 50 92.88"};
    QTest::newRow("a line at 10 and at 3.3333, edited down and back up")
        << QStringList{"rates 10 8", "ship 1=3 2=1 freight=55", "price 1=3.3333"}
        << QStringList{"1=5|5 $7.334 36.67;1 $20.00 20|56.67 55 114.48", "1=4|4 $8.3325 33.33;1 $20.00 20|53.33 55 111.24",
               "1=5|5 $7.334 36.67;1 $20.00 20|56.67 55 114.48"};
    QTest::newRow("a direct sale")
        << QStringList{"directsale"}
        << QStringList{"1=3|3 $10.00 30;6 $20.00 120|150 10 172.80", "2=4|3 $10.00 30;4 $20.00 80|110 10 129.60"};
}

// A shipment opened in Shipment Entry and edited, round after round: the grid and the boxes show
// what the save stores, and the invoice the save prints says the same.
void tst_billing::editInTheWindowShowsStoresAndPrintsTheSame()
{
    QFETCH(QStringList, steps);
    QFETCH(QStringList, rounds);
    const qint64 order = startOrder();
    History h(order);
    for (const QString &step : steps)
        h.run(step);
    QCOMPARE(h.refusals, QStringList());
    const qint32 shipment = h.shipment(QStringLiteral("S1"));
    fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("clerk"));
    AppState::CompanySettings.InvoicePrintQty = 1;
    AppState::CompanySettings.PackingSlipPrintQty = 1;

    for (const QString &round : rounds) {
        const QStringList parts = round.split(QLatin1Char('|'));
        const QStringList lines = parts[1].split(QLatin1Char(';'));
        const QStringList figures = parts[2].split(QLatin1Char(' '));
        frmShipmentEntry *w = fx::openStoredShipment(*m_db, shipment);
        fx::ScriptedMessages msgs;
        msgs.expect(Msg::Answer::Yes, QStringLiteral("Are you sure you want to Edit this shipment?"));
        w->btnEdit->click();
        QVERIFY(fx::typeThisShipment(w, parts[0].section(QLatin1Char('='), 0, 0).toInt(), parts[0].section(QLatin1Char('='), 1)));

        QStringList shown;
        for (int r = 1; r < w->vsfgItems->rows(); ++r)
            if (w->vsfgItems->textMatrix(r, frmShipmentEntry::ColThisShipment) != QLatin1String("0"))
                shown << QStringList{w->vsfgItems->textMatrix(r, frmShipmentEntry::ColThisShipment),
                             w->vsfgItems->displayText(r, frmShipmentEntry::ColPriceEach),
                             w->vsfgItems->textMatrix(r, frmShipmentEntry::ColPriceExt)}
                             .join(QLatin1Char(' '));
        QCOMPARE(shown, lines);
        QCOMPARE(w->txtSubtotal->amount(), std::optional<Money>(Money::fromText(figures[0])));
        QCOMPARE(w->txtFreight->amount(), std::optional<Money>(Money::fromText(figures[1])));
        QCOMPARE(w->txtTotal->amount(), std::optional<Money>(Money::fromText(figures[2])));

        fx::ReportRecorder rec;
        w->btnSave->click();
        QVERIFY(!msgs.pendingExpectations());
        QStringList stored;
        for (const QSqlRecord &l : rows(QStringLiteral("SELECT Qty, PriceEach, PriceExt FROM ShipmentItems WHERE ShipmentID = ? "
                                                       "ORDER BY OrderLineItem"),
                 {shipment}))
            stored << QStringList{l.value(0).toString(), formatMoney(Money::fromVariant(l.value(1)), MoneyEdit::displayPattern(MoneyEdit::Keeps::UnitDecimals)),
                          Money::fromVariant(l.value(2)).toPlainText()}
                          .join(QLatin1Char(' '));
        QCOMPARE(stored, lines);
        const QSqlRecord inv = db::firstRow(QStringLiteral("SELECT Subtotal, Freight, Total FROM Invoice WHERE Shipment = ?"), {shipment});
        QCOMPARE((QStringList{Money::fromVariant(inv.value(0)).toPlainText(), Money::fromVariant(inv.value(1)).toPlainText(),
                     cents(inv.value(2))}),
            (QStringList{figures[0], figures[1], figures[2]}));
        QCOMPARE(cents(value(QStringLiteral("SELECT Freight FROM Shipment WHERE ID = ?"), {shipment})), cents(Money::fromText(figures[1])));

        // The invoice the save printed.
        QVERIFY(!rec.runs.isEmpty());
        QCOMPARE(rec.runs.at(0).layout, QStringLiteral("crptInvoiceReport"));
        const report::ReportDocument &page = *rec.runs.at(0).doc;
        const QStringList qty = fx::itemTexts(page, QStringLiteral("QtyShipped"));
        const QStringList each = fx::itemTexts(page, QStringLiteral("PriceEach"));
        const QStringList ext = fx::itemTexts(page, QStringLiteral("PriceExt"));
        QStringList printed;
        for (qsizetype i = 0; i < qty.size(); ++i)
            printed << QStringList{qty.value(i), each.value(i), printedSum({ext.value(i)}).toPlainText()}.join(QLatin1Char(' '));
        QCOMPARE(printed, lines);
        QCOMPARE(printedSum(fx::itemTexts(page, QStringLiteral("Subtotal"))), Money::fromText(figures[0]));
        QCOMPARE(printedSum(fx::itemTexts(page, QStringLiteral("Freight"))), Money::fromText(figures[1]));
        QCOMPARE(printedSum(fx::itemTexts(page, QStringLiteral("Total"))), Money::fromText(figures[2]));
    }
}

// A line removed after its shipment's reversal, as an older build let it: the shipment and its
// reversal still name the line's old number, which the order no longer holds. Nothing refuses
// an unrelated save because of it; the reversal, opened and saved unchanged, keeps its line as
// stored; neither is reversed again.
// The order went to another customer after a whole reversal: Shipment Entry shows the reversal
// under the customer it billed, and an edit saved unchanged leaves it and its invoice there.
void tst_billing::reversalInTheWindowKeepsItsCustomer()
{
    History h(startOrder());
    for (const QString &step : {QStringLiteral("ship 1=2"), QStringLiteral("reverse S1"), QStringLiteral("customer Zed's")})
        h.run(step);
    QCOMPARE(h.refusals, QStringList());
    const qint32 reversal = h.shipment(QStringLiteral("S2"));
    fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("clerk"));
    AppState::CompanySettings.InvoicePrintQty = 0;
    AppState::CompanySettings.PackingSlipPrintQty = 0;

    frmShipmentEntry *w = fx::openStoredShipment(*m_db, reversal);
    QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Acme"));
    fx::ScriptedMessages msgs;
    msgs.expect(Msg::Answer::Yes, QStringLiteral("Are you sure you want to Edit this shipment?"));
    w->btnEdit->click();
    w->btnSave->click();
    QVERIFY(!msgs.pendingExpectations());
    QCOMPARE(value(QStringLiteral("SELECT Customer FROM Shipment WHERE ID = ?"), {reversal}).toString(), QStringLiteral("Acme"));
    QCOMPARE(value(QStringLiteral("SELECT Customer FROM Invoice WHERE Shipment = ?"), {reversal}).toString(), QStringLiteral("Acme"));
}

void tst_billing::olderDataStaysAsStored()
{
    const qint64 order = startOrder();
    History h(order);
    h.run(QStringLiteral("ship 2=3"));
    h.run(QStringLiteral("reverse S1"));
    db::exec(QStringLiteral("DELETE FROM OrderItems WHERE OrderID = ? AND ItemNumber = 1"), {order});
    db::exec(QStringLiteral("UPDATE OrderItems SET ItemNumber = 1 WHERE OrderID = ? AND ItemNumber = 2"), {order});
    const qint32 reversal = h.shipment(QStringLiteral("S2"));
    const auto storedLines = [reversal] {
        QStringList out;
        for (const QSqlRecord &r : rows(QStringLiteral("SELECT OrderLineItem, ItemName, Qty, PriceExt FROM ShipmentItems "
                                                       "WHERE ShipmentID = ? ORDER BY OrderLineItem"),
                 {reversal}))
            out << QStringLiteral("%1 %2 %3 %4").arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                       cents(r.value(3)));
        out << cents(value(QStringLiteral("SELECT Total FROM Invoice WHERE Shipment = ?"), {reversal}));
        return out;
    };
    const QStringList before = storedLines();
    QCOMPARE(before, (QStringList{"2 Desk -3 -60.00", "-64.80"}));

    h.run(QStringLiteral("rates 0 8"));
    h.run(QStringLiteral("ship 1=3"));
    QCOMPARE(h.refusals, QStringList());
    QCOMPARE(shipped(order, 1), 3);

    fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("clerk"));
    frmShipmentEntry *w = fx::openStoredShipment(*m_db, reversal);
    // The order's line, and the reversal's own line kept as stored.
    QCOMPARE(w->vsfgItems->rows(), 3);
    QCOMPARE(w->vsfgItems->textMatrix(2, frmShipmentEntry::ColItem), QStringLiteral("Desk"));
    QCOMPARE(w->vsfgItems->textMatrix(2, frmShipmentEntry::ColThisShipment), QStringLiteral("-3"));
    QCOMPARE(w->txtTotal->amount(), std::optional<Money>(Money::fromCents(-6480)));
    QVERIFY(!w->btnReverse->isEnabled());
    fx::ScriptedMessages msgs;
    msgs.expect(Msg::Answer::Yes, QStringLiteral("Are you sure you want to Edit this shipment?"));
    w->btnEdit->click();
    QVERIFY(!w->vsfgItems->editCell(2, frmShipmentEntry::ColThisShipment));
    QVERIFY(w->vsfgItems->editCell(1, frmShipmentEntry::ColThisShipment));
    fx::ReportRecorder rec;
    w->btnSave->click();
    QVERIFY(!msgs.pendingExpectations());
    QCOMPARE(storedLines(), before);
    QCOMPARE(quantity(QStringLiteral("Desk"), QStringLiteral("A")), 97);
    Reports::PrintInvoice(qint32(value(QStringLiteral("SELECT ID FROM Invoice WHERE Shipment = ?"), {reversal}).toLongLong()),
        ReportMode::Preview, 1);
    QCOMPARE(fx::itemTexts(*rec.last().doc, QStringLiteral("ItemName")), QStringList{"Desk"});
    QCOMPARE(fx::itemTexts(*rec.last().doc, QStringLiteral("PriceExt")), QStringList{"-$60.00"});
}

// An amount as stored ("-" for empty), in plain decimals.
QString stored(const QVariant &v)
{
    return v.isNull() ? QStringLiteral("-") : Money::fromVariant(v).toPlainText();
}

// Older orders brought up to date: their figures move to the cents rule only where its rounding
// accounts for the difference. An order whose lines do not give its total stays as stored, its
// lines and status with it, and Update Order Status then reads the total it billed.
void tst_billing::olderOrderFiguresMoveOnlyByRounding_data()
{
    QTest::addColumn<QStringList>("lines");    // "<quantity> <price each> <extension>", "-" for empty
    QTest::addColumn<QString>("figures");      // "<subtotal> <total>" stored
    QTest::addColumn<QStringList>("paid");     // shipped whole, invoiced at the total and paid in these parts
    QTest::addColumn<QStringList>("expected"); // each line's extension, "<subtotal> <total>" and the status after

    QTest::newRow("a line with no price beside its extension, billed 0.30 and paid 0.10 + 0.20")
        << QStringList{"1 - 0.30"} << "0.30 0.30" << QStringList{"0.10", "0.20"} << QStringList{"0.3", "0.3 0.3", "Paid"};
    QTest::newRow("a line holding no price, billed 0.30 and paid 0.10 + 0.20")
        << QStringList{"1 - -"} << "- 0.30" << QStringList{"0.10", "0.20"} << QStringList{"-", "- 0.3", "Paid"};
    QTest::newRow("lines of 90.00 under a total of 291.60")
        << QStringList{"3 10 30", "2 30 60"} << "291.60 291.60" << QStringList{} << QStringList{"30", "60", "291.6 291.6", "Open"};
    QTest::newRow("lines of 480.00 under a total of 410.00")
        << QStringList{"4 120 480"} << "480.00 410.00" << QStringList{} << QStringList{"480", "480 410", "Open"};
    // Each line stored to the cent, the subtotal and total from the lines unrounded (2.01): the
    // invoice bills the lines' cents (2.02).
    QTest::newRow("lines stored to the cent under the cents of their sum unrounded")
        << QStringList{"1 1.005 1.01", "1 1.005 1.01"} << "2.01 2.01" << QStringList{} << QStringList{"1.01", "1.01", "2.02 2.02", "Open"};
    // What the step is for: extensions of four decimals, and the total they give, to the cent.
    QTest::newRow("lines at prices of four decimals whose total they give")
        << QStringList{"1 1.005 1.005", "3 0.3333 0.9999"} << "2.0049 2.00" << QStringList{}
        << QStringList{"1.01", "1", "2.01 2.01", "Open"};
}

void tst_billing::olderOrderFiguresMoveOnlyByRounding()
{
    QFETCH(QStringList, lines);
    QFETCH(QString, figures);
    QFETCH(QStringList, paid);
    QFETCH(QStringList, expected);
    const auto amount = [](const QString &text) {
        return text == QLatin1String("-") ? QVariant(QMetaType(QMetaType::Double)) : QVariant(Money::fromText(text).toDouble());
    };
    OrderRow o;
    o.status = paid.isEmpty() ? QStringLiteral("Open") : QStringLiteral("Paid");
    const qint64 order = addOrder(o);
    int number = 0;
    for (const QString &l : lines) {
        const QStringList f = l.split(QLatin1Char(' '));
        db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, Quantity, Shipped, PriceEach, "
                                "PriceExt) VALUES (?, ?, ?, 'Chair', ?, ?, ?, ?)"),
            {order, ++number, itemId(QStringLiteral("Chair")), f[0].toInt(), paid.isEmpty() ? 0 : f[0].toInt(), amount(f[1]),
                amount(f[2])});
    }
    db::exec(QStringLiteral("UPDATE Orders SET SubTotal = ?, Total = ? WHERE ID = ?"),
        {amount(figures.section(QLatin1Char(' '), 0, 0)), amount(figures.section(QLatin1Char(' '), 1)), order});
    if (!paid.isEmpty()) {
        // As an older build billed it: every line shipped, the invoice at the order's total.
        const QVariant total = amount(figures.section(QLatin1Char(' '), 1));
        db::exec(QStringLiteral("INSERT INTO Shipment (ID, OrderID, Customer, ShipDate, Location, SubTotal, Total) "
                                "VALUES (1, ?, 'Acme', '2026-12-01', 'A', ?, ?)"),
            {order, total, total});
        number = 0;
        for (const QString &l : lines)
            db::exec(QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, ItemName, Qty, PriceEach, "
                                    "PriceExt, CostExt) VALUES (1, ?, ?, ?, 'Chair', ?, 0, 0, 0)"),
                {order, ++number, itemId(QStringLiteral("Chair")), l.section(QLatin1Char(' '), 0, 0).toInt()});
        db::exec(QStringLiteral("INSERT INTO Invoice (ID, Shipment, OrderID, Customer, Subtotal, Total) VALUES (1, 1, ?, 'Acme', ?, ?)"),
            {order, total, total});
        for (const QString &p : paid)
            db::exec(QStringLiteral("INSERT INTO Payments (Invoice, Customer, Amount, Adjustment) VALUES (1, 'Acme', ?, 0)"),
                {amount(p)});
    }
    upgrade()();

    const auto now = [&] {
        QStringList out;
        for (const QSqlRecord &r : rows(QStringLiteral("SELECT PriceExt FROM OrderItems WHERE OrderID = ? ORDER BY ItemNumber"), {order}))
            out << stored(r.value(0));
        const QSqlRecord f = db::firstRow(QStringLiteral("SELECT SubTotal, Total, Status FROM Orders WHERE ID = ?"), {order});
        return out << stored(f.value(0)) + QLatin1Char(' ') + stored(f.value(1)) << f.value(2).toString();
    };
    QCOMPARE(now(), expected);
    DbMaintenance::updateOrderStatus(DbMaintenance::voidOrderList());
    QCOMPARE(now(), expected);
}

// Older documents under no customer whose own documents name two: a shipment and its invoice
// stored under no one, Acme's payment on it, and its reversal and the reversal's invoice under
// Zed's. The update tells nobody's customer from them: it leaves them as stored, and Database
// Maintenance lists them with the customer each names.
void tst_billing::olderDocumentsNamingTwoCustomersLeftAndListed()
{
    const qint64 order = startOrder();
    History h(order, upgrade());
    for (const char *step : {"ship 1=2", "pay S1 20", "reverse S1", "unbilled S1 paid"})
        h.run(QLatin1String(step));
    QCOMPARE(h.refusals, QStringList());
    const qint32 shipment = h.shipment(QStringLiteral("S1")), reversal = h.shipment(QStringLiteral("S2"));
    db::exec(QStringLiteral("UPDATE Shipment SET Customer = 'Zed''s' WHERE ID = ?"), {reversal});
    db::exec(QStringLiteral("UPDATE Invoice SET Customer = 'Zed''s' WHERE Shipment = ?"), {reversal});
    const QString documents = QStringLiteral("SELECT s.Customer, i.Customer FROM Shipment s JOIN Invoice i ON i.Shipment = s.ID "
                                             "ORDER BY s.ID");
    const auto customers = [&] {
        QStringList out;
        for (const QSqlRecord &r : rows(documents))
            out << r.value(0).toString() + QLatin1Char('/') + r.value(1).toString();
        for (const QSqlRecord &r : rows(QStringLiteral("SELECT Customer FROM Payments ORDER BY ID")))
            out << r.value(0).toString();
        return out;
    };
    const QStringList before = customers();
    QCOMPARE(before, (QStringList{"/", "Zed's/Zed's", "Acme"}));
    h.run(QStringLiteral("upgrade"));
    QCOMPARE(customers(), before);

    fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("clerk"));
    m_db->mdi()->runCommand(QStringLiteral("DBMaint"));
    fx::ScriptedMessages msgs;
    msgs.expect(Msg::Answer::OK, {}, QStringLiteral("Documents Without a Customer"));
    fx::find<QPushButton>(m_db->mdi()->findWindow(QStringLiteral("frmDBMaint")), QStringLiteral("btnNoCustomer"))->click();
    QCOMPARE(msgs.seen().size(), 1);
    const qint64 payment = value(QStringLiteral("SELECT ID FROM Payments")).toLongLong();
    const QString listed = QStringLiteral("Shipment %1, %2 (order %3); under no customer: shipment %1, invoice %4; "
                                          "\"Acme\": payment %6; \"Zed's\": shipment %2, invoice %5")
                               .arg(shipment)
                               .arg(reversal)
                               .arg(order)
                               .arg(invoiceOf(shipment))
                               .arg(invoiceOf(reversal))
                               .arg(payment);
    QVERIFY2(msgs.seen().at(0).text.contains(listed), qPrintable(msgs.seen().at(0).text + QStringLiteral("\n\nwanted: ") + listed));
    QCOMPARE(customers(), before); // listed, not changed
}

// Older documents under no customer, brought up to date: those their own documents name one
// customer for (as the database compares names) are stored under it, and Database Maintenance
// lists every document still under no customer, whatever happened to it since the update.
void tst_billing::olderDocumentsUnderNoCustomerFilledOrListed_data()
{
    // The history's steps, and these: "named S1 <Invoice|Payments> <name>" (as an older build
    // stored that document of the shipment), "noordercustomer" (the order under no customer, as
    // older data holds it), "blank <Invoice|Shipment>" (the blank row the program before left
    // where it stopped between adding and deleting it to skip a number), "detached S1" (the
    // shipment's invoice stored on no shipment).
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("filled"); // the one customer every document ends under; empty: no check
    QTest::newRow("a customer no record holds, named by the invoice and the payment in two letter cases")
        << QStringList{"ship 1=2", "pay S1 20", "unbilled S1 paid", "named S1 Invoice Bygone Ltd", "named S1 Payments BYGONE LTD",
               "upgrade"}
        << "bygone ltd";
    QTest::newRow("left because the order named no customer, the order given one since")
        << QStringList{"ship 1=2", "unbilled S1", "noordercustomer", "upgrade", "customer Acme"} << QString();
    QTest::newRow("an invoice on no shipment under no customer, its payment naming one")
        << QStringList{"ship 1=2", "pay S1 20", "unbilled S1 paid", "detached S1", "upgrade"} << "Acme";
    QTest::newRow("a blank invoice") << QStringList{"ship 1=2", "blank Invoice", "upgrade"} << QString();
    QTest::newRow("a blank shipment") << QStringList{"ship 1=2", "blank Shipment", "upgrade"} << QString();
}

void tst_billing::olderDocumentsUnderNoCustomerFilledOrListed()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, filled);
    const qint64 order = startOrder();
    History h(order, upgrade());
    for (const QString &step : steps) {
        const QStringList t = step.split(QLatin1Char(' '));
        if (t[0] == QLatin1String("named")) {
            const QString where = t[2] == QLatin1String("Invoice")
                                      ? QStringLiteral("Shipment = ?")
                                      : QStringLiteral("Invoice IN (SELECT ID FROM Invoice WHERE Shipment = ?)");
            db::exec(QStringLiteral("UPDATE %1 SET Customer = ? WHERE %2").arg(t[2], where),
                {t.mid(3).join(QLatin1Char(' ')), h.shipment(t[1])});
        } else if (t[0] == QLatin1String("noordercustomer")) {
            db::exec(QStringLiteral("UPDATE Orders SET Customer = '' WHERE ID = ?"), {order});
        } else if (t[0] == QLatin1String("detached")) {
            db::exec(QStringLiteral("UPDATE Invoice SET Shipment = NULL WHERE Shipment = ?"), {h.shipment(t[1])});
        } else if (t[0] == QLatin1String("blank")) {
            db::exec(QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(t[1]));
        } else {
            h.run(step);
        }
    }
    QCOMPARE(h.refusals, QStringList());

    if (!filled.isEmpty())
        for (const char *table : {"Shipment", "Invoice", "Payments"})
            QCOMPARE(QString::number(count(QLatin1String(table), QStringLiteral("Customer = ?"), {filled})) + QLatin1Char(' ')
                         + QLatin1String(table),
                QString::number(count(QLatin1String(table))) + QLatin1Char(' ') + QLatin1String(table));

    fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("clerk"));
    m_db->mdi()->runCommand(QStringLiteral("DBMaint"));
    fx::ScriptedMessages msgs;
    msgs.expect(Msg::Answer::OK, {}, QStringLiteral("Documents Without a Customer"));
    fx::find<QPushButton>(m_db->mdi()->findWindow(QStringLiteral("frmDBMaint")), QStringLiteral("btnNoCustomer"))->click();
    QCOMPARE(msgs.seen().size(), 1);
    const QString listed = msgs.seen().at(0).text;
    QStringList unlisted;
    for (const auto &[table, kind] : {std::pair("Shipment", "shipment"), std::pair("Invoice", "invoice"), std::pair("Payments", "payment")})
        for (const QSqlRecord &r : rows(QStringLiteral("SELECT ID FROM %1 WHERE COALESCE(Customer, '') = '' ORDER BY ID").arg(QLatin1String(table))))
            if (!listed.contains(QRegularExpression(QStringLiteral("\\b%1 %2\\b").arg(QLatin1String(kind)).arg(r.value(0).toLongLong()))))
                unlisted << QStringLiteral("%1 %2").arg(QLatin1String(kind)).arg(r.value(0).toLongLong());
    QVERIFY2(unlisted.isEmpty(), qPrintable(QStringLiteral("under no customer and not listed: ") + unlisted.join(QStringLiteral(", "))
                                            + QStringLiteral("\nthe listing: ") + listed));
    // Every order it names is one the database holds.
    for (const QRegularExpressionMatch &m : QRegularExpression(QStringLiteral("\\border (\\d+)")).globalMatch(listed))
        QVERIFY2(count(QStringLiteral("Orders"), QStringLiteral("ID = ?"), {m.captured(1).toLongLong()}) == 1,
            qPrintable(QStringLiteral("the listing names an order the database does not hold: ") + listed));
}

// What the tables a workstation writes hold, in one text: a refused save leaves it as it was.
QString storedText()
{
    QStringList out;
    for (const char *table : {"Orders", "OrderItems", "Payments", "PurchaseOrder", "PurchaseOrderItems",
             "PurchaseOrderReceiptHistory", "Item", "ItemLocation", "PurchaseOrderItemsBC", "OrderReqs"})
        out << QString::fromLatin1(table) + QLatin1Char(' ') + QString::number(count(QString::fromLatin1(table)));
    out << value(QStringLiteral("SELECT SUM(Quantity) + 1000 * SUM(SpokenFor) FROM ItemLocation")).toString()
        << value(QStringLiteral("SELECT MAX(COALESCE(Memo, '')) FROM Orders")).toString();
    return out.join(QLatin1Char(','));
}

// Acme's down payment went onto Acme's shipment, which was then reversed whole. At one
// workstation the Invoice Navigator deletes that payment, stopped where the down payment waits
// again, before it commits; at another the order is saved for Zed's at that moment. The order
// may not go to Zed's while Acme's down payment waits: the move waits for the deletion and is
// then refused, and Zed's next invoice never takes Acme's money. On the file the deletion's
// write transaction holds the whole file; on the server it holds the order.
void tst_billing::paymentDeletedWhileTheOrderMoves()
{
    const qint64 order = startOrder();
    History h(order);
    for (const char *step : {"downpayment 25 77", "ship 1=2", "reverse S1"})
        h.run(QLatin1String(step));
    QCOMPARE(h.refusals, QStringList());
    const QVariant payment = value(QStringLiteral("SELECT PaymentID FROM SODownPayment WHERE OrderID = ?"), {order});
    QVERIFY(!payment.isNull());

    QTemporaryDir scratch;
    QVERIFY(scratch.isValid());
    fx::Workstation deleting(QStringLiteral("the workstation deleting the payment"), kConnectVar, m_db->connectText(), scratch.path());
    fx::Workstation moving(QStringLiteral("the workstation moving the order"), kConnectVar, m_db->connectText(), scratch.path());
    const qint64 backend = moving.ask(QStringLiteral("backend")).value(QStringLiteral("backend")).toInteger();
    QVERIFY2(deleting.ask(QStringLiteral("delete"), payment.toString()).value(QStringLiteral("reopened")).toBool(),
        qPrintable(deleting.output()));
    moving.send(QStringLiteral("move"), QStringLiteral("%1 Zed's").arg(order));
    const bool waited = fx::waitsToWrite(backend, m_db->file(), [&] { return moving.answered(10); });
    QVERIFY2(deleting.ask(QStringLiteral("go")).value(QStringLiteral("deleted")).toBool(), qPrintable(deleting.output()));
    const QJsonObject moved = moving.answer();
    QVERIFY2(waited,
        qPrintable(QStringLiteral("the order was saved for Zed's while Acme's down payment was waiting again, uncommitted: ")
            + QString::fromUtf8(QJsonDocument(moved).toJson(QJsonDocument::Compact))));
    QCOMPARE(moved.value(QStringLiteral("failed")).toString(), QString());
    QCOMPARE(moved.value(QStringLiteral("title")).toString(), QLatin1String(OrderSave::kDownPaymentWaitsTitle));
    QVERIFY2(deleting.quit(), qPrintable(deleting.output()));
    QVERIFY2(moving.quit(), qPrintable(moving.output()));

    QCOMPARE(value(QStringLiteral("SELECT Customer FROM Orders WHERE ID = ?"), {order}).toString(), QStringLiteral("Acme"));
    h.run(QStringLiteral("ship 1=1"));
    QCOMPARE(h.refusals, QStringList());
    QCOMPARE(cents(value(QStringLiteral("SELECT SUM(Amount) FROM Payments WHERE Invoice = ?"), {invoiceOf(h.shipment(QStringLiteral("S3")))})),
        QStringLiteral("25.00"));
    QCOMPARE(count(QStringLiteral("Payments"), QStringLiteral("Customer <> 'Acme'")), 0);
}

// A workstation of the test above: the program's database opened from its connection text.
void tst_billing::workstation()
{
    if (!qEnvironmentVariableIsSet(kConnectVar))
        QSKIP("run by the test above as another workstation");
    MainMod::ConnectText = qEnvironmentVariable(kConnectVar);
    MainMod::OpenDatabase(QDir::currentPath());
    AppState::CurrentUser.Username = QStringLiteral("clerk");
    fx::answerWorkstationSteps([](const QString &step, const QString &arg, QJsonObject &out) {
        if (step == QLatin1String("backend")) {
            out[QStringLiteral("backend")] = fx::onServer() ? db::scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong() : 0;
        } else if (step == QLatin1String("delete")) {
            // Deleted in the Invoice Navigator, stopped where the down payment waits again until
            // the test says "go".
            Receivables::setReopenedHookForTests([] {
                std::fprintf(stdout, "%s{\"reopened\":true}\n", fx::kWorkstationReply.constData());
                std::fflush(stdout);
                std::string go;
                std::getline(std::cin, go);
            });
            const auto unhook = qScopeGuard([] { Receivables::setReopenedHookForTests({}); });
            out[QStringLiteral("deleted")] = Receivables::deletePayment(arg.toLongLong());
        } else if (step == QLatin1String("move")) {
            // Another customer chosen in Sales Order Entry (the payment boxes cleared) and saved.
            OrderSave::Draft d = *drafts::openOrder(arg.section(QLatin1Char(' '), 0, 0).toInt());
            d.customer = arg.section(QLatin1Char(' '), 1);
            d.payment.clear();
            d.downPaymentId.reset();
            drafts::computeTotals(d);
            OrderSave::save(d);
            out[QStringLiteral("saved")] = true;
        }
    });
    db::close();
}

// Acme's down payment waits on an order reversed whole. In Sales Order Entry the clerk chooses
// Zed's: told at once ("Down Payment Waiting") what to do, Acme shown again and everything typed
// kept. As told, the payment set to 0 and the order saved for Acme refunds the down payment (also
// where Acme, chosen again, had cleared the payment boxes and the link to it, and 0 is typed;
// an empty box there leaves it), and then the order goes to Zed's.
void tst_billing::downPaymentRefundedAsTheRefusalSays_data()
{
    QTest::addColumn<bool>("chosenAgain"); // Acme chosen again before the payment is typed
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("waiting"); // the down payment left waiting
    QTest::newRow("the payment set to 0") << false << "0" << "0.00";
    QTest::newRow("the payment emptied") << false << "" << "0.00";
    QTest::newRow("Acme chosen again, 0 typed") << true << "0" << "0.00";
    QTest::newRow("Acme chosen again, the payment left empty") << true << "" << "25.00";
}

void tst_billing::downPaymentRefundedAsTheRefusalSays()
{
    QFETCH(bool, chosenAgain);
    QFETCH(QString, payment);
    QFETCH(QString, waiting);
    const qint64 order = startOrder();
    History h(order);
    for (const char *step : {"ship 1=2", "reverse S1", "downpayment 25 77"})
        h.run(QLatin1String(step));
    QCOMPARE(h.refusals, QStringList());
    fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("clerk"));
    AppState::CompanySettings.PickTicketPrintQty = 0;
    AppState::CompanySettings.SalesOrderPrintQty = 0;
    AppState::CompanySettings.InvoicePrintQty = 0;
    const auto openOrder = [this, order] {
        auto *w = qobject_cast<frmOrderEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmOrderEntry")));
        w->OpenOrder(qint32(order));
        return w;
    };
    const auto waitingNow = [order] {
        return cents(value(QStringLiteral("SELECT SUM(Amount) FROM SODownPayment WHERE OrderID = ? AND MovedToPayment = 0"), {order}));
    };

    frmOrderEntry *w = openOrder();
    QCOMPARE(w->txtPayment->amount().value_or(Money()).toPlainText(), QStringLiteral("25"));
    w->txtMemo->setText(QStringLiteral("Call first"));
    {
        fx::ScriptedMessages msgs;
        msgs.expect(Msg::Answer::OK, OrderSave::downPaymentWaitingText({Money::fromText(QStringLiteral("25")), QStringLiteral("Acme")}),
            QLatin1String(OrderSave::kDownPaymentWaitsTitle));
        w->setCustomerText(QStringLiteral("Zed's"));
        QVERIFY2(!msgs.pendingExpectations(), qPrintable(QStringLiteral("choosing Zed's said nothing; the payment box shows \"%1\"")
                                                             .arg(w->txtPayment->text())));
    }
    QCOMPARE(w->cmbCustomer->currentText(), QStringLiteral("Acme"));
    QCOMPARE(w->txtPayment->amount().value_or(Money()).toPlainText(), QStringLiteral("25"));
    QVERIFY(!w->txtDownPaymentID->text().isEmpty());
    QCOMPARE(w->txtMemo->text(), QStringLiteral("Call first"));

    {
        fx::ScriptedMessages noBox;
        if (chosenAgain)
            w->setCustomerText(QStringLiteral("Acme"));
        w->txtPayment->setText(payment);
        w->btnSave->click();
    }
    QCOMPARE(value(QStringLiteral("SELECT Customer FROM Orders WHERE ID = ?"), {order}).toString(), QStringLiteral("Acme"));
    QCOMPARE(waitingNow(), waiting);

    // Zed's chosen once more: refused at once while the down payment waits, else saved.
    w = openOrder();
    {
        fx::ScriptedMessages msgs;
        msgs.answerAll(Msg::Answer::No);
        w->setCustomerText(QStringLiteral("Zed's"));
        if (w->cmbCustomer->currentText() == QLatin1String("Zed's"))
            w->btnSave->click();
        QStringList titles;
        for (const Msg::Request &r : msgs.seen())
            titles << r.title;
        QCOMPARE(titles.filter(QStringLiteral("Waiting")).size(), waiting == QLatin1String("0.00") ? 0 : 1);
    }
    QCOMPARE(value(QStringLiteral("SELECT Customer FROM Orders WHERE ID = ?"), {order}).toString(),
        waiting == QLatin1String("0.00") ? QStringLiteral("Zed's") : QStringLiteral("Acme"));
}

// A workstation left open across an upgrade (its build telling an older step, or none): each of
// its saves is refused whole by the database, whatever it writes; the programs that tell no step
// and write their own tables (the scanner stations, the web application) write as before.
void tst_billing::olderWorkstationRefused_data()
{
    QTest::addColumn<int>("told"); // the step the workstation tells; -1 none
    QTest::addColumn<QStringList>("writes");
    QTest::addColumn<bool>("stored");
    const int older = db::schema::latestVersion() - 1;
    // Every placeholder: the order, its first shipment's invoice, the item Chair.
    const QStringList payment{QStringLiteral("UPDATE Orders SET Memo = 'paid' WHERE ID = %1"),
        QStringLiteral("INSERT INTO Payments (Invoice, Amount, Adjustment) VALUES (%2, 5, 0)")};
    // Two received on a line of a purchase order, written as the build before the line keys wrote
    // them: the line rewritten, a receipt row, the stock.
    const QStringList receipt{QStringLiteral("INSERT INTO PurchaseOrder (PO, Vendor, Status, Memo) VALUES (901, 'Maker', 'Open', 'x')"),
        QStringLiteral("DELETE FROM PurchaseOrderItems WHERE PO = 901"),
        QStringLiteral("INSERT INTO PurchaseOrderItems (PO, ItemNumber, Item, ItemName, Quantity, Received, PriceEach, PriceExt) "
                       "VALUES (901, 1, %3, 'Chair', 20, 2, 5, 100)"),
        QStringLiteral("INSERT INTO PurchaseOrderReceiptHistory (PO, ReceiptDate, PODateCount, ItemNumber, Item, Received, "
                       "PriceEach, PriceExt) VALUES (901, '2026-12-14', 1, 1, %3, 2, 5, 10)"),
        QStringLiteral("UPDATE ItemLocation SET Quantity = Quantity + 2 WHERE Item = %3 AND Location = 'A'")};
    const QStringList item{QStringLiteral("INSERT INTO Item (Name, Vendor) VALUES ('Lamp', 'Maker')"),
        QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity) VALUES (9001, 'A', 5)")};
    const QStringList order{QStringLiteral("INSERT INTO Orders (Customer, OrderNumber, Status) VALUES ('Acme', 'W-1', 'Open')"),
        QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, Quantity, PriceEach) "
                       "VALUES (9001, 1, %3, 'Chair', 1, 10)"),
        QStringLiteral("UPDATE ItemLocation SET SpokenFor = SpokenFor + 1 WHERE Item = %3 AND Location = 'A'")};
    QTest::newRow("a payment, no step told") << -1 << payment << false;
    QTest::newRow("a purchase order received, an older step") << older << receipt << false;
    QTest::newRow("a purchase order received, no step told") << -1 << receipt << false;
    QTest::newRow("an item, an older step") << older << item << false;
    QTest::newRow("a sales order, an older step") << older << order << false;
    QTest::newRow("a scanner station's receipt scan, no step told")
        << -1 << QStringList{QStringLiteral("INSERT INTO PurchaseOrderItemsBC (POID, ItemNumber, Item, Received) VALUES (901, 1, %3, 2)")}
        << true;
    QTest::newRow("the web application's requisition, no step told")
        << -1 << QStringList{QStringLiteral("INSERT INTO OrderReqs (OrderNumber, Customer, Status) VALUES ('R-1', 'Acme', 'New')")}
        << true;
}

void tst_billing::olderWorkstationRefused()
{
    QFETCH(int, told);
    QFETCH(QStringList, writes);
    QFETCH(bool, stored);
    const qint64 order = startOrder();
    History h(order);
    h.run(QStringLiteral("ship 1=2"));
    const qint32 invoice = invoiceOf(h.shipment(QStringLiteral("S1")));
    const qint64 chair = value(QStringLiteral("SELECT ID FROM Item WHERE Name = 'Chair'")).toLongLong();
    for (QString &sql : writes)
        sql.replace(QLatin1String("%1"), QString::number(order))
            .replace(QLatin1String("%2"), QString::number(invoice))
            .replace(QLatin1String("%3"), QString::number(chair));
    const QString before = storedText();
    const QString said = writtenAs(told, writes);
    if (stored) {
        QVERIFY2(said.isEmpty(), qPrintable(said));
        QVERIFY(storedText() != before);
        return;
    }
    // A build before the guard knows no such function on a file; the rest is in the guard's words.
    QVERIFY2(said.contains(QLatin1String("older Varnock"))
                 || (told < 0 && !fx::onServer() && said.contains(QLatin1String("no such function: varnock_schema"))),
        qPrintable(said));
    QCOMPARE(storedText(), before);
}

// A later build brings the database past this build's step while it is open: this build's next
// save is refused whole as an older one's is, on a file by its own check.
void tst_billing::laterDatabaseRefusesThisBuild()
{
    const qint64 order = startOrder();
    History h(order);
    h.run(QStringLiteral("ship 1=2"));
    const int later = db::schema::latestVersion() + 1;
    if (fx::onServer())
        db::exec(QStringLiteral("UPDATE SchemaVersion SET Version = ?"), {later});
    else
        db::exec(QStringLiteral("PRAGMA user_version = %1").arg(later));
    QStringList refusals;
    try {
        Receivables::receivePayment({invoiceOf(h.shipment(QStringLiteral("S1"))), QStringLiteral("Acme"), kToday,
            Money::fromCents(500), Money(), QStringLiteral("Check"), {}, QStringLiteral("clerk")});
    } catch (const db::Error &e) {
        refusals << e.message();
    }
    if (fx::onServer())
        db::exec(QStringLiteral("UPDATE SchemaVersion SET Version = ?"), {later - 1});
    else
        db::exec(QStringLiteral("PRAGMA user_version = %1").arg(later - 1));
    QCOMPARE(refusals.size(), 1);
    QVERIFY2(refusals.first().contains(QStringLiteral("older Varnock")), qPrintable(refusals.first()));
    QVERIFY2(refusals.first().contains(QStringLiteral("the database: schema %1").arg(later)), qPrintable(refusals.first()));
    QCOMPARE(count(QStringLiteral("Payments")), 0);
}

VARNOCK_TEST_MAIN(tst_billing)
#include "tst_billing.moc"
