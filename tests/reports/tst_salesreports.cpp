// The receivables and sales analyses on small data: statements, open invoices, sales by
// customer, location, rep and item, the order summaries and the quantities per month.
#include "Fixture.h"
#include "ReportRecorder.h"

#include "db/Database.h"
#include "platform/report/ReportDocument.h"
#include "reports/SalesReports.h"
#include "reports/layouts/Layouts.h"
#include "shell/core/MainMod.h"

using namespace report;

namespace {
// The whole month both ends included: the tests expect an invoice at 17:00 on the last day inside
// and one on the next day outside.
const QDate kBegin(2026, 11, 1), kEnd(2026, 11, 30);

qint64 insert(const QString &sql, const QVariantList &binds = {})
{
    // Returns the id of the row just inserted, used to tie invoices, payments and shipments
    // together.
    return db::lastInsertId(db::exec(sql, binds));
}

void customer(const QString &name)
{
    // The bill-to name is the customer name plus " Billing", the text the statement test looks for
    // on the page.
    db::exec(QStringLiteral("INSERT INTO Customer (Name, BillTo, BillAddress1, BillCity, BillState, BillZip) "
                            "VALUES (?, ?, '1 Elm St', 'Dayton', 'OH', '45402')"),
        {name, name + QStringLiteral(" Billing")});
}

qint64 invoice(const QString &cust, const QString &date, double total, qint64 order = 0, qint64 shipment = 0, double cost = 0)
{
    // Due date equals invoice date and Subtotal equals Total. Every invoice has terms "Net 30",
    // which is the Term the statements show on invoice rows. The tests pass 0 for order or
    // shipment when none is linked.
    return insert(QStringLiteral("INSERT INTO Invoice (Customer, InvoiceDate, DueDate, Total, Subtotal, TotalCost, "
                                 "OrderID, Shipment, TermName) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'Net 30')"),
        {cust, date, date, total, total, cost, order, shipment});
}

void payment(qint64 inv, const QString &cust, const QString &date, const QVariant &amount, const QVariant &adjustment = 0,
    const QVariant &checkNum = QStringLiteral("1001"))
{
    // Amount, adjustment and check number are variants so a test can store NULL. With the default
    // check number, payment rows show Term "Check 1001".
    db::exec(QStringLiteral("INSERT INTO Payments (Invoice, Customer, EntryDate, Amount, Adjustment, Method, CheckNum) "
                            "VALUES (?, ?, ?, ?, ?, 'Check', ?)"),
        {inv, cust, date, amount, adjustment, checkNum});
}

qint64 shipment(const QString &location, const QString &date = QStringLiteral("2026-11-10"), qint64 order = 0)
{
    // Every shipment belongs to 'Acme' whatever the invoice's customer. Only its location, date
    // and order vary.
    return insert(QStringLiteral("INSERT INTO Shipment (OrderID, Customer, ShipDate, Location) VALUES (?, 'Acme', ?, ?)"),
        {order, date, location});
}

// A shipment line as the shipment save stores it: the units with what they billed and cost.
void shipLine(qint64 ship, qint64 order, int line, int qty, double price, double cost, const QVariant &item = {},
    const QString &name = {})
{
    // Extensions are price or cost times quantity, so a negative quantity stores a negative line:
    // -1 at 10 gives PriceExt -10.
    db::exec(QStringLiteral("INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, ItemName, Qty, PriceEach, "
                            "PriceExt, CostEach, CostExt) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {ship, order, line, item, name, qty, price, price * qty, cost, cost * qty});
}

QStringList texts(const PageModel &m)
{
    QStringList out;
    // All page texts in page order, flattened, for checks that only ask whether a text appears
    // anywhere.
    for (const Page &p : m.pages)
        out += p.texts();
    return out;
}

using fx::itemTexts;

// One column of the bound data, as text.
QStringList column(const ReportDocument &doc, const QString &field)
{
    // Reads the bound rows rather than the painted items, so values are checked as stored. A NULL
    // becomes "" through toString, which is why blank memo and ID cells compare as empty strings.
    const int f = doc.layout().fieldIndex(field);
    QStringList out;
    for (int r = 0; r < doc.data().rowCount(); ++r)
        out << doc.data().value(r, f).toString();
    return out;
}
} // namespace

class tst_salesreports : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

private slots:
    void initTestCase()
    {
        fx::initTestCase();
        // Layouts are registered once for the run, before any printout looks them up by name.
        registerReportLayouts();
    }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        fx::loginAs(QStringLiteral("Admin"));
    }
    void cleanup() { m_db.reset(); }

    // Balance forward 1,000 - 400; in the period an invoice of 500 and, that day, a payment
    // of 100 with an adjustment of 5.
    void statementOfOneCustomer()
    {
        // Before the period: 1,000 invoiced, 400 paid, so 600 is brought forward. In the period:
        // invoice 500 gives 1,100, the adjustment of 5 gives 1,095 and the payment of 100 gives
        // 995.
        customer(QStringLiteral("Acme"));
        const qint64 old = invoice(QStringLiteral("Acme"), QStringLiteral("2026-10-05"), 1000);
        payment(old, QStringLiteral("Acme"), QStringLiteral("2026-10-20"), 400);
        const qint64 inv = invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-12"), 500);
        // The payment has a time of day on the invoice's date and a NULL check number.
        payment(inv, QStringLiteral("Acme"), QStringLiteral("2026-11-12 15:30:00"), 100, 5, QVariant());
        fx::ReportRecorder rec;
        Reports::PrintCustomerStatements(std::nullopt, kBegin, kEnd, false);
        QCOMPARE(rec.runs.size(), 1);
        const ReportDocument &doc = *rec.last().doc;
        QCOMPARE(rec.last().layout, QStringLiteral("crptCustomerStatements"));
        const QString n = QString::number(inv);
        // Rows of one day come invoice, then adjustment, then payment. Both credits show as
        // negative amounts, and only the invoice row carries an ID.
        QCOMPARE(column(doc, QStringLiteral("Total")), (QStringList{"500", "-5", "-100"}));
        QCOMPARE(column(doc, QStringLiteral("Memo")), (QStringList{"", "Adj. Invoice: " + n, "Pmt. Invoice: " + n}));
        QCOMPARE(column(doc, QStringLiteral("ID")), (QStringList{n, "", ""}));
        // A payment without check number has no terms.
        QVERIFY(doc.data().value(2, doc.layout().fieldIndex(QStringLiteral("Term"))).isNull());
        QCOMPARE(itemTexts(doc, QStringLiteral("BalanceForward")), QStringList{"$600.00"});
        QCOMPARE(itemTexts(doc, QStringLiteral("Balance")), (QStringList{"$1,100.00", "$1,095.00", "$995.00"}));
        QCOMPARE(itemTexts(doc, QStringLiteral("EndingBalance")), QStringList{"$995.00"});
        // The period prints month/day/year without leading zeros.
        QCOMPARE(doc.text(QStringLiteral("Period")), QStringLiteral("11/1/2026 - 11/30/2026"));
        QVERIFY(texts(doc.pages()).contains(QStringLiteral("Acme Billing")));
    }

    void statementRowsAndCustomers()
    {
        customer(QStringLiteral("Acme"));
        customer(QStringLiteral("Bob's Beds"));
        const qint64 a = invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-03"), 50);
        invoice(QStringLiteral("Bob's Beds"), QStringLiteral("2026-11-04"), 70);
        payment(a, QStringLiteral("Acme"), QStringLiteral("2026-11-05"), 20, 0);
        // A payment whose invoice is gone gives no line.
        payment(99999, QStringLiteral("Acme"), QStringLiteral("2026-11-05"), 7);
        fx::ReportRecorder rec;
        Reports::PrintCustomerStatements(std::nullopt, kBegin, kEnd, false);
        const ReportDocument &doc = *rec.last().doc;
        QCOMPARE(column(doc, QStringLiteral("Customer")), (QStringList{"Acme", "Acme", "Bob's Beds"}));
        // Invoice rows take the invoice's terms. The payment row reads "Check " followed by its
        // check number.
        QCOMPARE(column(doc, QStringLiteral("Term")), (QStringList{"Net 30", "Check 1001", "Net 30"}));
        // Two statements, each on its own pages, numbered on their own.
        QCOMPARE(doc.pages().pageCount(), 2);
        QCOMPARE(itemTexts(doc, QStringLiteral("PageNumber")), (QStringList{"Page 1 of 1", "Page 1 of 1"}));

        // One customer: only that statement, while the work table holds the rows of all.
        Reports::PrintCustomerStatements(QStringLiteral("Bob's Beds"), kBegin, kEnd, true);
        QCOMPARE(column(*rec.last().doc, QStringLiteral("Customer")), QStringList{"Bob's Beds"});
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM tmpCustomerStatement")).toInt(), 3);
    }

    void zeroBalanceStatements_data()
    {
        QTest::addColumn<double>("balance");
        QTest::addColumn<bool>("printZero");
        QTest::addColumn<bool>("printed");
        // The rows straddle the point where a balance counts as zero: 0.0005 in either sign is
        // dropped and 0.002 is kept, unless zero balances are asked for. Bolt's 10 is always
        // shown, proving the printout ran.
        QTest::newRow("0.0005 dropped") << 0.0005 << false << false;
        QTest::newRow("0.002 printed") << 0.002 << false << true;
        QTest::newRow("-0.0005 dropped") << -0.0005 << false << false;
        QTest::newRow("0.0005 with zero balances") << 0.0005 << true << true;
        QTest::newRow("0.002 with zero balances") << 0.002 << true << true;
    }

    void zeroBalanceStatements()
    {
        QFETCH(double, balance);
        QFETCH(bool, printZero);
        QFETCH(bool, printed);
        customer(QStringLiteral("Acme"));
        customer(QStringLiteral("Bolt"));
        invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-03"), balance);
        invoice(QStringLiteral("Bolt"), QStringLiteral("2026-11-03"), 10);
        fx::ReportRecorder rec;
        Reports::PrintCustomerStatements(std::nullopt, kBegin, kEnd, printZero);
        const QStringList shown = itemTexts(*rec.last().doc, QStringLiteral("grpCustomer"));
        QCOMPARE(shown.contains(QStringLiteral("Acme")), printed);
        QVERIFY(shown.contains(QStringLiteral("Bolt")));
    }

    void openInvoicesAsOfADay()
    {
        // As of the 15th: unpaid 100 stays open. Paid is settled on the 10th and drops out. Part
        // has 30 paid at 10:00 on the day itself, which counts, and 40 the day after, which does
        // not, leaving 50. Over is paid 12 on 10 and stays listed at -2. The invoice dated after
        // the day is left out.
        const qint64 unpaid = invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-01"), 100);
        const qint64 paid = invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-02"), 50);
        payment(paid, QStringLiteral("Acme"), QStringLiteral("2026-11-10"), 50);
        const qint64 part = invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-03"), 80);
        payment(part, QStringLiteral("Acme"), QStringLiteral("2026-11-15 10:00:00"), 30);
        payment(part, QStringLiteral("Acme"), QStringLiteral("2026-11-16"), 40); // after the day
        const qint64 over = invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-04"), 10);
        payment(over, QStringLiteral("Acme"), QStringLiteral("2026-11-05"), 12);
        invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-16"), 999); // later
        fx::ReportRecorder rec;
        Reports::PrintOpenInvoices(QDate(2026, 11, 15));
        const ReportDocument &doc = *rec.last().doc;
        QCOMPARE(doc.text(QStringLiteral("AsOfDate")), QStringLiteral("11/15/2026"));
        QCOMPARE(itemTexts(doc, QStringLiteral("ID")),
            (QStringList{QString::number(unpaid), QString::number(part), QString::number(over)}));
        QCOMPARE(itemTexts(doc, QStringLiteral("OpenAmount")), (QStringList{"$100.00", "$50.00", "-$2.00"}));
        // Open sums 100 + 50 - 2 = 148. Paid sums only listed invoices, 30 + 12 = 42, so the
        // settled invoice's 50 is not in it.
        QCOMPARE(itemTexts(doc, QStringLiteral("OpenAmountSumCustomer")), QStringList{"$148.00"});
        QCOMPARE(itemTexts(doc, QStringLiteral("PaidSumCustomer")), QStringList{"$42.00"});
    }

    // An invoice shipped from Main, one from North, and one without a shipment.
    void salesByCustomerCriteria_data()
    {
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QStringList>("totals");
        // Four invoices in range: the 30 at 17:00 on the last day counts, the 50 of the next month
        // does not. A location filter drops the 30, which has no shipment. Filtering to Acme drops
        // Bob's Beds' 40.
        QTest::newRow("all, all") << QString() << QString() << QStringList{"10", "20", "30", "40"};
        QTest::newRow("all, Main") << QString() << "Main" << QStringList{"10", "40"};
        QTest::newRow("Acme, all") << "Acme" << QString() << QStringList{"10", "20", "30"};
        QTest::newRow("Acme, North") << "Acme"
                                     << "North" << QStringList{"20"};
    }

    void salesByCustomerCriteria()
    {
        QFETCH(QString, customer);
        QFETCH(QString, location);
        QFETCH(QStringList, totals);
        invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-01"), 10, 0, shipment(QStringLiteral("Main")));
        invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-02"), 20, 0, shipment(QStringLiteral("North")));
        invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-30 17:00:00"), 30);
        invoice(QStringLiteral("Bob's Beds"), QStringLiteral("2026-11-04"), 40, 0, shipment(QStringLiteral("Main")));
        invoice(QStringLiteral("Acme"), QStringLiteral("2026-12-01"), 50, 0, shipment(QStringLiteral("Main")));
        fx::ReportRecorder rec;
        // An empty data value means no filter, passed as nullopt.
        const auto opt = [](const QString &s) { return s.isEmpty() ? std::nullopt : std::optional(s); };
        Reports::PrintSalesByCustomer(opt(customer), opt(location), kBegin, kEnd);
        const ReportDocument &doc = *rec.last().doc;
        QCOMPARE(column(doc, QStringLiteral("Total")), totals);
        // With no location chosen the header reads "**All Locations**", otherwise the location
        // itself.
        QCOMPARE(doc.text(QStringLiteral("LocationText")), location.isEmpty() ? QStringLiteral("**All Locations**") : location);
        QCOMPARE(doc.text(QStringLiteral("BeginDate")), QStringLiteral("11/1/2026"));
    }

    void salesByCustomerPaidInRange()
    {
        const qint64 inv = invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-01"), 100);
        // Only payments within the period count: the 10 before and the 40 after are outside. Paid
        // is 20 + 1 from the noon payment on the last day, plus the adjustment of 2 on a payment
        // whose amount is NULL, giving 23.
        payment(inv, QStringLiteral("Acme"), QStringLiteral("2026-10-31"), 10);
        payment(inv, QStringLiteral("Acme"), QStringLiteral("2026-11-30 12:00:00"), 20, 1);
        payment(inv, QStringLiteral("Acme"), QStringLiteral("2026-11-20"), QVariant(QMetaType(QMetaType::Double)), 2);
        payment(inv, QStringLiteral("Acme"), QStringLiteral("2026-12-01"), 40);
        fx::ReportRecorder rec;
        Reports::PrintSalesByCustomer(std::nullopt, std::nullopt, kBegin, kEnd);
        QCOMPARE(itemTexts(*rec.last().doc, QStringLiteral("Paid")), QStringList{"$23.00"});
    }

    // Three lines shipped by the invoice's shipment (one reversed later), one by another.
    void salesByCustomerDetail()
    {
        const qint64 order = insert(
            QStringLiteral("INSERT INTO Orders (Customer, OrderDate, Status) VALUES ('Acme', '2026-11-01', 'Open')"));
        for (int line = 1; line <= 4; ++line)
            db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, ItemName, Quantity, PriceEach, CostEach) "
                                    "VALUES (?, ?, ?, 5, 10, 4)"),
                {order, line, QStringLiteral("Item %1").arg(line)});
        const qint64 ship = shipment(QStringLiteral("Main"), QStringLiteral("2026-11-05"), order);
        const qint64 other = shipment(QStringLiteral("Main"), QStringLiteral("2026-11-06"), order);
        for (auto [s, line, qty] :
            {std::tuple{ship, 1, 2}, std::tuple{ship, 2, 1}, std::tuple{ship, 3, -1}, std::tuple{other, 4, 5}})
            shipLine(s, order, line, qty, 10, 4, {}, QStringLiteral("Item %1").arg(line));
        invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-07"), 100, order, ship);
        fx::ReportRecorder rec;
        Reports::PrintSalesByCustomerDetail(std::nullopt, std::nullopt, kBegin, kEnd);
        const ReportDocument &doc = *rec.last().doc;
        QCOMPARE(column(doc, QStringLiteral("ItemNumber")), (QStringList{"1", "2", "3"}));
        QCOMPARE(itemTexts(doc, QStringLiteral("PriceExt")), (QStringList{"$20.00", "$10.00", "-$10.00"}));
        QCOMPARE(itemTexts(doc, QStringLiteral("PriceExtSumID")), QStringList{"$20.00"});
        // The invoice's total once per invoice, not once per line.
        QCOMPARE(itemTexts(doc, QStringLiteral("TotalSumCustomer")), QStringList{"$100.00"});
        QCOMPARE(itemTexts(doc, QStringLiteral("TotalReport")), QStringList{"$100.00"});
    }

    // Cost and paid figures of the customer and report totals were painted over the line
    // extensions ("$4,599.25$2,370.13"): no two figures of a footer may share ink.
    void detailTotalsStandApart_data()
    {
        QTest::addColumn<bool>("orderSummary");
        QTest::newRow("sales by customer detail") << false;
        QTest::newRow("sales order summary detail") << true;
    }

    void detailTotalsStandApart()
    {
        QFETCH(bool, orderSummary);
        // Amounts wide enough to need their full columns. Two lines of 5 at 459.925 give 2,299.625
        // each, so line extensions total 4,599.25 against a cost of 2,370.13.
        const qint64 order = insert(
            QStringLiteral("INSERT INTO Orders (Customer, OrderDate, Status, Subtotal, Freight, Miscellaneous, Total, TotalCost) "
                           "VALUES ('Acme', '2026-11-01', 'Open', 4599.25, 120, 35.5, 4754.75, 2370.13)"));
        for (int line = 1; line <= 2; ++line)
            db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, ItemName, Quantity, PriceEach, CostEach, "
                                    "PriceExt) VALUES (?, ?, 'Chair', 5, 459.925, 237.013, 2299.625)"),
                {order, line});
        const qint64 ship = shipment(QStringLiteral("Main"), QStringLiteral("2026-11-05"), order);
        for (int line = 1; line <= 2; ++line)
            shipLine(ship, order, line, 5, 459.925, 237.013, {}, QStringLiteral("Chair"));
        const qint64 inv = invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-07"), 4754.75, order, ship, 2370.13);
        payment(inv, QStringLiteral("Acme"), QStringLiteral("2026-11-08"), 4754.75);
        fx::ReportRecorder rec;
        if (orderSummary)
            Reports::PrintSalesOrderSummaryDetail(false, kBegin, kEnd);
        else
            Reports::PrintSalesByCustomerDetail(std::nullopt, std::nullopt, kBegin, kEnd);
        const ReportDocument &doc = *rec.last().doc;
        const PageModel &m = doc.pages();
        QStringList totals;
        for (const Page &p : m.pages) {
            // Only non-empty total figures of a page are compared, pair by pair, within that page.
            std::vector<const Item *> figures;
            for (const Item &it : p.items())
                if (it.kind == ElementKind::Total && !it.text.isEmpty())
                    figures.push_back(&it);
            for (size_t i = 0; i < figures.size(); ++i) {
                totals << figures[i]->element + QLatin1Char('=') + figures[i]->text;
                for (size_t j = i + 1; j < figures.size(); ++j) {
                    // Compares what fx::inkOf yields for the two items, not their boxes, so
                    // figures whose boxes touch but whose text does not still pass.
                    const QRectF both = fx::inkOf(m.fontFamily, *figures[i]).intersected(fx::inkOf(m.fontFamily, *figures[j]));
                    // Less than a hundredth of overlap in either direction counts as apart, so
                    // shared edges do not fail.
                    QVERIFY2(both.width() <= 0.01 || both.height() <= 0.01,
                        qPrintable(QStringLiteral("%1 \"%2\" over %3 \"%4\"")
                                       .arg(figures[i]->element, figures[i]->text, figures[j]->element, figures[j]->text)));
                }
            }
        }
        // The figures themselves are all there.
        QVERIFY2(totals.contains(QStringLiteral("TotalCostReport=$2,370.13")), qPrintable(totals.join(QLatin1Char(' '))));
        QVERIFY2(totals.contains(QStringLiteral("PriceExtReport=$4,599.25")), qPrintable(totals.join(QLatin1Char(' '))));
    }

    // A statement over three pages says on each later page whose it is, with the headings;
    // a sales analysis names the customer it goes on with.
    void longStatementAndAnalysisSayWhoseLinesTheyCarry()
    {
        customer(QStringLiteral("Acme"));
        // 130 invoices over days 1 to 28 of the month (day = 1 + i % 28, zero-padded), amounts 10
        // to 139, enough for three or more statement pages.
        for (int i = 0; i < 130; ++i)
            invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-%1").arg(1 + i % 28, 2, 10, QLatin1Char('0')), 10 + i);
        fx::ReportRecorder rec;
        Reports::PrintCustomerStatements(std::nullopt, kBegin, kEnd, false);
        const PageModel &statement = rec.last().doc->pages();
        QVERIFY(statement.pageCount() >= 3);
        // Every page after the first must repeat the column headings and say whose statement
        // continues. The first page must not say "(continued)".
        for (int p = 1; p < statement.pageCount(); ++p) {
            const QStringList t = statement.pages[size_t(p)].texts();
            QVERIFY2(t.contains(QStringLiteral("Acme (continued)")), qPrintable(QString::number(p + 1)));
            for (const char *heading : {"Date", "Invoice", "Your Order", "Due", "Terms", "Memo", "Amount", "Balance"})
                QVERIFY2(t.contains(QLatin1String(heading)), heading);
        }
        QVERIFY(!statement.pages[0].texts().contains(QStringLiteral("Acme (continued)")));

        // Bolt sorts after Acme, so its lines start on or near the last page. That page may show
        // either customer, which the check below allows.
        for (int i = 0; i < 3; ++i)
            invoice(QStringLiteral("Bolt"), QStringLiteral("2026-11-20"), 5);
        Reports::PrintSalesByCustomer(std::nullopt, std::nullopt, kBegin, kEnd);
        const PageModel &analysis = rec.last().doc->pages();
        QVERIFY(analysis.pageCount() >= 3);
        for (int p = 1; p < analysis.pageCount(); ++p) {
            const auto &items = analysis.pages[size_t(p)].items();
            // Under the page header (with its headings), the customer it goes on with.
            const auto first = std::find_if(items.begin(), items.end(), [&](const Item &it) {
                // Items number their sections from 1, so section - 1 indexes the layout's
                // sections. The first item below the page header must be the "Customer:" label,
                // with the name as the very next item.
                return rec.last().doc->layout().sections[size_t(it.section - 1)].kind != SectionKind::PageHeader;
            });
            QVERIFY(first != items.end());
            QCOMPARE(first->text, QStringLiteral("Customer:"));
            const QString name = std::next(first)->text;
            if (p + 1 < analysis.pageCount())
                QCOMPARE(name, QStringLiteral("Acme (continued)"));
            else
                QVERIFY2(name == QLatin1String("Acme (continued)") || name == QLatin1String("Bolt"), qPrintable(name));
            QVERIFY(analysis.pages[size_t(p)].texts().contains(QStringLiteral("Invoice")));
        }
    }

    void salesByCustomerLocation()
    {
        invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-03"), 10, 0, shipment(QStringLiteral("North")));
        invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-04"), 20, 0, shipment(QStringLiteral("Main")));
        invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-05"), 40, 0, shipment(QStringLiteral("Main")));
        invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-06"), 5);
        fx::ReportRecorder rec;
        Reports::PrintSalesByCustomerLocation(std::nullopt, kBegin, kEnd);
        const ReportDocument &doc = *rec.last().doc;
        // Rows come by location, the invoice without a shipment first with an empty location.
        // Location sums are 5, then 20 + 40 = 60 for Main, then 10 for North, and the customer's
        // 75 covers all four.
        QCOMPARE(column(doc, QStringLiteral("Location")), (QStringList{"", "Main", "Main", "North"}));
        QCOMPARE(itemTexts(doc, QStringLiteral("TotalSumLocation")), (QStringList{"$5.00", "$60.00", "$10.00"}));
        QCOMPARE(itemTexts(doc, QStringLiteral("TotalSumCustomer")), QStringList{"$75.00"});
    }

    // Rita's order (customer of rep Sam), an order without rep, and Sam's own order.
    void salesByRep_data()
    {
        QTest::addColumn<QString>("rep");
        QTest::addColumn<bool>("cash");
        QTest::addColumn<QStringList>("totals");
        // Accrual counts invoices dated in the period: 30 (no rep), 10 (Rita), 20 (Sam). Cash
        // counts invoices paid in the period: Rita's 10, and the October 40 paid on the last day.
        // The no-rep invoice's payments cancel out and it is left out. Rita's order counts for
        // Rita even though Acme's own rep is Sam.
        QTest::newRow("accrual, all reps") << QString() << false << QStringList{"30", "10", "20"};
        QTest::newRow("accrual, Rita") << "Rita" << false << QStringList{"10"};
        QTest::newRow("cash, all reps") << QString() << true << QStringList{"10", "40"};
        QTest::newRow("cash, Sam") << "Sam" << true << QStringList{"40"};
    }

    void salesByRep()
    {
        QFETCH(QString, rep);
        QFETCH(bool, cash);
        QFETCH(QStringList, totals);
        const int rita = fx::addUser(
            QStringLiteral("Rita"), QStringLiteral("rita"), QStringLiteral("x"), QStringLiteral("Sales Rep"));
        const int sam = fx::addUser(
            QStringLiteral("Sam"), QStringLiteral("sam"), QStringLiteral("x"), QStringLiteral("Sales Rep"));
        db::exec(QStringLiteral("INSERT INTO Customer (Name, SalesRep) VALUES ('Acme', ?)"), {sam});
        auto order = [](const QVariant &r) {
            return insert(
                QStringLiteral("INSERT INTO Orders (Customer, OrderDate, SalesRep) VALUES ('Acme', '2026-10-01', ?)"), {r});
        };
        const qint64 ofRita = invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-02"), 10, order(rita));
        // The order's rep is a typed NULL integer, not a missing value.
        const qint64 noRep = invoice(
            QStringLiteral("Acme"), QStringLiteral("2026-11-03"), 30, order(QVariant(QMetaType(QMetaType::Int))));
        invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-04"), 20, order(sam));
        const qint64 before = invoice(QStringLiteral("Acme"), QStringLiteral("2026-10-15"), 40, order(sam));
        payment(ofRita, QStringLiteral("Acme"), QStringLiteral("2026-11-05"), 10);
        // In-range payments coming to nothing in cents: not paid in the range.
        payment(noRep, QStringLiteral("Acme"), QStringLiteral("2026-11-05"), 0.10);
        payment(noRep, QStringLiteral("Acme"), QStringLiteral("2026-11-06"), 0.20);
        payment(noRep, QStringLiteral("Acme"), QStringLiteral("2026-11-07"), -0.30);
        payment(before, QStringLiteral("Acme"), QStringLiteral("2026-11-30 09:00:00"), 40);
        fx::ReportRecorder rec;
        // 0 asks for every rep. Otherwise the number of the rep named in the data row.
        const qint32 number = rep.isEmpty() ? 0 : (rep == QLatin1String("Rita") ? rita : sam);
        Reports::PrintSalesByRep(number, kBegin, kEnd, cash);
        QCOMPARE(column(*rec.last().doc, QStringLiteral("Total")), totals);

        // Hiding the costs: the same rows, no cost and no margin.
        Reports::PrintSalesByRepRedacted(number, kBegin, kEnd, cash);
        const ReportDocument &redacted = *rec.last().doc;
        QCOMPARE(column(redacted, QStringLiteral("Total")), totals);
        // The redacted printout must paint no element whose name mentions Cost or Margin, on any
        // page.
        for (const Page &p : redacted.pages().pages)
            for (const Item &it : p.items())
                QVERIFY2(!it.element.contains(QLatin1String("Cost")) && !it.element.contains(QLatin1String("Margin")),
                    qPrintable(it.element));
    }

    // Two reps of one name stay two groups with a subtotal each; the header shows the name.
    void repsSharingANameStayApart()
    {
        // Older data: two reps of one name.
        fx::allowNamesTwice();
        // Same name, different logins and ids, possible only after fx::allowNamesTwice.
        const int first = fx::addUser(
            QStringLiteral("Chris Lee"), QStringLiteral("chris1"), QStringLiteral("x"), QStringLiteral("Sales Rep"));
        const int second = fx::addUser(
            QStringLiteral("Chris Lee"), QStringLiteral("chris2"), QStringLiteral("x"), QStringLiteral("Sales Rep"));
        auto order = [](int rep) {
            return insert(
                QStringLiteral("INSERT INTO Orders (Customer, OrderDate, SalesRep) VALUES ('Acme', '2026-11-01', ?)"), {rep});
        };
        // Interleaved by customer and date, as the rows come sorted by name and customer.
        invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-02"), 70000, order(second));
        // Sorted by name the three invoices interleave second, first, second. Grouping by name
        // would give one group, and grouping by adjacent rows could give three. Grouped by rep
        // there are exactly two: 44,671.33 for the first, and 70,000 + 621.67 = 70,621.67 for the
        // second.
        invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-03"), 44671.33, order(first));
        invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-04"), 621.67, order(second));
        fx::ReportRecorder rec;
        Reports::PrintSalesByRep(0, kBegin, kEnd, false);
        const ReportDocument &doc = *rec.last().doc;
        QCOMPARE(itemTexts(doc, QStringLiteral("grpRepID")), (QStringList{"Chris Lee", "Chris Lee"}));
        QCOMPARE(itemTexts(doc, QStringLiteral("TotalSumRepID")), (QStringList{"$44,671.33", "$70,621.67"}));
        QCOMPARE(itemTexts(doc, QStringLiteral("TotalReport")), QStringList{"$115,293.00"});
        // One rep alone: that rep's invoices only.
        Reports::PrintSalesByRep(second, kBegin, kEnd, false);
        QCOMPARE(itemTexts(*rec.last().doc, QStringLiteral("TotalSumRepID")), QStringList{"$70,621.67"});
    }

    void accrualShowsAnUnpaidInvoiceWithEmptyPaid()
    {
        invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-02"), 10);
        fx::ReportRecorder rec;
        Reports::PrintSalesByRep(0, kBegin, kEnd, false);
        const ReportDocument &doc = *rec.last().doc;
        // With nothing paid, Paid stays NULL in the data and prints blank, not "$0.00". Margin
        // equals the total of 10 because the invoice's cost defaults to 0.
        QVERIFY(doc.data().value(0, doc.layout().fieldIndex(QStringLiteral("Paid"))).isNull());
        QCOMPARE(itemTexts(doc, QStringLiteral("Paid")), QStringList{""});
        QCOMPARE(itemTexts(doc, QStringLiteral("Margin")), QStringList{"$10.00"});
    }

    // A line shipped in two shipments, each invoiced; then a reversal.
    void salesByItem()
    {
        const qint64 chair = insert(QStringLiteral("INSERT INTO Item (Name) VALUES ('Chair')"));
        const qint64 order = insert(QStringLiteral("INSERT INTO Orders (Customer, OrderDate) VALUES ('Acme', '2026-11-01')"));
        db::exec(QStringLiteral(
                     "INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, Quantity, PriceEach, CostEach, PriceExt, "
                     "CostExt) VALUES (?, 1, ?, 'Chair', 10, 12.5, 5, 125, 50)"),
            {order, chair});
        QList<qint64> invoices;
        // Three shipments of the one order line, 4 and -1 from Main and 6 from North, each with
        // its own invoice of total 0. The figures come from the shipment lines, not the invoices.
        for (auto [loc, qty] : {std::pair{"Main", 4}, std::pair{"North", 6}, std::pair{"Main", -1}}) {
            const qint64 s = shipment(QLatin1String(loc), QStringLiteral("2026-11-05"), order);
            shipLine(s, order, 1, qty, 12.5, 5, chair, QStringLiteral("Chair"));
            invoices << invoice(QStringLiteral("Acme"), QStringLiteral("2026-11-06"), 0, order, s);
        }
        fx::ReportRecorder rec;
        Reports::PrintSalesByItem(qint32(chair), std::nullopt, kBegin, kEnd);
        const ReportDocument &doc = *rec.last().doc;
        QCOMPARE(column(doc, QStringLiteral("QtyShipped")), (QStringList{"4", "6", "-1"}));
        // Extensions are 4, 6 and -1 times 12.5. Cost totals (4 + 6 - 1) × 5 = 45 and quantity
        // totals 9.
        QCOMPARE(itemTexts(doc, QStringLiteral("PriceExt")), (QStringList{"$50.00", "$75.00", "-$12.50"}));
        QCOMPARE(itemTexts(doc, QStringLiteral("CostExtSumItemName")), QStringList{"$45.00"});
        QCOMPARE(itemTexts(doc, QStringLiteral("QtyShippedReport")), QStringList{"9"});

        // No item chosen, location North: only the second shipment's invoice remains.
        Reports::PrintSalesByItem(std::nullopt, QStringLiteral("North"), kBegin, kEnd);
        QCOMPARE(column(*rec.last().doc, QStringLiteral("ID")), QStringList{QString::number(invoices[1])});
    }

    void salesOrderSummaries()
    {
        auto order = [](const char *status, const char *date) {
            return insert(QStringLiteral("INSERT INTO Orders (Customer, OrderDate, Status, Total) VALUES ('Acme', ?, ?, 10)"),
                {QLatin1String(date), QLatin1String(status)});
        };
        // The "Open " status with a trailing blank, at 08:00 on the last day, lies in range but is
        // not the status "Open". The order of the next month lies outside.
        const qint64 open = order("Open", "2026-11-02");
        const qint64 voided = order("Void", "2026-11-03");
        const qint64 openish = order("Open ", "2026-11-30 08:00:00");
        order("Open", "2026-12-01");
        db::exec(QStringLiteral(
                     "INSERT INTO OrderItems (OrderID, ItemNumber, ItemName, Quantity) VALUES (?, 2, 'B', 1), (?, 1, 'A', 1)"),
            {open, open});
        fx::ReportRecorder rec;
        // The flag set keeps only the exact "Open" order. Cleared, it keeps all three orders in
        // range, a void one included, each with a total of 10.
        Reports::PrintSalesOrderSummary(true, kBegin, kEnd);
        QCOMPARE(column(*rec.last().doc, QStringLiteral("ID")), QStringList{QString::number(open)});
        Reports::PrintSalesOrderSummary(false, kBegin, kEnd);
        QCOMPARE(column(*rec.last().doc, QStringLiteral("ID")),
            (QStringList{QString::number(open), QString::number(voided), QString::number(openish)}));
        QCOMPARE(itemTexts(*rec.last().doc, QStringLiteral("TotalReport")), QStringList{"$30.00"});

        Reports::PrintSalesOrderSummaryDetail(false, kBegin, kEnd);
        const ReportDocument &doc = *rec.last().doc;
        // The open order's lines come by item number, A before B though B was inserted first. Each
        // order without lines still gives one row, with an empty item name.
        QCOMPARE(column(doc, QStringLiteral("ItemName")), (QStringList{"A", "B", "", ""}));
        QCOMPARE(itemTexts(doc, QStringLiteral("TotalReport")), QStringList{"$30.00"});
        QCOMPARE(doc.pages().orientation, QPageLayout::Landscape);
    }

    void itemMonths()
    {
        const qint32 chair = qint32(insert(QStringLiteral("INSERT INTO Item (Name) VALUES ('Chair')")));
        const qint32 desk = qint32(insert(QStringLiteral("INSERT INTO Item (Name) VALUES ('Desk')")));
        const qint32 lamp = qint32(insert(QStringLiteral("INSERT INTO Item (Name) VALUES ('Lamp')")));
        // Each call makes its own shipment of one line, with quantity and extension equal. OrderID
        // 0 leaves it tied to no order.
        auto ship = [](qint64 item, const char *date, int qty, const char *loc = "Main") {
            const qint64 s = shipment(QLatin1String(loc), QLatin1String(date));
            db::exec(QStringLiteral(
                         "INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, Qty, PriceEach, PriceExt) "
                         "VALUES (?, 0, 1, ?, ?, 1, ?)"),
                {s, item, qty, qty});
        };
        // At Main, for chair and desk, only January, February, April, May and June have shipments.
        // March's Main shipment is the lamp, which is not chosen, and chair's March shipment is at
        // North, so no March column appears.
        ship(chair, "2024-01-10", 3);
        ship(chair, "2024-02-01", 2);
        ship(desk, "2024-04-30 16:00:00", 1);
        ship(desk, "2024-05-02", 4);
        ship(desk, "2024-06-15", 5);
        ship(desk, "2024-06-20", -2);          // a reversal lowers its month
        ship(chair, "2024-03-05", 9, "North"); // another location
        ship(lamp, "2024-03-05", 9);           // not chosen
        fx::ReportRecorder rec;
        Reports::PrintSalesByItemMonth({desk, chair}, QStringLiteral("Main"), QDate(2024, 1, 1), QDate(2024, 6, 30));
        const ReportDocument &doc = *rec.last().doc;
        QCOMPARE(doc.data().columnNames, (QStringList{"ID", "Name", "2024-01", "2024-02", "2024-04", "2024-05", "2024-06"}));
        QStringList headers;
        for (int k = 1; k <= 5; ++k)
            headers += itemTexts(doc, QStringLiteral("MonthHeader%1").arg(k));
        QCOMPARE(headers, (QStringList{"2024-01", "2024-02", "2024-04", "2024-05", "2024-06"}));
        for (int k = 6; k <= 12; ++k) {
            QVERIFY(itemTexts(doc, QStringLiteral("MonthHeader%1").arg(k)).isEmpty());
            QVERIFY(itemTexts(doc, QStringLiteral("MonthValue%1").arg(k)).isEmpty());
            QVERIFY(itemTexts(doc, QStringLiteral("MonthTotal%1").arg(k)).isEmpty());
        }
        QCOMPARE(itemTexts(doc, QStringLiteral("Name")), (QStringList{"Chair", "Desk"}));
        // January: chair 3, desk 0. June: desk 5 - 2 = 3. April's only shipment is the desk's 1 at
        // 16:00 on its last day, and the April column is slot 3.
        QCOMPARE(itemTexts(doc, QStringLiteral("MonthValue1")), (QStringList{"3", "0"}));
        QCOMPARE(itemTexts(doc, QStringLiteral("MonthValue5")), (QStringList{"0", "3"}));
        QCOMPARE(itemTexts(doc, QStringLiteral("MonthTotal3")), QStringList{"1"});

        // Both days of a range count.
        Reports::PrintSalesByItemMonth({desk}, QStringLiteral("Main"), QDate(2024, 4, 30), QDate(2024, 5, 2));
        QCOMPARE(rec.last().doc->data().columnNames, (QStringList{"ID", "Name", "2024-04", "2024-05"}));

        // Nothing shipped: no slot shows, the header texts and dates do.
        Reports::PrintSalesByItemMonth({lamp}, QStringLiteral("North"), QDate(2024, 1, 1), QDate(2024, 6, 30));
        const ReportDocument &none = *rec.last().doc;
        for (int k = 1; k <= 12; ++k)
            QVERIFY(itemTexts(none, QStringLiteral("MonthHeader%1").arg(k)).isEmpty());
        QCOMPARE(itemTexts(none, QStringLiteral("BeginDate")), QStringList{"1/1/2024"});
        QCOMPARE(itemTexts(none, QStringLiteral("Title")), QStringList{"SALES BY ITEM AND MONTH"});
    }

    void moreThanTwelveMonthsShipped()
    {
        const qint32 chair = qint32(insert(QStringLiteral("INSERT INTO Item (Name) VALUES ('Chair')")));
        // One shipment a month for 13 months in a row, one month more than the printout's twelve
        // slots.
        for (int m = 0; m < 13; ++m) {
            const qint64 s = shipment(QStringLiteral("Main"), QDate(2024, 1, 15).addMonths(m).toString(Qt::ISODate));
            db::exec(QStringLiteral(
                         "INSERT INTO ShipmentItems (ShipmentID, OrderID, OrderLineItem, Item, Qty, PriceEach, PriceExt) "
                         "VALUES (?, 0, 1, ?, 1, 1, 1)"),
                {s, chair});
        }
        fx::ReportRecorder rec;
        fx::ScriptedMessages msgs;
        // The printout must stop with this message, answered OK, and record no run.
        msgs.expect(Msg::Answer::OK, QStringLiteral("You cannot select more than twelve months."));
        Reports::PrintSalesByItemMonth({chair}, QStringLiteral("Main"), QDate(2024, 1, 1), QDate(2025, 1, 31));
        QVERIFY(rec.runs.isEmpty());
    }
};

QTEST_MAIN(tst_salesreports)
#include "tst_salesreports.moc"
