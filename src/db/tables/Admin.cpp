// Users, their permissions and web access.
#include "db/tables/Kinds.h"
#include "db/tables/Tables.h"

namespace db::tables {

// Appends the admin tables' definitions to t in the order written, after any already there; t is
// not cleared.
void admin(std::vector<TableDef> &t)
{
    // The User row's key is its ID column. Password uses the plainText kind while the other text
    // columns use text. There are three single-column indexes, on Name, Username and Type; the
    // fourth argument, an empty list, stays empty for every table here.
    t.push_back(table(1, QStringLiteral("User"),
        {autoKey(QStringLiteral("ID")), text(QStringLiteral("Name")), text(QStringLiteral("Address1")),
            text(QStringLiteral("Address2")), text(QStringLiteral("City")), text(QStringLiteral("State")),
            text(QStringLiteral("Zip")), text(QStringLiteral("Phone")), text(QStringLiteral("Fax")),
            text(QStringLiteral("Email")), text(QStringLiteral("Type")), text(QStringLiteral("Territory")),
            flag(QStringLiteral("Inactive")), date(QStringLiteral("DateEntered")), text(QStringLiteral("Username")),
            plainText(QStringLiteral("Password")), whole(QStringLiteral("SalesOrderPrintQty")),
            whole(QStringLiteral("InvoicePrintQty")), whole(QStringLiteral("PackingSlipPrintQty")),
            whole(QStringLiteral("PickTicketPrintQty")), text(QStringLiteral("WebPermission"))},
        {},
        {index({QStringLiteral("Name")}), index({QStringLiteral("Username")}), index({QStringLiteral("Type")})},
        QStringLiteral("User Entry window; login reads it")));

    // One fixed row is inserted for each of the 47 permission names, listed alphabetically. Each
    // insert gives only Name and leaves ID to the table's key column. A new permission needs its
    // own INSERT in this list.
    t.push_back(table(1, QStringLiteral("Permission"), {autoKey(QStringLiteral("ID")), text(QStringLiteral("Name"))}, {},
        {index({QStringLiteral("Name")})}, QStringLiteral("nothing (fixed rows)"),
        {QStringLiteral("INSERT INTO Permission (Name) VALUES ('Available Inventory Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Category Entry')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Category Listing Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Company Info')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Customer Entry')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Customer Listing Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Customer Name Change')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Customer Statement Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('DB Maint')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Delete Payments')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Inventory Adjustment')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Invoice Navigator')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Invoice Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Item Detail Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Item Entry')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Item History Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Item Price List Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Location Entry')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Location Listing Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Open Invoices Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Order Entry')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Order Navigator')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Packing Slip Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Paymentmethod Entry')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Pick Ticket Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('ProductCategoryForContainer Entry')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Purchase Order Entry')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Purchase Order Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Receive Payment')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Sales By Customer')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Sales By Item')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Sales By Rep')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Sales Order Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Sales Rep Listing Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Sales Type Listing Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Shipment Entry')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Shipmethod Entry')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('State Entry')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Terms Entry')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Terms Listing Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Territory Entry')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('User Entry')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('User/Privilege Listing Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Vendor Entry')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Vendor Listing Report')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Vendor Name Change')"),
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Zone Entry')")}));

    // Each row pairs a user's ID with a permission's ID and has no key of its own. The one index
    // leads with UserID, so a lookup by user alone can use it. Nothing here declares the pair
    // unique.
    t.push_back(table(1, QStringLiteral("UserPermission"), {whole(QStringLiteral("UserID")), whole(QStringLiteral("PermissionID"))},
        {}, {namedIndex(QStringLiteral("ixUserPermissionUser"), {QStringLiteral("UserID"), QStringLiteral("PermissionID")})},
        QStringLiteral("User Entry window")));

    // The table has only a Name column, with no key and no index. Its three fixed rows are
    // inserted by name. User.Type is a text column, not a number referring to these rows.
    t.push_back(table(1, QStringLiteral("UserType"), {text(QStringLiteral("Name"))}, {}, {}, QStringLiteral("nothing (fixed rows)"),
        {QStringLiteral("INSERT INTO UserType (Name) VALUES ('Admin')"),
            QStringLiteral("INSERT INTO UserType (Name) VALUES ('Sales Rep')"),
            QStringLiteral("INSERT INTO UserType (Name) VALUES ('User')")}));

    // Each row names a customer by its text name rather than by a number. The index covers UserID
    // only, so a user's rows are found by it and a customer's rows are not.
    t.push_back(table(1, QStringLiteral("WebUserCustomers"),
        {whole(QStringLiteral("UserID")), text(QStringLiteral("CustomerName"))}, {},
        {namedIndex(QStringLiteral("ixWebUserCustomersUser"), {QStringLiteral("UserID")})},
        QStringLiteral("User Entry window; read by the web application")));
}

} // namespace db::tables
