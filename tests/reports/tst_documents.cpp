// The printed documents: every layout against its statement, and the sales order, pick
// ticket, back order, invoice, packing slip, purchase order and receipt on small data.
#include "Fixture.h"
#include "ReportRecorder.h"
#include "SalesData.h"

#include "db/Database.h"
#include "platform/PrintService.h"
#include "platform/report/HeaderTexts.h"
#include "platform/report/ReportPainter.h"
#include "reports/Reports.h"
#include "reports/core/BoxLabels.h"
#include "reports/core/DocumentQueries.h"
#include "reports/core/SalesReportQueries.h"
#include "reports/core/ItemReports.h"
#include "reports/core/ListingQueries.h"
#include "reports/core/SearchQueries.h"
#include "reports/layouts/Layouts.h"
#include "shell/core/MainMod.h"

#include <QSqlRecord>
#include <functional>

using namespace report;
using Msg::Answer;

namespace {

// The one day used as both ends of every period passed to the sales report statements. The layout
// test only reads the shape of each statement's result, so any valid date serves here.
const QDate kDay(2026, 12, 1);

// Each document layout with its statement (run for a number that matches nothing), the texts
// its procedure sets, and elements it must hold in a kind or a format of their own.
struct Statement {
    // The layout's name. It goes to layouts::make, and it also names the data row, so a failing
    // row points straight at its layout.
    QString layout;
    // Builds and runs the layout's statement. It is called anew for each test row, against that
    // row's fresh database.
    std::function<QSqlQuery()> query;
    // Text names handed to ReportDocument::setText with a dummy value. The default is empty, so
    // most entries list none.
    QStringList textsSet = {};
    // Element names paired with the ElementKind the layout must give them. Each one is looked up
    // with Layout::element and its kind is compared.
    std::vector<std::pair<const char *, ElementKind>> kinds = {};
    // Element names whose format must be Format::Money. The purchase order lists its price and
    // total columns here.
    std::vector<const char *> money = {};
};

// The period texts shared by the sales reports. Entries append other names to it with
// QStringList's operator+.
const QStringList kPeriod = {QStringLiteral("BeginDate"), QStringLiteral("EndDate")};
const QStringList kSelection = {QStringLiteral("SelectionText")};

// Returns 14 names: BeginDate, EndDate, then MonthHeader1 to MonthHeader12. These are all the
// texts the month-by-month item report sets.
QStringList periodAndMonths()
{
    QStringList t = kPeriod;
    for (int k = 1; k <= 12; ++k)
        t << QStringLiteral("MonthHeader%1").arg(k);
    return t;
}

// Builds the full table on every call. The data function reads only its size and layout names, and
// the test indexes a second, fresh copy by row number, so the order must stay the same between
// calls. Omitted trailing members fall back to the empty defaults declared in Statement.
std::vector<Statement> statements()
{
    return {
        {QStringLiteral("crptSalesOrderReport"), [] { return DocumentQueries::salesOrder(1); },
            {QStringLiteral("Title"), QStringLiteral("Footer"), QStringLiteral("SignatureText")},
            {{"SignatureLine", ElementKind::Line}, {"SignatureText", ElementKind::Text}}},
        {QStringLiteral("crptPickTicketReport"), [] { return DocumentQueries::pickTicket(1); }},
        {QStringLiteral("crptSalesOrderBOReport"), [] { return DocumentQueries::pickTicket(1); }},
        {QStringLiteral("crptInvoiceReport"), [] { return DocumentQueries::invoice(1); },
            {QStringLiteral("Footer"), QStringLiteral("Payments")}},
        {QStringLiteral("crptPackingSlipReport"), [] { return DocumentQueries::packingSlip(1); }, {QStringLiteral("Footer")}},
        {QStringLiteral("crptPurchaseOrderReport"), [] { return DocumentQueries::purchaseOrder(1); }, {}, {},
            {"PriceEach", "PriceExt", "Subtotal", "Freight", "Misc", "Total"}},
        {QStringLiteral("crptPurchaseOrderReceiptReport"),
            [] { return DocumentQueries::purchaseOrderReceipt(1, QDate(2026, 12, 1), 1); }},
        {QStringLiteral("crptCustomerStatements"), [] { return SalesReportQueries::statement(std::nullopt, kDay, kDay); },
            {QStringLiteral("Period")}},
        {QStringLiteral("crptOpenInvoices"), [] { return SalesReportQueries::openInvoices(kDay); },
            {QStringLiteral("AsOfDate")}},
        {QStringLiteral("crptSalesByCustomer"),
            [] { return SalesReportQueries::salesByCustomer(std::nullopt, std::nullopt, kDay, kDay, false); },
            kPeriod + QStringList{QStringLiteral("LocationText")}},
        {QStringLiteral("crptSalesByCustomerDetail"),
            [] { return SalesReportQueries::salesByCustomer(QStringLiteral("A"), QStringLiteral("B"), kDay, kDay, true); },
            kPeriod + QStringList{QStringLiteral("LocationText")}},
        {QStringLiteral("crptSalesByCustomerLocation"),
            [] { return SalesReportQueries::salesByCustomerLocation(std::nullopt, kDay, kDay); }, kPeriod},
        {QStringLiteral("crptSalesByRep"), [] { return SalesReportQueries::salesByRep(0, kDay, kDay, false); }, kPeriod},
        {QStringLiteral("crptSalesByRepRedacted"), [] { return SalesReportQueries::salesByRep(1, kDay, kDay, true); }, kPeriod},
        {QStringLiteral("crptSalesByItem"),
            [] { return SalesReportQueries::salesByItem(std::nullopt, std::nullopt, kDay, kDay); }, kPeriod},
        {QStringLiteral("crptSalesOrderSummaryReport"),
            [] { return SalesReportQueries::salesOrderSummary(true, kDay, kDay, false); }, kPeriod},
        {QStringLiteral("crptSalesOrderSummaryReportDetail"),
            [] { return SalesReportQueries::salesOrderSummary(false, kDay, kDay, true); }, kPeriod},
        // The month columns are made from the data: the statement gives the item and one month.
        {QStringLiteral("crptSalesByItemMonthReport"),
            [] {
                // Literal SQL standing in for the month report's statement. Its record has 14
                // columns: ID, Name and twelve "yyyy-MM" columns. The count and positions are
                // compared with the layout's fields like any other entry, and the quoted names
                // keep the hyphens legal as column names.
                return db::exec(QStringLiteral("SELECT 1 AS ID, 'x' AS Name, 0 AS \"2005-01\", 0 AS \"2005-02\", "
                                               "0 AS \"2005-03\", 0 AS \"2005-04\", 0 AS \"2005-05\", 0 AS \"2005-06\", "
                                               "0 AS \"2005-07\", 0 AS \"2005-08\", 0 AS \"2005-09\", 0 AS \"2005-10\", "
                                               "0 AS \"2005-11\", 0 AS \"2005-12\""));
            },
            periodAndMonths()},
        {QStringLiteral("crptItemHistoryReport"), [] { return ItemReports::itemHistory(1, QStringLiteral("Main")); }, kSelection},
        {QStringLiteral("crptReorderReport"), [] { return ItemReports::reorder(QStringLiteral("Main")); }, kSelection},
        {QStringLiteral("crptAvailableInventoryReport"),
            [] { return ItemReports::availableInventory({QStringLiteral("Main")}, true); }, kSelection},
        {QStringLiteral("crptCategoryListing"), &ListingQueries::categories},
        {QStringLiteral("crptCustomerListing"), [] { return ListingQueries::customers(ListingQueries::Customers::All); }},
        {QStringLiteral("crptCustomerContact"), [] { return ListingQueries::customers(ListingQueries::Customers::Contacts); }},
        {QStringLiteral("crptLocationListing"), &ListingQueries::locations},
        {QStringLiteral("crptSalesRepListing"), &ListingQueries::salesReps},
        {QStringLiteral("crptSalesTypeListing"), &ListingQueries::salesTypes},
        {QStringLiteral("crptTermsListing"), &ListingQueries::terms},
        {QStringLiteral("crptUserPrivilegeList"), &ListingQueries::userPrivileges},
        {QStringLiteral("crptVendorListing"), &ListingQueries::vendors},
        {QStringLiteral("crptSalesOrderNavReport"), [] { return SearchQueries::orderSearchLong({}); }},
        {QStringLiteral("crptSalesOrderNavShortReport"), [] { return SearchQueries::orderSearchShort({}); }},
        {QStringLiteral("crptShipmentNavReport"), [] { return SearchQueries::shipmentSearch({}); }},
        {QStringLiteral("crptItemListing"), [] { return ItemReports::itemPriceList({1}); }},
        {QStringLiteral("crptItemDetailReport"), &ItemReports::itemDetail},
        {QStringLiteral("crptItemNavSOReport"), [] { return ItemReports::itemSalesOrders(1); }, kSelection},
        {QStringLiteral("crptItemBoxLabelRptShip"), &BoxLabels::shipLabels},
        {QStringLiteral("crptItemBoxLabelRptPO"), [] { return BoxLabels::poLabels(true); }},
        {QStringLiteral("crptInventoryTags"), &ItemReports::inventoryTags},
    };
}

// Concatenates the texts of all pages in page order. The tests search the result for a '$' to show
// that a document carries no money anywhere.
QStringList texts(const PageModel &m)
{
    QStringList out;
    for (const Page &p : m.pages)
        out += p.texts();
    return out;
}

using fx::itemTexts;

// Runs the statement with its binds and returns the id of the row that same query inserted. With
// no binds it runs the SQL as written.
qint64 insert(const QString &sql, const QVariantList &binds = {})
{
    return db::lastInsertId(db::exec(sql, binds));
}

// An order of two lines (10 x $12.50 and 4 x $3.25) for customer Acme of rep Rita.
qint64 twoLineOrder()
{
    // The returned user id is stored in Orders.SalesRep. The sales order later prints this user's
    // full name, "Rita Rep", under Rep.
    const qint64 rep = fx::addUser(
        QStringLiteral("Rita Rep"), QStringLiteral("rita"), QStringLiteral("x"), QStringLiteral("User"));
    db::exec(QStringLiteral("INSERT INTO Customer (Name, Address1, City, State, Zip, Phone) "
                            "VALUES ('Acme', '1 Elm St', 'Dayton', 'OH', '45402', '555-0100')"));
    // The header totals agree with the lines: SubTotal 138 = 125 + 13, and Total 148 = 138 + 10
    // freight + 0 miscellaneous. The salesOrderDownPaymentsAndCopies balance checks rely on the
    // 148.
    const qint64 order = insert(
        QStringLiteral("INSERT INTO Orders (Customer, OrderDate, DateAdded, OrderNumber, SalesRep, Status, SalesType, Memo, "
                       "ShipTo, ShipToCity, ShipToState, ShipToZip, SubTotal, Freight, Miscellaneous, Total) "
                       "VALUES ('Acme', '2026-12-01', '2026-12-01 09:30:00', 'PO-77', ?, 'Open', 'Regular', 'Call first', "
                       "'Acme Dock', 'Dayton', 'OH', '45403', 138, 10, 0, 148)"),
        {rep});
    // The bin locations A-01 and B-02 are what the pick ticket must print per line.
    const qint64 chair = insert(QStringLiteral("INSERT INTO Item (Name, BinLocation) VALUES ('Chair', 'A-01')"));
    const qint64 table = insert(QStringLiteral("INSERT INTO Item (Name, BinLocation) VALUES ('Table', 'B-02')"));
    // The extended values are quantity times the each value. PriceExt is 10 × 12.5 = 125 and 4 ×
    // 3.25 = 13. WeightExt is 10 × 2 = 20 and 4 × 10 = 40. CubesExt is 10 × 0.5 = 5 and 4 × 1.25 =
    // 5. Shipped starts at 0, so only shipment rows added later change what ships.
    db::exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, ItemDescription, Quantity, Shipped, "
                            "PriceEach, PriceExt, WeightEach, WeightExt, CubesEach, CubesExt) "
                            "VALUES (?, 1, ?, 'Chair', 'Oak chair', 10, 0, 12.5, 125, 2, 20, 0.5, 5), "
                            "(?, 2, ?, 'Table', 'Pine table', 4, 0, 3.25, 13, 10, 40, 1.25, 5)"),
        {order, chair, order, table});
    return order;
}

} // namespace

// Document printing tests. Each test runs against its own fresh test database, created in init and
// released in cleanup, with Admin logged in and the company footers set to known texts.
class tst_documents : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

private slots:
    // Runs once for the whole class. Registering the layouts is what lets layouts::make and the
    // print calls find a layout by name.
    void initTestCase()
    {
        fx::initTestCase();
        registerReportLayouts();
    }
    // The fresh database is created before logging in, so the Admin session belongs to this test's
    // data.
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        fx::loginAs(QStringLiteral("Admin"));
        // Each footer text is different from the others, so a test can tell which one a document
        // picked. For example, a titled sales order shows the acknowledgement footer, not the
        // sales order footer.
        AppState::CompanySettings.SalesOrderFooter = QStringLiteral("Thank you for your order.");
        AppState::CompanySettings.AcknowledgementFooter = QStringLiteral("Please check this acknowledgement.");
        AppState::CompanySettings.InvoiceFooter = QStringLiteral("Payable within terms.");
        AppState::CompanySettings.PackingSlipFooter = QStringLiteral("Count your boxes.");
    }
    // Dropping the database after each test keeps rows inserted by one test out of the next.
    void cleanup() { m_db.reset(); }

    // One row per Statement, named after its layout. It carries only the index, and the test looks
    // the entry up again in a new statements() list.
    void layoutsMatchTheirStatements_data()
    {
        QTest::addColumn<int>("index");
        const std::vector<Statement> all = statements();
        for (int i = 0; i < int(all.size()); ++i)
            QTest::newRow(qPrintable(all[size_t(i)].layout)) << i;
    }

    void layoutsMatchTheirStatements()
    {
        QFETCH(int, index);
        // A copy taken from a fresh list. It matches the row only because statements() always
        // returns its entries in the same order.
        const Statement statement = statements()[size_t(index)];
        const QString &layout = statement.layout;
        const Layout l = layouts::make(layout);
        // Runs the statement against the test database. Only the record's column layout is read,
        // never any rows.
        QSqlQuery q = statement.query();
        // The statement returns exactly the layout's fields, under the fields' names.
        const QSqlRecord rec = q.record();
        // The field count must match first. The names are then compared position by position,
        // ignoring case, so a column "id" matches a layout field "ID" but not one in another
        // position.
        QCOMPARE(rec.count(), int(l.fields.size()));
        for (int i = 0; i < rec.count(); ++i)
            QVERIFY2(rec.fieldName(i).compare(l.fields[size_t(i)].name, Qt::CaseInsensitive) == 0,
                qPrintable(QStringLiteral("%1: %2").arg(rec.fieldName(i), l.fields[size_t(i)].name)));

        // Every name a procedure reaches exists with the right kind.
        ReportDocument doc(l);
        // Every name is set to the dummy "x". Only the names matter here, not the values the real
        // procedure would compute.
        for (const QString &t : statement.textsSet)
            doc.setText(t, QStringLiteral("x"));
        for (const auto &[name, kind] : statement.kinds)
            QCOMPARE(l.element(QLatin1String(name))->kind, kind);
        for (const char *money : statement.money)
            QCOMPARE(l.element(QLatin1String(money))->format, Format::Money);

        // The company texts are those of the style, in the page header, with the title.
        const auto expected = headerTexts(l.headerStyle, CompanyHeader{});
        QStringList names, company;
        for (const auto &p : expected)
            names << p.first;
        // Every element whose name starts with "Company", in any section, must be a Text and sit
        // in the page header. The collected names must equal the style's names.
        for (const Section &s : l.sections)
            for (const Element &e : s.elements)
                if (e.name.startsWith(QLatin1String("Company"))) {
                    QCOMPARE(e.kind, ElementKind::Text);
                    QCOMPARE(s.kind, SectionKind::PageHeader);
                    company << e.name;
                }
        // Both lists are sorted before comparing, so element order does not matter, while a
        // missing, extra or duplicated company element still fails.
        names.sort();
        company.sort();
        QCOMPARE(company, names);
        // The page header has to be the layout's first section, unless the layout uses
        // HeaderStyle::None.
        QVERIFY(l.sections.front().kind == SectionKind::PageHeader || l.headerStyle == HeaderStyle::None);
        // Each flag latches true once any element qualifies: a Title in the page header, or a
        // PageNumber element in the page footer.
        bool titleInHeader = false, pageNumber = false;
        for (const Section &s : l.sections)
            for (const Element &e : s.elements) {
                titleInHeader = titleInHeader || (e.name == QLatin1String("Title") && s.kind == SectionKind::PageHeader);
                pageNumber = pageNumber || (e.kind == ElementKind::PageNumber && s.kind == SectionKind::PageFooter);
            }
        // Labels and tags carry neither: one label a page.
        QCOMPARE(titleInHeader, l.headerStyle != HeaderStyle::None);
        QCOMPARE(pageNumber, l.headerStyle != HeaderStyle::None);

        // Numbers are never shortened: every numeric element holds its widest value.
        for (const Section &s : l.sections) {
            for (const Element &e : s.elements) {
                // Only visible Field, Formula and Total elements can print a number. Everything
                // else is skipped.
                if (e.hidden || (e.kind != ElementKind::Field && e.kind != ElementKind::Formula && e.kind != ElementKind::Total))
                    continue;
                QString widest;
                // A negative index means the element's source names no layout field. In that case
                // only the element's own kind and format decide whether a width check applies.
                const int f = l.fieldIndex(e.source);
                const bool numberField = f >= 0
                                         && (l.fields[size_t(f)].type == FieldType::Number
                                             || l.fields[size_t(f)].type == FieldType::Long);
                // Each format gets the widest string it can print. For example, Money is
                // "-$9,999,999.99" and Whole is "-99,999". Plain gets "-99,999" only when its
                // field is a Number or Long, or when the element is a Total or Formula. A plain
                // text field gets no sample, so it is not checked.
                switch (e.format) {
                case Format::Money: widest = QStringLiteral("-$9,999,999.99"); break;
                case Format::Number2: widest = QStringLiteral("-99,999.99"); break;
                case Format::Percent: widest = QStringLiteral("99.99%"); break;
                case Format::Whole: widest = QStringLiteral("-99,999"); break;
                case Format::Plain:
                    if (numberField || e.kind == ElementKind::Total || e.kind == ElementKind::Formula)
                        widest = QStringLiteral("-99,999");
                    break;
                default: break;
                }
                // Elements with no sample are skipped, and so are elements bound to a field whose
                // name ends in "ID".
                if (widest.isEmpty() || (f >= 0 && l.fields[size_t(f)].name.endsWith(QLatin1String("ID"))))
                    continue;
                if (e.kind == ElementKind::Formula && e.format == Format::Plain)
                    continue; // text formulas (the city lines)
                // The sample is measured in the layout's font with the element's style. It must
                // fit the element's rectangle, with 0.01 of slack for floating-point rounding.
                QVERIFY2(TextMeasure::width(l.fontFamily, e.style, widest) <= e.rect.width() + 0.01,
                    qPrintable(QStringLiteral("%1 in %2").arg(e.name, layout)));
            }
        }
    }

    // An empty title prints as "SALES ORDER" with the sales order footer and the signature line.
    // Any non-empty title, "ACKNOWLEDGEMENT" or another, is shown as given with the
    // acknowledgement footer and no signature.
    void salesOrderTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shownTitle");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<bool>("signature");
        QTest::newRow("sales order") << QString() << "SALES ORDER"
                                     << "Thank you for your order." << true;
        QTest::newRow("acknowledgement") << "ACKNOWLEDGEMENT"
                                         << "ACKNOWLEDGEMENT"
                                         << "Please check this acknowledgement." << false;
        QTest::newRow("other title") << "CONFIRMATION"
                                     << "CONFIRMATION"
                                     << "Please check this acknowledgement." << false;
    }

    void salesOrderTitles()
    {
        QFETCH(QString, title);
        QFETCH(QString, shownTitle);
        QFETCH(QString, footer);
        QFETCH(bool, signature);
        const qint64 order = twoLineOrder();
        fx::ReportRecorder rec;
        // The fixed copy count of 3 does not affect preview output. The title argument is the only
        // thing that varies between rows.
        Reports::PrintSalesOrder(qint32(order), 3, ReportMode::Preview, title);
        // The recorder must have seen exactly one run, so the title choice never prints a second
        // document.
        QCOMPARE(rec.runs.size(), 1);
        const PageModel &m = rec.last().doc->pages();
        QCOMPARE(itemTexts(m, QStringLiteral("Title")), QStringList{shownTitle});
        QCOMPARE(itemTexts(m, QStringLiteral("Footer")), QStringList{footer});
        QCOMPARE(m.itemsNamed(QStringLiteral("SignatureLine")).size(), size_t(signature ? 1 : 0));
        QCOMPARE(itemTexts(m, QStringLiteral("SignatureText")),
            signature ? QStringList{QStringLiteral("Customer Signature")} : QStringList{});
        QCOMPARE(itemTexts(m, QStringLiteral("ItemName")), (QStringList{"Chair", "Table"}));
        QCOMPARE(itemTexts(m, QStringLiteral("PriceExt")), (QStringList{"$125.00", "$13.00"}));
        // The order id prints once, as a header value rather than once per line.
        QCOMPARE(itemTexts(m, QStringLiteral("ID")), QStringList{QString::number(order)});
        QCOMPARE(itemTexts(m, QStringLiteral("Rep")), QStringList{QStringLiteral("Rita Rep")});
        // The city line is built from the customer's City, State and Zip, with two spaces before
        // the zip. That makes it 45402, not the ship-to zip 45403.
        QCOMPARE(itemTexts(m, QStringLiteral("CityLine")), QStringList{QStringLiteral("Dayton, OH  45402")});
        // The two lines fit on one page, so the numbering reads "Page 1 of 1".
        QCOMPARE(itemTexts(m, QStringLiteral("PageNumber")), QStringList{QStringLiteral("Page 1 of 1")});
    }

    void salesOrderDownPaymentsAndCopies()
    {
        const qint64 order = twoLineOrder();
        // Two down payments of 100 and 50 on the same order. They must be summed, not listed as
        // separate rows.
        db::exec(QStringLiteral("INSERT INTO SODownPayment (OrderID, Amount) VALUES (?, 100), (?, 50)"), {order, order});
        fx::ReportRecorder rec;
        Reports::PrintSalesOrder(qint32(order), 3, ReportMode::PrintNow, QString());
        // PrintNow keeps both the mode and the copy count. The job name is "Sales Order " followed
        // by the order id.
        QCOMPARE(rec.last().mode, ReportMode::PrintNow);
        QCOMPARE(rec.last().copies, 3);
        QCOMPARE(rec.last().jobName, QStringLiteral("Sales Order %1").arg(order));
        const PageModel &m = rec.last().doc->pages();
        // Each line once, the down payment the order's total.
        QCOMPARE(itemTexts(m, QStringLiteral("ItemName")), (QStringList{"Chair", "Table"}));
        // The down payments are summed: 100 + 50 = 150. The balance is the order total less that
        // sum: 148 − 150 = −2, printed as "-$2.00". TotalWeight is 20 + 40 = 60.
        QCOMPARE(itemTexts(m, QStringLiteral("Amount")), QStringList{QStringLiteral("$150.00")});
        QCOMPARE(itemTexts(m, QStringLiteral("Balance")), QStringList{QStringLiteral("-$2.00")});
        QCOMPARE(itemTexts(m, QStringLiteral("TotalWeight")), QStringList{QStringLiteral("60.00")});

        // Without a down payment the amount is empty and the balance the total.
        db::exec(QStringLiteral("DELETE FROM SODownPayment"));
        Reports::PrintSalesOrder(qint32(order), 1, ReportMode::Preview, QString());
        // With no down payment rows the Amount still appears once, empty, and the Balance is the
        // whole total of 148.
        QCOMPARE(itemTexts(rec.last().doc->pages(), QStringLiteral("Amount")), QStringList{QString()});
        QCOMPARE(itemTexts(rec.last().doc->pages(), QStringLiteral("Balance")), QStringList{QStringLiteral("$148.00")});
    }

    void orderWithoutLinesGivesOneEmptyRow_data()
    {
        using Print = void (*)(qint32 order);
        // Each row pairs a layout name with a function that prints a given order through that
        // layout's procedure.
        QTest::addColumn<QString>("layout");
        QTest::addColumn<Print>("print");
        QTest::newRow("sales order") << "crptSalesOrderReport"
                                     << Print([](qint32 o) { Reports::PrintSalesOrder(o, 1, ReportMode::Preview, QString()); });
        QTest::newRow("pick ticket") << "crptPickTicketReport"
                                     << Print([](qint32 o) { Reports::PrintPickTicket(o, ReportMode::Preview, 1); });
        QTest::newRow("back order") << "crptSalesOrderBOReport" << Print([](qint32 o) { Reports::PrintSalesOrderBO(o); });
    }

    void orderWithoutLinesGivesOneEmptyRow()
    {
        using Print = void (*)(qint32 order);
        QFETCH(QString, layout);
        QFETCH(Print, print);
        // sales::addOrder creates an order without any line rows. The expected single row comes
        // from the statement alone.
        const qint64 order = sales::addOrder(100);
        fx::ReportRecorder rec;
        print(qint32(order));
        QCOMPARE(rec.last().layout, layout);
        // The statement returns one row even with no lines, so the order header still prints. Its
        // ItemName is empty and its ID is the order's.
        QCOMPARE(rec.last().doc->data().rowCount(), 1);
        const PageModel &m = rec.last().doc->pages();
        QCOMPARE(m.pageCount(), 1);
        QCOMPARE(itemTexts(m, QStringLiteral("ItemName")), QStringList{QString()});
        QCOMPARE(itemTexts(m, QStringLiteral("ID")), QStringList{QString::number(order)});
    }

    void pickTicketShippedQuantities()
    {
        const qint64 order = twoLineOrder();
        // Line 1 shipped 5 and reversed by -5; line 2 never shipped.
        const qint64 s1 = sales::addShipment(order);
        sales::addShipmentLine(s1, order, 1, 5);
        const qint64 s2 = sales::addShipment(order);
        sales::addShipmentLine(s2, order, 1, -5);
        fx::ReportRecorder rec;
        Reports::PrintPickTicket(qint32(order), ReportMode::PrintNow, 2);
        QCOMPARE(rec.last().copies, 2);
        const PageModel &m = rec.last().doc->pages();
        // A line whose shipments net to zero prints "0". A line with no shipment rows prints an
        // empty cell. ToPick is quantity less shipped, 10 − 0 and 4 − 0, and TotalQuantity is 10 +
        // 4 = 14.
        QCOMPARE(itemTexts(m, QStringLiteral("Shipped")), (QStringList{"0", ""}));
        QCOMPARE(itemTexts(m, QStringLiteral("ToPick")), (QStringList{"10", "4"}));
        QCOMPARE(itemTexts(m, QStringLiteral("BinLocation")), (QStringList{"A-01", "B-02"}));
        QCOMPARE(itemTexts(m, QStringLiteral("TotalQuantity")), QStringList{QStringLiteral("14")});
        // No prices on a pick ticket.
        QVERIFY(!texts(m).join(QLatin1Char(' ')).contains(QLatin1Char('$')));

        sales::addShipmentLine(s1, order, 2, 3);
        Reports::PrintSalesOrderBO(qint32(order));
        // PrintSalesOrderBO takes no mode argument, and the recorded run is a preview.
        QCOMPARE(rec.last().mode, ReportMode::Preview);
        const PageModel &bo = rec.last().doc->pages();
        QCOMPARE(itemTexts(bo, QStringLiteral("BackOrdered")), (QStringList{"10", "1"}));
        // Dates print as MM/dd/yyyy. The time of day stored in DateAdded is dropped from the
        // printed date.
        QCOMPARE(itemTexts(bo, QStringLiteral("OrderDate")), QStringList{QStringLiteral("12/01/2026")});
        QCOMPARE(itemTexts(bo, QStringLiteral("DateAdded")), QStringList{QStringLiteral("12/01/2026")});
    }

    void invoicePaymentsText_data()
    {
        QTest::addColumn<QStringList>("payments"); // method|check|amount|adjustment, "" for null
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("paid");
        QTest::addColumn<QString>("adjusted");
        // Each entry is "Method: Check Amount" followed by CR LF. Cash has no check number, so the
        // colon is followed directly by the space. AmountPaid sums the amounts: 1234.50 + 20 =
        // 1254.50.
        QTest::newRow("check and cash") << QStringList{"Check|1001|1234.5|", "Cash||20|"}
                                        << "Check:1001 $1,234.50\r\nCash: $20.00\r\n"
                                        << "$1,254.50"
                                        << "";
        // An amount of 0 still prints as "$0.00" in both the text and the paid total. The
        // adjustment goes to AmountAdj.
        QTest::newRow("adjustment only") << QStringList{"Check|1002|0|15"} << "Check:1002 $0.00\r\n"
                                         << "$0.00"
                                         << "$15.00";
        // A null amount leaves a trailing space before the CR LF and an empty AmountPaid. The
        // adjustment still prints.
        QTest::newRow("null amount") << QStringList{"Check|1003||5"} << "Check:1003 \r\n"
                                     << ""
                                     << "$5.00";
        QTest::newRow("no payments") << QStringList{} << ""
                                     << ""
                                     << "";
    }

    void invoicePaymentsText()
    {
        QFETCH(QStringList, payments);
        QFETCH(QString, text);
        QFETCH(QString, paid);
        QFETCH(QString, adjusted);
        const qint64 order = twoLineOrder();
        const qint64 shipment = sales::addShipment(order);
        const qint64 invoice = sales::addInvoice(order, shipment);
        // An empty field becomes a null string QVariant, so the Payments row stores NULL rather
        // than an empty string.
        auto orNull = [](const QString &s) { return s.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(s); };
        for (const QString &p : payments) {
            // Each row string holds three '|' separators, so the split always yields the four
            // fields indexed below, empty ones included.
            const QStringList f = p.split(QLatin1Char('|'));
            db::exec(QStringLiteral("INSERT INTO Payments (Invoice, Customer, Method, CheckNum, Amount, Adjustment) "
                                    "VALUES (?, 'Acme', ?, ?, ?, ?)"),
                {invoice, orNull(f[0]), orNull(f[1]), orNull(f[2]), orNull(f[3])});
        }
        // The query helper is checked on its own first. The test then checks that the printed
        // document's "Payments" text is the same string.
        QCOMPARE(DocumentQueries::invoicePaymentsText(qint32(invoice)), text);
        fx::ReportRecorder rec;
        Reports::PrintInvoice(qint32(invoice), ReportMode::Preview, 1);
        ReportDocument &doc = *rec.last().doc;
        QCOMPARE(doc.text(QStringLiteral("Payments")), text);
        QCOMPARE(itemTexts(doc.pages(), QStringLiteral("AmountPaid")), QStringList{paid});
        QCOMPARE(itemTexts(doc.pages(), QStringLiteral("AmountAdj")), QStringList{adjusted});
        QCOMPARE(itemTexts(doc.pages(), QStringLiteral("Footer")), QStringList{QStringLiteral("Payable within terms.")});
    }

    void invoiceLinesAndReversal()
    {
        const qint64 order = twoLineOrder();
        const qint64 shipment = sales::addShipment(order);
        sales::addShipmentLine(shipment, order, 1, 6);
        sales::addShipmentLine(shipment, order, 2, 4);
        const qint64 invoice = sales::addInvoice(order, shipment);
        // The invoice totals are set to 88 to match this shipment: 6 × 12.5 + 4 × 3.25 = 75 + 13.
        db::exec(QStringLiteral("UPDATE Invoice SET Subtotal = 88, Total = 88 WHERE ID = ?"), {invoice});
        // With this payment the printed balance due is $5.00, that is 88 − 80 − 3.
        sales::addPayment(invoice, 80, 3);
        fx::ReportRecorder rec;
        Reports::PrintInvoice(qint32(invoice), ReportMode::PrintNow, 2);
        QCOMPARE(rec.last().copies, 2);
        QCOMPARE(rec.last().jobName, QStringLiteral("Invoice %1").arg(invoice));
        const PageModel &m = rec.last().doc->pages();
        // The amount is this shipment's quantity times the price.
        QCOMPARE(itemTexts(m, QStringLiteral("QtyShipped")), (QStringList{"6", "4"}));
        QCOMPARE(itemTexts(m, QStringLiteral("PriceExt")), (QStringList{"$75.00", "$13.00"}));
        QCOMPARE(itemTexts(m, QStringLiteral("BalanceDue")), QStringList{QStringLiteral("$5.00")});
        // The invoice's Name element carries the sales rep's name, not the customer's.
        QCOMPARE(itemTexts(m, QStringLiteral("Name")), QStringList{QStringLiteral("Rita Rep")});

        // A reversing shipment prints negative quantities and amounts.
        const qint64 reversal = sales::addShipment(order);
        sales::addShipmentLine(reversal, order, 1, -6);
        const qint64 credit = sales::addInvoice(order, reversal);
        Reports::PrintInvoice(qint32(credit), ReportMode::Preview, 1);
        QCOMPARE(itemTexts(rec.last().doc->pages(), QStringLiteral("QtyShipped")), QStringList{QStringLiteral("-6")});
        // The price is −6 × 12.5 = −75. The packing slip for the same shipment shows a weight of
        // −6 × 2 = −12.
        QCOMPARE(itemTexts(rec.last().doc->pages(), QStringLiteral("PriceExt")), QStringList{QStringLiteral("-$75.00")});
        Reports::PrintPackingSlip(qint32(reversal), ReportMode::Preview, 1);
        QCOMPARE(itemTexts(rec.last().doc->pages(), QStringLiteral("QtyShipped")), QStringList{QStringLiteral("-6")});
        QCOMPARE(itemTexts(rec.last().doc->pages(), QStringLiteral("ShippedWeight")), QStringList{QStringLiteral("-12.00")});
    }

    void packingSlip()
    {
        const qint64 order = twoLineOrder();
        const qint64 shipment = sales::addShipment(order);
        sales::addShipmentLine(shipment, order, 1, 6);
        sales::addShipmentLine(shipment, order, 2, 4);
        fx::ReportRecorder rec;
        Reports::PrintPackingSlip(qint32(shipment), ReportMode::PrintNow, 2);
        QCOMPARE(rec.last().layout, QStringLiteral("crptPackingSlipReport"));
        QCOMPARE(rec.last().copies, 2);
        const PageModel &m = rec.last().doc->pages();
        // Shipped weight uses this shipment's quantity, not the order line's WeightExt: 6 × 2 = 12
        // rather than 20, and 4 × 10 = 40. The totals are 52 for weight, 6 × 0.5 + 4 × 1.25 = 3 +
        // 5 = 8 for cubes, and 6 + 4 = 10 shipped.
        QCOMPARE(itemTexts(m, QStringLiteral("ShippedWeight")), (QStringList{"12.00", "40.00"}));
        QCOMPARE(itemTexts(m, QStringLiteral("TotalWeight")), QStringList{QStringLiteral("52.00")});
        QCOMPARE(itemTexts(m, QStringLiteral("TotalCubes")), QStringList{QStringLiteral("8.00")});
        QCOMPARE(itemTexts(m, QStringLiteral("TotalShipped")), QStringList{QStringLiteral("10")});
        QCOMPARE(itemTexts(m, QStringLiteral("Footer")), QStringList{QStringLiteral("Count your boxes.")});
        QVERIFY(!texts(m).join(QLatin1Char(' ')).contains(QLatin1Char('$')));
    }

    void invoiceWithoutShipmentLinesAndUnknownNumbers()
    {
        const qint64 order = twoLineOrder();
        // The invoice refers to a shipment that has no lines.
        const qint64 invoice = sales::addInvoice(order, sales::addShipment(order));
        fx::ReportRecorder rec;
        // No message is scripted. A message raised during either print would show up in seen(),
        // which must stay empty.
        fx::ScriptedMessages msgs;
        Reports::PrintInvoice(qint32(invoice), ReportMode::Preview, 1);
        // A shipment without lines still yields one row, so the invoice prints with one empty item
        // line.
        QCOMPARE(rec.last().doc->data().rowCount(), 1);
        QCOMPARE(itemTexts(rec.last().doc->pages(), QStringLiteral("ItemName")), QStringList{QString()});
        // A number that matches nothing gives an empty document, no message.
        Reports::PrintInvoice(99999, ReportMode::Preview, 1);
        // The unknown number gives zero data rows, yet the document still lays out one page.
        QCOMPARE(rec.last().doc->data().rowCount(), 0);
        QCOMPARE(rec.last().doc->pages().pageCount(), 1);
        QVERIFY(msgs.seen().isEmpty());
    }

    void failingQueryShowsReportError()
    {
        // Without the Payments table the invoice statement can no longer run.
        db::exec(QStringLiteral("DROP TABLE Payments"));
        fx::ReportRecorder rec;
        fx::ScriptedMessages msgs;
        // The one expected message is titled "Report Error". The failing report must never reach
        // the recorder, even in PrintNow mode.
        msgs.expect(Answer::OK, QString(), QStringLiteral("Report Error"));
        Reports::PrintInvoice(1, ReportMode::PrintNow, 1);
        QVERIFY(rec.runs.isEmpty());
        QCOMPARE(msgs.seen().size(), 1);
    }

    void purchaseOrderHidingPrices()
    {
        db::exec(QStringLiteral("INSERT INTO Vendor (Name, Address1, City, State, Zip, Phone) "
                                "VALUES ('Woodcraft', '9 Mill Rd', 'Hickory', 'NC', '28601', '555-0200')"));
        // The header totals agree with the line: SubTotal 250 = 20 × 12.5, and Total 295 = 250 +
        // 40 freight + 5 misc.
        const qint64 po = insert(QStringLiteral(
            "INSERT INTO PurchaseOrder (Vendor, Status, PODate, SubTotal, Freight, Misc, Total, TotalCubes, TotalWeight) "
            "VALUES ('Woodcraft', 'Open', '2026-12-05', 250, 40, 5, 295, 12.5, 300)"));
        const qint64 chair = insert(QStringLiteral("INSERT INTO Item (Name, Description) VALUES ('Chair', 'Oak chair')"));
        db::exec(QStringLiteral("INSERT INTO PurchaseOrderItems (PO, ItemNumber, Item, ItemName, VendorPartNumber, Quantity, "
                                "Received, PriceEach, PriceExt, CubesEach, CubesExt, WeightEach, WeightExt) "
                                "VALUES (?, 1, ?, 'Chair', 'WC-1', 20, 5, 12.5, 250, 0.625, 12.5, 15, 300)"),
            {po, chair});
        fx::ReportRecorder rec;
        // The last argument is false, so prices are shown. Money elements print with '$', and the
        // vendor city line follows the same "City, ST  Zip" pattern as the customer's.
        Reports::PrintPurchaseOrder(qint32(po), 1, ReportMode::Preview, false);
        const PageModel &full = rec.last().doc->pages();
        QCOMPARE(itemTexts(full, QStringLiteral("PriceExt")), QStringList{QStringLiteral("$250.00")});
        QCOMPARE(itemTexts(full, QStringLiteral("Total")), QStringList{QStringLiteral("$295.00")});
        QCOMPARE(itemTexts(full, QStringLiteral("PODate")), QStringList{QStringLiteral("12/05/2026")});
        QCOMPARE(itemTexts(full, QStringLiteral("Description")), QStringList{QStringLiteral("Oak chair")});
        QCOMPARE(itemTexts(full, QStringLiteral("VendorCityLine")), QStringList{QStringLiteral("Hickory, NC  28601")});

        // Passing true hides the prices. No '$' may appear on any page, while quantities, cubes
        // (20 × 0.625 = 12.5) and weight (20 × 15 = 300) still print.
        Reports::PrintPurchaseOrder(qint32(po), 1, ReportMode::Preview, true);
        const PageModel &red = rec.last().doc->pages();
        QVERIFY(!texts(red).join(QLatin1Char(' ')).contains(QLatin1Char('$')));
        QCOMPARE(itemTexts(red, QStringLiteral("Quantity")), QStringList{QStringLiteral("20")});
        QCOMPARE(itemTexts(red, QStringLiteral("Received")), QStringList{QStringLiteral("5")});
        QCOMPARE(itemTexts(red, QStringLiteral("CubesExt")), QStringList{QStringLiteral("12.50")});
        QCOMPARE(itemTexts(red, QStringLiteral("TotalWeight")), QStringList{QStringLiteral("300.00")});
    }

    void receiptListsOnlyItsOwnLines()
    {
        const qint64 po = insert(QStringLiteral("INSERT INTO PurchaseOrder (Vendor, Status) VALUES ('Woodcraft', 'Open')"));
        // Each call inserts one receipt line. It binds the PO, the receipt date, the PODateCount,
        // the line number and quantity, and a PriceExt of quantity × 2; PriceEach is the literal
        // 2.
        auto receive = [&](const QString &when, int count, int line, int qty) {
            db::exec(QStringLiteral("INSERT INTO PurchaseOrderReceiptHistory (PO, ReceiptDate, PODateCount, ItemNumber, "
                                    "ItemName, Received, PriceEach, PriceExt) VALUES (?, ?, ?, ?, ?, ?, 2, ?)"),
                {po, when, count, line, QStringLiteral("Line %1").arg(line), qty, qty * 2});
        };
        // Only rows with date 2026-12-10 and count 2 belong to the printed receipt. That excludes
        // the count-1 row on the same day and the row on the 11th.
        receive(QStringLiteral("2026-12-10"), 1, 1, 3);
        receive(QStringLiteral("2026-12-10 15:45:00"), 2, 2, 7); // a time of day does not hide it
        receive(QStringLiteral("2026-12-10 15:45:00"), 2, 3, 1);
        receive(QStringLiteral("2026-12-11"), 1, 1, 9);
        fx::ReportRecorder rec;
        // PrintPOReceipt takes no copy count, and the run records a single copy.
        Reports::PrintPOReceipt(qint32(po), QDate(2026, 12, 10), 2, ReportMode::PrintNow);
        QCOMPARE(rec.last().mode, ReportMode::PrintNow);
        QCOMPARE(rec.last().copies, 1);
        const PageModel &m = rec.last().doc->pages();
        QCOMPARE(itemTexts(m, QStringLiteral("ItemName")), (QStringList{"Line 2", "Line 3"}));
        // The two matching lines give TotalReceived 7 + 1 = 8 and TotalExtension 14 + 2 = 16.
        QCOMPARE(itemTexts(m, QStringLiteral("TotalReceived")), QStringList{QStringLiteral("8")});
        QCOMPARE(itemTexts(m, QStringLiteral("TotalExtension")), QStringList{QStringLiteral("$16.00")});
        QCOMPARE(itemTexts(m, QStringLiteral("PODateCount")), QStringList{QStringLiteral("2")});
        QCOMPARE(itemTexts(m, QStringLiteral("ReceiptDate")), QStringList{QStringLiteral("12/10/2026")});
    }

    void purchaseOrderPermission()
    {
        // Replacing the database first gives this test a fresh database before the non-Admin
        // login.
        m_db.reset();
        m_db = std::make_unique<fx::TestDb>();
        fx::loginAs(QStringLiteral("User"));
        fx::ReportRecorder rec;
        fx::ScriptedMessages msgs;
        // The same message is expected twice, once for each refused report, in the order the two
        // print calls follow.
        msgs.expect(
            Answer::OK, QStringLiteral("You do not have permission to view this report."), QStringLiteral("Invalid Permission"));
        msgs.expect(
            Answer::OK, QStringLiteral("You do not have permission to view this report."), QStringLiteral("Invalid Permission"));
        Reports::PrintPOReceipt(1, QDate(2026, 12, 10), 1, ReportMode::PrintNow);
        Reports::PrintPurchaseOrder(1, 1, ReportMode::PrintNow, false);
        // Neither refused call produced a run.
        QVERIFY(rec.runs.isEmpty());
        QCOMPARE(msgs.seen().size(), 2);
        // Logging in again with the "Purchase Order Report" privilege lets the purchase order run.
        // It runs even though PO 1 has no rows here, as an unknown number only yields an empty
        // document.
        fx::loginAs(QStringLiteral("User"), {QStringLiteral("Purchase Order Report")}, QStringLiteral("buyer"));
        Reports::PrintPurchaseOrder(1, 1, ReportMode::PrintNow, false);
        QCOMPARE(rec.runs.size(), 1);
    }

    void documentPrintedAtOnceGoesToThePrinter()
    {
        const qint64 order = twoLineOrder();
        // No recorder is created here. The capture counts print dialogs and keeps each printed
        // document's copies, name and page texts.
        PrintCapture capture(false);
        fx::ScriptedMessages msgs;
        Reports::PrintSalesOrder(qint32(order), 3, ReportMode::PrintNow, QString());
        QCOMPARE(capture.dialogsShown(), 0);
        QCOMPARE(capture.documents().size(), 1);
        QCOMPARE(capture.documents()[0].copies, 3);
        QCOMPARE(capture.documents()[0].name, QStringLiteral("Sales Order %1").arg(order));
        // The first page of the printed document carries the default title.
        QVERIFY(capture.documents()[0].pages[0].contains(QStringLiteral("SALES ORDER")));
        QVERIFY(msgs.seen().isEmpty());
    }
};

// Generates main to run this class's slots. The included moc file is needed because the Q_OBJECT
// class is declared in a .cpp file.
QTEST_MAIN(tst_documents)
#include "tst_documents.moc"
