// Shipments an older build stored, brought up to date by the schema steps that price their lines
// (from before step 10, and from step 10): what each line billed, in cents, and every partial
// reversal then completed to exactly minus its shipment.
#include "Drafts.h"
#include "Fixture.h"
#include "ReportRecorder.h"
#include "ShippingData.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "platform/core/AppState.h"
#include "platform/core/Format.h"
#include "platform/report/ReportDocument.h"
#include "reports/Reports.h"
#include "reports/SalesReports.h"
#include "shipping/core/ShipmentSave.h"
#include "shipping/core/Shipments.h"

#include <QSqlRecord>

using namespace shipping;

namespace {

const QDate kToday(2026, 12, 13);
const QDate kFrom(2026, 1, 1), kTo(2027, 12, 31);

QString cents(const QVariant &v)
{
    return formatMoney(Money::fromVariant(v).roundedToCents(), QStringLiteral("0.00"));
}

QString cents(Money m)
{
    return cents(m.toVariant());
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

// The order: Chair (line 1) now at $12, billed at $10 before its price changed, and Desk (line 2)
// at $20; 20 of each, freight $10, tax 8 %.
qint64 olderOrder()
{
    OrderRow o;
    o.freight = 10;
    o.tax = 8;
    const qint64 order = addOrder(o);
    addLine(order, 1, QStringLiteral("Chair"), 20, 12);
    addLine(order, 2, QStringLiteral("Desk"), 20, 20);
    db::exec(QStringLiteral("UPDATE OrderItems SET CostEach = 6 WHERE ItemNumber = 1"));
    db::exec(QStringLiteral("UPDATE OrderItems SET CostEach = 8 WHERE ItemNumber = 2"));
    return order;
}

// A shipment (and its invoice) as an older build stored it, of the order's lines Chair (1) and
// Desk (2): freight, subtotal and lines given, tax 8 %, cost 6 and 8 each. A line is
// "<line>x<qty>", with "@<extension>" where the build stored what it billed.
void olderShipment(qint64 order, qint32 id, std::optional<qint32> reverses, double freight, double subtotal,
    const QStringList &lines)
{
    const Money total = (Money::fromDouble(freight + subtotal)).times(1.08).roundedToCents();
    Money cost;
    for (const QString &l : lines) {
        const int line = l.section(QLatin1Char('x'), 0, 0).toInt();
        const qint64 qty = l.section(QLatin1Char('x'), 1).section(QLatin1Char('@'), 0, 0).toLongLong();
        cost += Money::fromCents(line == 1 ? 600 : 800) * qty;
    }
    db::exec(QStringLiteral("INSERT INTO Shipment (ID, OrderID, Customer, ShipDate, Location, Freight, Miscellaneous, TaxPercent, "
                            "DiscountPercent, SubTotal, Total, TotalCost, Revision, ReversesShipment, Invoiced, InvoiceDate) "
                            "VALUES (?, ?, 'Acme', ?, 'A', ?, 0, 8, 0, ?, ?, ?, 0, ?, 1, ?)"),
        {id, order, isoDate(kToday), freight, subtotal, total.toVariant(), cost.toVariant(),
            reverses ? QVariant(*reverses) : QVariant(QMetaType(QMetaType::LongLong)), isoDate(kToday)});
    db::exec(QStringLiteral("INSERT INTO Invoice (Shipment, OrderID, Customer, InvoiceDate, DueDate, Subtotal, Freight, "
                            "Miscellaneous, Discount, Tax, Total, TotalCost, TermName, TermDueDays, TermDiscountDays, "
                            "TermDiscount) VALUES (?, ?, 'Acme', ?, ?, ?, ?, 0, 0, 8, ?, ?, 'Net 30', 30, 10, 2)"),
        {id, order, isoDate(kToday), isoDate(kToday.addDays(30)), subtotal, freight, total.toVariant(), cost.toVariant()});
    for (const QString &l : lines) {
        const int line = l.section(QLatin1Char('x'), 0, 0).toInt();
        const qint64 qty = l.section(QLatin1Char('x'), 1).section(QLatin1Char('@'), 0, 0).toLongLong();
        const QString item = line == 1 ? QStringLiteral("Chair") : QStringLiteral("Desk");
        const QVariant costExt = (Money::fromCents(line == 1 ? 600 : 800) * qty).toVariant();
        if (l.contains(QLatin1Char('@'))) {
            const Money ext = Money::fromText(l.section(QLatin1Char('@'), 1));
            db::exec(QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, ItemName, Qty, CostExt, "
                                    "PriceEach, PriceExt, CostEach) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, order, line, itemId(item), item, qty, costExt, ext.scaled(1, qty).toVariant(), ext.toVariant(),
                    line == 1 ? 6 : 8});
        } else {
            db::exec(QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, ItemName, Qty, CostExt) "
                                    "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                {id, order, line, itemId(item), item, qty, costExt});
        }
        db::exec(QStringLiteral("UPDATE OrderItems SET Shipped = Shipped + ? WHERE OrderID = ? AND ItemNumber = ?"), {qty, order, line});
    }
}

// Each stored line's "<shipment>/<line> <qty> <price each> <extension>".
QStringList storedLines()
{
    QStringList out;
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT ShipmentID, OrderLineItem, Qty, PriceEach, PriceExt FROM ShipmentItems "
                                                       "ORDER BY ShipmentID, OrderLineItem")))
        out << QStringLiteral("%1/%2 %3 %4 %5")
                   .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                       Money::fromVariant(r.value(3)).toPlainText(), Money::fromVariant(r.value(4)).toPlainText());
    return out;
}

// Completes every stored reversal that takes back part of its shipment, as Shipment Entry's Edit
// would: every line and charge of the shipment taken back. Then none credits more than its
// shipment billed: each is its shipment's negative, to the cent.
void completeEveryReversal()
{
    for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT ID, ReversesShipment FROM Shipment WHERE ReversesShipment IS NOT "
                                                       "NULL ORDER BY ID"))) {
        const qint32 reversal = r.value(0).toInt(), shipment = r.value(1).toInt();
        ShipmentSave::Draft d = *drafts::editShipment(reversal);
        const Shipments::StoredBilling billed = *Shipments::storedBilling(shipment);
        for (ShipmentSave::DraftLine &l : d.lines) {
            const auto it = billed.lines.find(l.lineNumber);
            l.qty = it != billed.lines.end() ? -it->second.billed.qty : 0;
        }
        d.freight = -billed.charges.freight;
        d.misc = -billed.charges.misc;
        ShipmentSave::save(d);
        const QString sql = QStringLiteral("SELECT i.Subtotal, i.Freight, i.Total, s.SubTotal, s.Total FROM Shipment s "
                                           "JOIN Invoice i ON i.Shipment = s.ID WHERE s.ID = ?");
        const QSqlRecord mine = db::firstRow(sql, {reversal}), theirs = db::firstRow(sql, {shipment});
        for (int c = 0; c < 5; ++c)
            QCOMPARE(cents(mine.value(c)), cents(-Money::fromVariant(theirs.value(c))));
        const auto lines = [](qint32 s) {
            QStringList out;
            for (const QSqlRecord &l : db::rows(QStringLiteral("SELECT OrderLineItem, Qty, PriceExt FROM ShipmentItems WHERE "
                                                               "ShipmentID = ? ORDER BY OrderLineItem"),
                     {s}))
                out << QStringLiteral("%1 %2 %3").arg(l.value(0).toString()).arg(qAbs(l.value(1).toLongLong())).arg(
                    cents(Money::fromVariant(l.value(2)) * (l.value(1).toLongLong() < 0 ? -1 : 1)));
            return out;
        };
        QCOMPARE(lines(reversal), lines(shipment));
    }
}

} // namespace

class tst_billedupgrade : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

private slots:
    void initTestCase() { fx::initTestCase(kToday); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        AppState::CurrentUser.Username = QStringLiteral("clerk");
        addBasics();
    }
    void cleanup() { m_db.reset(); }

    void upgradePricesOlderShipmentsByTheirReversals();
    void upgradeFromStep10RepricesOverCreditedLinesInCents();
};

// An older history upgraded from before lines kept their price: a linked reversal priced exactly
// fixes the price of each line it took back, the shipment's other lines share the rest. Then
// every partial reversal completed is exactly minus its shipment, whatever the upgrade could
// tell of its lines.
void tst_billedupgrade::upgradePricesOlderShipmentsByTheirReversals()
{
    const qint64 order = olderOrder();
    billedAsBeforeStep(9);
    // Chair billed at 10 before its price became 12, Desk at 20.
    olderShipment(order, 1, {}, 10, 80, {"1x4", "2x2"});
    olderShipment(order, 2, 1, 0, -40, {"2x-2"});         // Desk back at what it billed
    olderShipment(order, 3, {}, 0, 40, {"1x2", "2x1"});
    olderShipment(order, 4, 3, 0, -12, {"1x-1"});         // a Chair back at the later price
    olderShipment(order, 5, {}, 0, 90, {"1x3", "2x3"});
    olderShipment(order, 6, 5, 0, -30, {"1x-1", "2x-1"}); // two lines: no price each to tell
    olderShipment(order, 7, {}, 0, 30, {"1x1", "2x1"});
    olderShipment(order, 8, 7, 0, -35, {"2x-1"});         // more than the shipment billed in all
    db::close();
    m_db->reopen();
    QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
    QCOMPARE(storedLines(), (QStringList{"1/1 4 10 40", "1/2 2 20 40", "2/2 -2 20 -40", "3/1 2 12 24", "3/2 1 16 16",
                                "4/1 -1 12 -12", "5/1 3 11.25 33.75", "5/2 3 18.75 56.25", "6/1 -1 11.25 -11.25",
                                "6/2 -1 18.75 -18.75", "7/1 1 11.25 11.25", "7/2 1 18.75 18.75", "8/2 -1 35 -35"}));
    // What Desk sold, right after: nothing of the first shipment, whose Desk came back whole.
    fx::ReportRecorder rec;
    Reports::PrintSalesByItem(qint32(itemId(QStringLiteral("Desk"))), std::nullopt, kFrom, kTo);
    QCOMPARE(cents(sumOf(*rec.last().doc, QStringLiteral("PriceExt"))), QStringLiteral("37.25"));

    completeEveryReversal();
    Reports::PrintSalesByItem(std::nullopt, std::nullopt, kFrom, kTo);
    QCOMPARE(cents(sumOf(*rec.last().doc, QStringLiteral("PriceExt"))), QStringLiteral("0.00"));
}

// A database an older build brought to step 10: its estimate gave a line less than the linked
// reversal credited for it, a direct sale's shipment kept no freight, amounts kept fractions of
// a cent, and a workstation still on the build before stored a line without its price. Step 11
// prices them again, in cents.
void tst_billedupgrade::upgradeFromStep10RepricesOverCreditedLinesInCents()
{
    const qint64 order = olderOrder();
    billedAsBeforeStep(10);
    olderShipment(order, 1, {}, 10, 80, {"1x4@43.6364", "2x2@36.3636"});
    olderShipment(order, 2, 1, 0, -40, {"2x-2@-40"});
    olderShipment(order, 3, {}, 0, 60.03, {"1x2@20.0133", "2x2@40.0133"});
    olderShipment(order, 4, {}, 0, 24, {"1x2"}); // no price: stored by the build before step 10
    // A direct sale as the build stored it: the freight on its invoice only.
    olderShipment(order, 5, {}, 5, 20, {"2x1@20"});
    db::exec(QStringLiteral("UPDATE Shipment SET Freight = 0 WHERE ID = 5"));
    db::close();
    m_db->reopen();
    QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
    QCOMPARE(storedLines(), (QStringList{"1/1 4 10 40", "1/2 2 20 40", "2/2 -2 20 -40", "3/1 2 10.01 20.02",
                                "3/2 2 20.005 40.01", "4/1 2 12 24", "5/2 1 20 20"}));
    QCOMPARE(cents(value(QStringLiteral("SELECT Freight FROM Shipment WHERE ID = 5"))), QStringLiteral("5.00"));
    completeEveryReversal();
}

QTEST_MAIN(tst_billedupgrade)
#include "tst_billedupgrade.moc"
