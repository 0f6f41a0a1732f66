// The stock reports, the administrative listings, the search printouts and the item listings.
#include "reports/Reports.h"
#include "reports/BCMod.h"
#include "reports/ReportRun.h"
#include "reports/core/ItemReports.h"
#include "reports/core/ListingQueries.h"
#include "reports/core/SearchQueries.h"
#include "db/RowReader.h"
#include "platform/MainWindow.h"
#include "platform/core/AppState.h"

using report::ReportDocument;

namespace Reports {

namespace {
// The permission name is set only when one is given; the administrative listings pass theirs, and
// the other reports pass none. The mode keeps the Options default.
ReportRun::Options preview(const char *layout, const char *permission = nullptr)
{
    ReportRun::Options o;
    o.layout = QLatin1String(layout);
    if (permission)
        o.permission = QLatin1String(permission);
    return o;
}

// Shared body of the administrative listings: the query factory is called inside the callback,
// during ReportRun's run rather than before it, and its rows are the report's only data.
void listing(const char *layout, const char *permission, const std::function<QSqlQuery()> &query)
{
    ReportRun::run(preview(layout, permission), [&](ReportDocument &doc) {
        QSqlQuery q = query();
        doc.bind(q);
    });
}

// The text element every selection-based report here writes its selection into: an item, a
// location, or a quoted location list.
const QString kSelection = QStringLiteral("SelectionText");
} // namespace

void PrintItemHistory(qint32 item, const QString &itemName, const QString &location)
{
    ReportRun::run(preview("crptItemHistoryReport"), [&](ReportDocument &doc) {
        QSqlQuery q = ItemReports::itemHistory(item, location);
        doc.bind(q);
        // The header shows the item name and the location joined by " - ".
        doc.setText(kSelection, itemName + QStringLiteral(" - ") + location);
    });
}

void PrintReorder(const QString &location)
{
    ReportRun::run(preview("crptReorderReport"), [&](ReportDocument &doc) {
        QSqlQuery q = ItemReports::reorder(location);
        doc.bind(q);
        doc.setText(kSelection, location);
    });
}

void PrintAvailableInventory(const QStringList &locations, bool showZero, bool orderByName)
{
    ReportRun::run(preview("crptAvailableInventoryReport"), [&](ReportDocument &doc) {
        QSqlQuery q = ItemReports::availableInventory(locations, orderByName);
        doc.bind(q);
        // The header lists the chosen locations as quotedList formats them, in the order they came
        // from the window.
        doc.setText(kSelection, ItemReports::quotedList(locations));
        // Hiding zero stock suppresses section 7 for rows whose Available formula converts to
        // exactly 0; a value that does not convert to a number also gives 0 and is hidden.
        if (!showZero)
            doc.setSectionSuppression(
                7, [](const report::RowContext &r) { return r.formula(QStringLiteral("Available")).toDouble() == 0; });
    });
}

void PrintCategoryListing()
{
    // A plain function pointer converts to the std::function the listing helper takes.
    listing("crptCategoryListing", "Category Listing Report", &ListingQueries::categories);
}

void PrintCustomerListing(bool all)
{
    // all picks every customer; false keeps the Active selection.
    listing("crptCustomerListing", "Customer Listing Report",
        [all] { return ListingQueries::customers(all ? ListingQueries::Customers::All : ListingQueries::Customers::Active); });
}

void PrintCustomerContact()
{
    // The contact report runs under the same permission name as the customer listing and uses the
    // customer query with the Contacts selection.
    listing("crptCustomerContact", "Customer Listing Report",
        [] { return ListingQueries::customers(ListingQueries::Customers::Contacts); });
}

void PrintLocationListing()
{
    listing("crptLocationListing", "Location Listing Report", &ListingQueries::locations);
}

void PrintSalesRepListing()
{
    listing("crptSalesRepListing", "Sales Rep Listing Report", &ListingQueries::salesReps);
}

void PrintSalesTypeListing()
{
    listing("crptSalesTypeListing", "Sales Type Listing Report", &ListingQueries::salesTypes);
}

void PrintTermsListing()
{
    listing("crptTermsListing", "Terms Listing Report", &ListingQueries::terms);
}

void PrintUserPrivilegeListing()
{
    listing("crptUserPrivilegeList", "User/Privilege Listing Report", &ListingQueries::userPrivileges);
}

void PrintVendorListing()
{
    listing("crptVendorListing", "Vendor Listing Report", &ListingQueries::vendors);
}

namespace {
// An order without lines (or without shipments) shows its header only.
void hideEmptyDetail(ReportDocument &doc, const char *key)
{
    const QString field = QLatin1String(key);
    const auto &sections = doc.layout().sections;
    // Section numbers given to setSectionSuppression are one-based, so the section at index i is
    // number i + 1: a Detail section at index 3 becomes section 4. Each Detail section found gets
    // the same null test on the key field.
    for (size_t i = 0; i < sections.size(); ++i)
        if (sections[i].kind == report::SectionKind::Detail)
            doc.setSectionSuppression(int(i) + 1, [field](const report::RowContext &r) { return r.field(field).isNull(); });
}
} // namespace

void PrintOrderSearchLong(const OrderSearchCriteria &criteria)
{
    ReportRun::run(preview("crptSalesOrderNavReport"), [&](ReportDocument &doc) {
        const SearchQueries::Statement st = SearchQueries::orderSearchLongStatement(criteria);
        db::RowReader rows(st.sql, st.binds);
        doc.bind(rows);
        // The long order search keys its empty-detail test on ItemNumber, so orders without lines
        // print their header only.
        hideEmptyDetail(doc, "ItemNumber");
    });
}

void PrintOrderSearchShort(const OrderSearchCriteria &criteria)
{
    ReportRun::run(preview("crptSalesOrderNavShortReport"), [&](ReportDocument &doc) {
        const SearchQueries::Statement st = SearchQueries::orderSearchShortStatement(criteria);
        db::RowReader rows(st.sql, st.binds);
        doc.bind(rows);
        // The short search lists shipments, so its detail rows are keyed on Shipment.ID instead.
        hideEmptyDetail(doc, "Shipment.ID");
    });
}

void PrintShipmentSearch(const ShipmentSearchCriteria &criteria)
{
    ReportRun::run(preview("crptShipmentNavReport"), [&](ReportDocument &doc) {
        const SearchQueries::Statement st = SearchQueries::shipmentSearchStatement(criteria);
        db::RowReader rows(st.sql, st.binds);
        doc.bind(rows);
        hideEmptyDetail(doc, "ItemNumber");
    });
}

void PrintItemPriceList(const QList<qint32> &items)
{
    ReportRun::run(preview("crptItemListing"), [&](ReportDocument &doc) {
        QSqlQuery q = ItemReports::itemPriceList(items);
        doc.bind(q);
        // Only layouts that have a LogoText element get the company name; without the check,
        // setText would name an element that is not there.
        if (doc.layout().element(QStringLiteral("LogoText")))
            doc.setText(QStringLiteral("LogoText"), AppState::CompanySettings.Name);
    });
}

void PrintItemDetail()
{
    ReportRun::run(preview("crptItemDetailReport"), [&](ReportDocument &doc) {
        QSqlQuery q = ItemReports::itemDetail();
        doc.bind(q);
    });
}

void PrintItemSalesOrders(qint32 item, const QString &itemName)
{
    ReportRun::run(preview("crptItemNavSOReport"), [&](ReportDocument &doc) {
        QSqlQuery q = ItemReports::itemSalesOrders(item);
        doc.bind(q);
        doc.setText(kSelection, itemName);
    });
}

// Names the procedures the main window can call by name. The customer listing is the only one that
// takes an argument, a QVariant read with toBool. The inventory tags procedure from BCMod is
// registered here as well.
void registerProcedures()
{
    MainWindow::registerProcedure(QStringLiteral("Reports.PrintCategoryListing"), &PrintCategoryListing);
    MainWindow::registerProcedure(QStringLiteral("Reports.PrintCustomerListing"),
        MainWindow::Procedure([](const QVariant &all) { PrintCustomerListing(all.toBool()); }));
    MainWindow::registerProcedure(QStringLiteral("Reports.PrintCustomerContact"), &PrintCustomerContact);
    MainWindow::registerProcedure(QStringLiteral("Reports.PrintLocationListing"), &PrintLocationListing);
    MainWindow::registerProcedure(QStringLiteral("Reports.PrintSalesRepListing"), &PrintSalesRepListing);
    MainWindow::registerProcedure(QStringLiteral("Reports.PrintSalesTypeListing"), &PrintSalesTypeListing);
    MainWindow::registerProcedure(QStringLiteral("Reports.PrintTermsListing"), &PrintTermsListing);
    MainWindow::registerProcedure(QStringLiteral("Reports.PrintUserPrivilegeListing"), &PrintUserPrivilegeListing);
    MainWindow::registerProcedure(QStringLiteral("Reports.PrintVendorListing"), &PrintVendorListing);
    MainWindow::registerProcedure(QStringLiteral("Reports.PrintItemDetail"), &PrintItemDetail);
    MainWindow::registerProcedure(QStringLiteral("BCMod.PrintInventoryTags"), &BCMod::PrintInventoryTags);
}

} // namespace Reports
