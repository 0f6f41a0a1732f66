// Users, their permissions and web access.
#include "db/tables/Tables.h"

namespace db::tables {

void admin(std::vector<TableDef> &t)
{
    t.push_back({QStringLiteral("User"), 1,
        {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("Name TEXT COLLATE NOCASE"),
            QStringLiteral("Address1 TEXT COLLATE NOCASE"), QStringLiteral("Address2 TEXT COLLATE NOCASE"),
            QStringLiteral("City TEXT COLLATE NOCASE"), QStringLiteral("State TEXT COLLATE NOCASE"),
            QStringLiteral("Zip TEXT COLLATE NOCASE"), QStringLiteral("Phone TEXT COLLATE NOCASE"),
            QStringLiteral("Fax TEXT COLLATE NOCASE"), QStringLiteral("Email TEXT COLLATE NOCASE"),
            QStringLiteral("Type TEXT COLLATE NOCASE"), QStringLiteral("Territory TEXT COLLATE NOCASE"),
            QStringLiteral("Inactive INTEGER DEFAULT 0"), QStringLiteral("DateEntered TEXT"),
            QStringLiteral("Username TEXT COLLATE NOCASE"), QStringLiteral("Password TEXT"),
            QStringLiteral("SalesOrderPrintQty INTEGER"), QStringLiteral("InvoicePrintQty INTEGER"),
            QStringLiteral("PackingSlipPrintQty INTEGER"), QStringLiteral("PickTicketPrintQty INTEGER"),
            QStringLiteral("WebPermission TEXT COLLATE NOCASE")},
        {},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS ixUserName ON \"User\" (Name)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS ixUserUsername ON \"User\" (Username)"),
            QStringLiteral("CREATE INDEX IF NOT EXISTS ixUserType ON \"User\" (Type)")},
        {}, QStringLiteral("User Entry window; login reads it")});

    t.push_back({QStringLiteral("Permission"), 1,
        {QStringLiteral("ID INTEGER PRIMARY KEY AUTOINCREMENT"), QStringLiteral("Name TEXT COLLATE NOCASE")}, {},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS ixPermissionName ON Permission (Name)")},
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
            QStringLiteral("INSERT INTO Permission (Name) VALUES ('Zone Entry')")},
        QStringLiteral("nothing (fixed rows)")});

    t.push_back({QStringLiteral("UserPermission"), 1, {QStringLiteral("UserID INTEGER"), QStringLiteral("PermissionID INTEGER")},
        {}, {QStringLiteral("CREATE INDEX IF NOT EXISTS ixUserPermissionUser ON UserPermission (UserID, PermissionID)")}, {},
        QStringLiteral("User Entry window")});

    t.push_back({QStringLiteral("UserType"), 1, {QStringLiteral("Name TEXT COLLATE NOCASE")}, {}, {},
        {QStringLiteral("INSERT INTO UserType (Name) VALUES ('Admin')"),
            QStringLiteral("INSERT INTO UserType (Name) VALUES ('Sales Rep')"),
            QStringLiteral("INSERT INTO UserType (Name) VALUES ('User')")},
        QStringLiteral("nothing (fixed rows)")});

    t.push_back({QStringLiteral("WebUserCustomers"), 1,
        {QStringLiteral("UserID INTEGER"), QStringLiteral("CustomerName TEXT COLLATE NOCASE")}, {},
        {QStringLiteral("CREATE INDEX IF NOT EXISTS ixWebUserCustomersUser ON WebUserCustomers (UserID)")}, {},
        QStringLiteral("User Entry window; read by the web application")});
}

} // namespace db::tables
