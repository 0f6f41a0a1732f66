// The administrative listings through the menu, and the navigators' search printouts.
#include "Fixture.h"
#include "ReportRecorder.h"
#include "SalesData.h"

#include "db/Database.h"
#include "reports/Reports.h"
#include "reports/core/SearchQueries.h"
#include "shell/MDI.h"

#include <QAction>

using Msg::Answer;
using SearchQueries::OrderSearch;

namespace {
// Runs the statement with its binds and returns the id the database gave the new row, so each test
// can refer to the rows it just made.
qint64 insert(const QString &sql, const QVariantList &binds = {})
{
    return db::lastInsertId(db::exec(sql, binds));
}

// Reads one field's values from the document's data table, row by row, in the order the report's
// query returned them. A null value becomes an empty string, which compares equal to the QString()
// entries in the expected lists.
QStringList column(const report::ReportDocument &doc, const QString &field)
{
    QStringList out;
    const int f = doc.layout().fieldIndex(field);
    for (int r = 0; r < doc.data().rowCount(); ++r)
        out << doc.data().value(r, f).toString();
    return out;
}

// Gathers the texts of every item on every page, in page order, so a test can check what was
// actually printed rather than what the data table holds.
QStringList allTexts(const report::ReportDocument &doc)
{
    QStringList out;
    for (const report::Page &p : doc.pages().pages)
        out += p.texts();
    return out;
}

// Adds a customer. With no rep given, the bound QVariant is null, so the customer has no sales
// rep. Zone and ship state are only set by the order-search tests.
qint64 customer(
    const QString &name, int inactive = 0, const QVariant &rep = {}, const QString &zone = {}, const QString &shipState = {})
{
    return insert(QStringLiteral("INSERT INTO Customer (Name, Inactive, SalesRep, Zone, ShipState) VALUES (?, ?, ?, ?, ?)"),
        {name, inactive, rep, zone, shipState});
}

qint64 order(const QString &cust, const QString &reference, const QString &date, const QString &status = QStringLiteral("Open"),
    const QVariant &rep = {})
{
    return insert(QStringLiteral("INSERT INTO Orders (Customer, OrderNumber, OrderDate, Status, SalesRep, Total) "
                                 "VALUES (?, ?, ?, ?, ?, 10)"),
        {cust, reference, date, status, rep});
}
} // namespace

// Each test gets a fresh test database from init() and drops it in cleanup(), so rows made by one
// test never reach the next.
class tst_listings : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init() { m_db = std::make_unique<fx::TestDb>(); }
    void cleanup() { m_db.reset(); }

    // Each row pairs a menu command with the permission that must unlock it and the layout it must
    // preview. Both customer listings and the contact listing depend on the one Customer Listing
    // permission.
    void menuCommands_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("permission");
        QTest::addColumn<QString>("layout");
        QTest::newRow("categories") << "CategoryListing"
                                    << "Category Listing Report"
                                    << "crptCategoryListing";
        QTest::newRow("customers, all") << "CustomerListing"
                                        << "Customer Listing Report"
                                        << "crptCustomerListing";
        QTest::newRow("customers, active") << "CustomerListingActive"
                                           << "Customer Listing Report"
                                           << "crptCustomerListing";
        QTest::newRow("contacts") << "CustomerContact"
                                  << "Customer Listing Report"
                                  << "crptCustomerContact";
        QTest::newRow("locations") << "LocationListing"
                                   << "Location Listing Report"
                                   << "crptLocationListing";
        QTest::newRow("sales reps") << "SalesRepListing"
                                    << "Sales Rep Listing Report"
                                    << "crptSalesRepListing";
        QTest::newRow("sales types") << "SalesTypeListing"
                                     << "Sales Type Listing Report"
                                     << "crptSalesTypeListing";
        QTest::newRow("terms") << "TermsListing"
                               << "Terms Listing Report"
                               << "crptTermsListing";
        QTest::newRow("users") << "UserPrivilegeListing"
                               << "User/Privilege Listing Report"
                               << "crptUserPrivilegeList";
        QTest::newRow("vendors") << "VendorListing"
                                 << "Vendor Listing Report"
                                 << "crptVendorListing";
    }

    // The command stays enabled for a plain user, so the menu does not hide it. The refusal comes
    // from the run itself: an exclamation message and no recorded report. Once granted, the same
    // command previews the expected layout once.
    void menuCommands()
    {
        QFETCH(QString, command);
        QFETCH(QString, permission);
        QFETCH(QString, layout);
        // The id returned by the login is the one the grant below needs.
        const int user = fx::loginAs(QStringLiteral("User"));
        QVERIFY(m_db->mdi()->commandAction(command)->isEnabled());
        fx::ScriptedMessages msgs;
        fx::ReportRecorder rec;
        // Scripts the answer to the one refusal message the first run must show.
        msgs.expect(
            Answer::OK, QStringLiteral("You do not have permission to view this report."), QStringLiteral("Invalid Permission"));
        m_db->mdi()->runCommand(command);
        QCOMPARE(msgs.seen().last().icon, Msg::Icon::Exclamation);
        QVERIFY(rec.runs.isEmpty());
        fx::grant(user, permission);
        m_db->mdi()->runCommand(command);
        QCOMPARE(rec.runs.size(), 1);
        QCOMPARE(rec.last().layout, layout);
        QCOMPARE(rec.last().mode, ReportMode::Preview);
        // An administrator passes without the permission.
        fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("boss"));
        m_db->mdi()->runCommand(command);
        QCOMPARE(rec.runs.size(), 2);
        // Still one message: only the plain user's first attempt was refused. The administrator's
        // run needed no grant.
        QCOMPARE(msgs.seen().size(), 1);
    }

    // Zeta (active) and Alpha (inactive) belong to Rita. Beta has no rep. Gone Rep points at user
    // id 9999, which no user has.
    void customerListings()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const int rep = fx::addUser(
            QStringLiteral("Rita"), QStringLiteral("rita"), QStringLiteral("pw"), QStringLiteral("Sales Rep"));
        customer(QStringLiteral("Zeta"), 0, rep);
        customer(QStringLiteral("Alpha"), 1, rep);
        customer(QStringLiteral("Beta"), 0);
        customer(QStringLiteral("Gone Rep"), 0, 9999);
        fx::ReportRecorder rec;
        // With true the inactive customer is listed. Gone Rep still appears with an empty rep
        // name, so a dangling rep id does not drop a customer. The customers without a rep name
        // come first, and Alpha follows Zeta although its name sorts first.
        Reports::PrintCustomerListing(true);
        QCOMPARE(column(*rec.last().doc, QStringLiteral("Customer.Name")),
            (QStringList{QStringLiteral("Beta"), QStringLiteral("Gone Rep"), QStringLiteral("Zeta"), QStringLiteral("Alpha")}));
        QCOMPARE(column(*rec.last().doc, QStringLiteral("User.Name")),
            (QStringList{QString(), QString(), QStringLiteral("Rita"), QStringLiteral("Rita")}));
        QVERIFY(rec.last().doc->layout().orientation == QPageLayout::Landscape);
        // With false only the three active customers remain, in the same order as above.
        Reports::PrintCustomerListing(false);
        QCOMPARE(column(*rec.last().doc, QStringLiteral("Customer.Name")),
            (QStringList{QStringLiteral("Beta"), QStringLiteral("Gone Rep"), QStringLiteral("Zeta")}));
        Reports::PrintCustomerContact();
        // Three rows for the four customers, the same count as the active listing.
        QCOMPARE(rec.last().doc->data().rowCount(), 3);
    }

    // The user listing gives one row per permission a user holds, plus one row with an empty
    // permission for a user who holds none. Rita, added as a Sales Rep, is left out. Clerk's two
    // permissions come in name order, not in the order they were granted.
    void userAndSalesRepListingsHoldNoPassword()
    {
        fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("adm"));
        fx::addUser(QStringLiteral("Nobody"), QStringLiteral("nob"), QStringLiteral("pw1"), QStringLiteral("User"));
        fx::addUser(QStringLiteral("Clerk"), QStringLiteral("clerk"), QStringLiteral("pw2"), QStringLiteral("User"),
            {QStringLiteral("Order Entry"), QStringLiteral("Item Entry")});
        fx::addUser(QStringLiteral("Rita"), QStringLiteral("rita"), QStringLiteral("pw3"), QStringLiteral("Sales Rep"), {}, true);
        fx::ReportRecorder rec;
        Reports::PrintUserPrivilegeListing();
        const auto &users = *rec.last().doc;
        QCOMPARE(column(users, QStringLiteral("User.Name")),
            (QStringList{QStringLiteral("adm"), QStringLiteral("Clerk"), QStringLiteral("Clerk"), QStringLiteral("Nobody")}));
        QCOMPARE(column(users, QStringLiteral("Permission.Name")),
            (QStringList{QString(), QStringLiteral("Item Entry"), QStringLiteral("Order Entry"), QString()}));
        // One group header per user.
        QCOMPARE(users.pages().itemsNamed(QStringLiteral("Username")).size(), size_t(3));

        Reports::PrintSalesRepListing();
        const auto &reps = *rec.last().doc;
        // Only the Sales Rep user is listed by the sales rep listing.
        QCOMPARE(column(reps, QStringLiteral("Name")), QStringList{QStringLiteral("Rita")});
        // The layout has a Password field, but the query leaves it null.
        QVERIFY(reps.data().value(0, reps.layout().fieldIndex(QStringLiteral("Password"))).isNull());
        // Neither the username given for Rita nor the stored password value appears in any printed
        // text.
        QVERIFY(!allTexts(reps).contains(QStringLiteral("rita")));
        const QString stored = db::scalar(QStringLiteral("SELECT Password FROM \"User\" WHERE Username = 'rita'")).toString();
        for (const QString &t : allTexts(reps))
            QVERIFY(!t.contains(stored));
    }

    // The "Inactive" column was printed past the right margin, cut at the paper's edge.
    void salesRepListingStaysWithinTheMargins()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::addUser(QStringLiteral("Rita"), QStringLiteral("rita"), QStringLiteral("pw"), QStringLiteral("Sales Rep"), {}, true);
        fx::ReportRecorder rec;
        Reports::PrintSalesRepListing();
        const report::ReportDocument &doc = *rec.last().doc;
        const report::PageModel &m = doc.pages();
        const QMarginsF margins = doc.layout().margins;
        // Every item on the first page must lie between the left margin and the page width minus
        // the right margin. The 0.01 allowance absorbs floating-point rounding in the layout.
        for (const report::Item &it : m.pages[0].items()) {
            QVERIFY2(it.rect.left() >= margins.left() - 0.01, qPrintable(it.element));
            QVERIFY2(it.rect.right() <= m.pageSize.width() - margins.right() + 0.01, qPrintable(it.element));
        }
        QCOMPARE(m.itemsNamed(QStringLiteral("hdrInactive")).front()->text, QStringLiteral("Inactive"));
        // The true passed to addUser prints as Yes under the Inactive header.
        QCOMPARE(m.itemsNamed(QStringLiteral("Inactive")).front()->text, QStringLiteral("Yes"));
    }

    // Inserted as Zulu, Alpha, Mike, and listed the same way, not sorted by name.
    void vendorsInStoredOrder()
    {
        fx::loginAs(QStringLiteral("Admin"));
        for (const char *v : {"Zulu", "Alpha", "Mike"})
            db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES (?)"), {QLatin1String(v)});
        fx::ReportRecorder rec;
        Reports::PrintVendorListing();
        QCOMPARE(column(*rec.last().doc, QStringLiteral("Name")),
            (QStringList{QStringLiteral("Zulu"), QStringLiteral("Alpha"), QStringLiteral("Mike")}));
    }

    // Each row gives a search, the WHERE text it must build, and the binds in placeholder order.
    // An empty search builds no clause at all.
    void orderCriteria_data()
    {
        QTest::addColumn<OrderSearch>("search");
        QTest::addColumn<QString>("where");
        QTest::addColumn<QVariantList>("binds");
        QTest::newRow("none") << OrderSearch{} << QString() << QVariantList{};
        OrderSearch dates;
        dates.dateFlag = 1;
        dates.from = QDate(2026, 12, 1);
        dates.to = QDate(2026, 12, 31);
        // The end date is bound as the following day with a strict less-than. A to-date of
        // 2026-12-31 binds 2027-01-01, so every time of day on the last day is included.
        QTest::newRow("dates alone") << dates << " WHERE Orders.OrderDate >= ? AND Orders.OrderDate < ?"
                                     << QVariantList{"2026-12-01", "2027-01-01"};
        OrderSearch flag2 = dates;
        flag2.dateFlag = 2;
        // Date flag 2 with dates set adds no date clause, and nothing else is set here, so the
        // whole criteria are empty.
        QTest::newRow("date flag 2") << flag2 << QString() << QVariantList{};
        OrderSearch all = dates;
        all.customer = QStringLiteral("Bob's Beds");
        all.orderNumber = QStringLiteral("50%");
        all.statuses = QStringList{QStringLiteral("Open"), QStringLiteral("Void")};
        all.state = QStringLiteral("OH");
        all.zone = QStringLiteral("East");
        all.salesRep = QStringLiteral("7");
        // The clause order is fixed by the code, not by the order the fields were set: state is
        // set before zone but filtered after it. Each status gets its own placeholder. The order
        // number becomes a contains-match with its own % escaped: 50% binds as %50\%%. The sales
        // rep text 7 binds as the number 7.
        QTest::newRow("all, in order")
            << all
            << " WHERE Orders.Customer = ? AND Orders.Status IN (?,?) AND Orders.OrderDate >= ? AND Orders.OrderDate < ?"
               " AND Orders.OrderNumber LIKE ? ESCAPE '\\' AND Customer.Zone = ? AND Customer.ShipState = ?"
               " AND Orders.SalesRep = ?"
            << QVariantList{"Bob's Beds", "Open", "Void", "2026-12-01", "2027-01-01", "%50\\%%", "East", "OH", qint64(7)};
    }

    void orderCriteria()
    {
        QFETCH(OrderSearch, search);
        QFETCH(QString, where);
        QFETCH(QVariantList, binds);
        const SearchQueries::Criteria c = SearchQueries::orderCriteria(search);
        QCOMPARE(c.sql, where);
        QCOMPARE(c.binds, binds);
        // The same search is run against the test database, so the built clause must also be valid
        // for the schema.
        SearchQueries::orderSearchLong(search); // runs
    }

    void orderPrintoutsFindWhatTheCriteriaSay()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const int rep = fx::addUser(
            QStringLiteral("Rita"), QStringLiteral("rita"), QStringLiteral("x"), QStringLiteral("Sales Rep"));
        customer(QStringLiteral("Bob's Beds"), 0, {}, QStringLiteral("East"), QStringLiteral("OH"));
        customer(QStringLiteral("O'Brien"), 0, {}, QStringLiteral("West"), QStringLiteral("CA"));
        // Order three has three lines and two shipments. Its 16:00 time on the last day of the
        // month is what the date search further down must still include.
        const qint64 three = order(QStringLiteral("Bob's Beds"), QStringLiteral("50%OFF"), QStringLiteral("2026-12-31 16:00:00"),
            QStringLiteral("Open"), rep);
        for (int line = 1; line <= 3; ++line)
            sales::addLine(three, line, 2, 0, 0, QStringLiteral("Thing"));
        db::exec(
            QStringLiteral(
                "INSERT INTO Shipment (OrderID, Customer, ShipDate, ShipTo) VALUES (?, 'Bob''s Beds', '2026-12-02', 'Dock 1')"),
            {three});
        db::exec(
            QStringLiteral(
                "INSERT INTO Shipment (OrderID, Customer, ShipDate, ShipTo) VALUES (?, 'Bob''s Beds', '2026-12-03', 'Dock 2')"),
            {three});
        // The bare order has no lines and no shipments. Its number 500FF has zeros where the other
        // has %, so a literal % must not match it.
        const qint64 bare = order(QStringLiteral("O'Brien"), QStringLiteral("500FF"), QStringLiteral("2026-11-30"));
        fx::ReportRecorder rec;

        Reports::PrintOrderSearchLong({});
        // The long printout has one row per order line, and a single row for an order without
        // lines.
        QCOMPARE(column(*rec.last().doc, QStringLiteral("ID")),
            (QStringList{QString::number(three), QString::number(three), QString::number(three), QString::number(bare)}));
        // The order without lines shows its header only.
        QCOMPARE(rec.last().doc->pages().itemsNamed(QStringLiteral("ItemName")).size(), size_t(3));
        // One order-number item per order, and one item name per order line: the bare order adds
        // no item name.
        QCOMPARE(rec.last().doc->pages().itemsNamed(QStringLiteral("OrderNumber")).size(), size_t(2));
        Reports::PrintOrderSearchShort({});
        // The short printout has one row per shipment, and one row with an empty ShipTo for the
        // bare order.
        QCOMPARE(column(*rec.last().doc, QStringLiteral("Orders.ID")),
            (QStringList{QString::number(three), QString::number(three), QString::number(bare)}));
        QCOMPARE(column(*rec.last().doc, QStringLiteral("ShipTo")), (QStringList{"Dock 1", "Dock 2", QString()}));

        OrderSearch s;
        s.orderNumber = QStringLiteral("50%");
        Reports::PrintOrderSearchShort(s);
        // The % is matched literally: only 50%OFF is found, once for each of its two shipments,
        // and 500FF is not.
        QCOMPARE(column(*rec.last().doc, QStringLiteral("OrderNumber")), (QStringList{"50%OFF", "50%OFF"}));
        s = {};
        s.customer = QStringLiteral("O'Brien");
        Reports::PrintOrderSearchLong(s);
        QCOMPARE(column(*rec.last().doc, QStringLiteral("ID")), QStringList{QString::number(bare)});
        s = {};
        s.dateFlag = 1;
        s.from = s.to = QDate(2026, 12, 31); // a stored time of day on the last day counts
        s.zone = QStringLiteral("East");
        s.state = QStringLiteral("OH");
        s.salesRep = QString::number(rep);
        s.statuses = {QStringLiteral("Open")};
        Reports::PrintOrderSearchLong(s);
        QCOMPARE(rec.last().doc->data().rowCount(), 3);
        // A name in place of the rep's id matches nothing, yet a printout with its title is still
        // produced.
        s.salesRep = QStringLiteral("Rita");
        Reports::PrintOrderSearchLong(s);
        QCOMPARE(rec.last().doc->data().rowCount(), 0);
        QVERIFY(allTexts(*rec.last().doc).contains(QStringLiteral("SALES ORDER SEARCH")));
    }

    void shipmentPrintout()
    {
        fx::loginAs(QStringLiteral("Admin"));
        customer(QStringLiteral("Acme"));
        const qint64 o = order(QStringLiteral("Acme"), QStringLiteral("R-1"), QStringLiteral("2026-12-01"));
        sales::addLine(o, 1, 5, 0, 0, QStringLiteral("Chair"));
        sales::addLine(o, 2, 2, 0, 0, QStringLiteral("Table"));
        const qint64 first = sales::addShipment(o);
        sales::addShipmentLine(first, o, 1, 5);
        sales::addShipmentLine(first, o, 2, 2);
        const qint64 reversal = sales::addShipment(o);
        sales::addShipmentLine(reversal, o, 1, -5);
        fx::ReportRecorder rec;
        SearchQueries::ShipmentSearch s;
        s.orderNumber = QStringLiteral("R-");
        s.dateFlag = 1;
        s.from = s.to = QDate(2026, 12, 2);
        // The order-number search is a partial match on R-. The expected rows show the shipments
        // made here fall on December 2.
        Reports::PrintShipmentSearch(s);
        const auto &doc = *rec.last().doc;
        QCOMPARE(column(doc, QStringLiteral("Shipment.ID")),
            (QStringList{QString::number(first), QString::number(first), QString::number(reversal)}));
        QCOMPARE(column(doc, QStringLiteral("Shipped")), (QStringList{"5", "2", "-5"}));
        QCOMPARE(column(doc, QStringLiteral("ItemName")), (QStringList{"Chair", "Table", "Chair"}));
        s.from = s.to = QDate(2026, 12, 3);
        Reports::PrintShipmentSearch(s);
        // A day with no shipments gives an empty data table.
        QCOMPARE(rec.last().doc->data().rowCount(), 0);
    }
};

QTEST_MAIN(tst_listings)
#include "tst_listings.moc"
