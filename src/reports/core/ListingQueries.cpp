/*
 * Runs the fixed SELECT statements of the administrative listings and returns each query unread.
 * Every listing but vendors breaks ties in the name by ID, so rows of equal name come back in one
 * order from run to run. Two helpers splice in the User table's name and dotted column aliases
 * through db::ident, and customers appends its filter and order to one shared column list picked
 * by the enum.
 */
#include "reports/core/ListingQueries.h"
#include "db/Database.h"
#include "platform/core/UserStanding.h"

namespace ListingQueries {

namespace {
// The User table's name as db::ident renders it, spliced wherever the statements name that table.
QString user()
{
    return db::ident(QStringLiteral("User"));
}
// An alias whose name is the dotted text given: as("User.Name") names the column User.Name, so two
// Name columns in one row keep different names.
QString as(const char *name)
{
    return QStringLiteral(" AS ") + db::ident(QLatin1String(name));
}
} // namespace

QSqlQuery categories()
{
    return db::exec(QStringLiteral("SELECT ID, Name FROM Category ORDER BY Name, ID"));
}

QSqlQuery locations()
{
    return db::exec(QStringLiteral("SELECT ID, Name, Description, Address1, Address2, City, State, Zip FROM Location "
                                   "ORDER BY Name, ID"));
}

QSqlQuery terms()
{
    return db::exec(QStringLiteral("SELECT ID, Name, Description, DueDays, DiscountDays, Discount FROM Term "
                                   "ORDER BY Name, ID"));
}

QSqlQuery salesTypes()
{
    return db::exec(QStringLiteral("SELECT ID, Name, Description FROM SalesType ORDER BY Name, ID"));
}

QSqlQuery salesReps()
{
    // The listing never carries a password: its place is taken by NULL. A rep's standing as
    // every reader takes it (ordered by it: an ORDER BY name is the output column's first).
    return db::exec(QStringLiteral("SELECT ID, Name, Address1, Address2, City, State, Zip, Phone, Fax, Email, Type, "
                                   "Territory, %2 AS Inactive, DateEntered, Username, NULL AS Password FROM %1 "
                                   "WHERE Type = 'Sales Rep' ORDER BY Inactive, Name, ID")
                        .arg(user(), UserStanding::inactiveColumn()));
}

// Only the layout's columns are selected; the ID that orders the rows is not among them.
QSqlQuery vendors()
{
    return db::exec(QStringLiteral("SELECT Name, Address1, Address2, City, State, Zip, Country, Phone, Fax, Email, "
                                   "Website FROM Vendor ORDER BY Vendor.ID"));
}

// The two left joins keep a user with no permission as one row with a null permission name; a user
// with three permissions gives three rows.
QSqlQuery userPrivileges()
{
    return db::exec(QStringLiteral("SELECT %1.Name%2, %1.Username, %1.Type, Permission.Name%3 "
                                   "FROM (%1 LEFT JOIN UserPermission ON %1.ID = UserPermission.UserID) "
                                   "LEFT JOIN Permission ON UserPermission.PermissionID = Permission.ID "
                                   "WHERE %1.Type <> 'Sales Rep' ORDER BY %1.Name, %1.ID, Permission.Name")
                        .arg(user(), as("User.Name"), as("Permission.Name")));
}

QSqlQuery customers(Customers which)
{
    QString sql = QStringLiteral(
        "SELECT Customer.ID, Customer.Name%2, Customer.Address1, Customer.Address2, Customer.City, Customer.State, "
        "Customer.Zip, Customer.Phone, Customer.Fax, Customer.Contact, Customer.TaxID, Customer.Terms, "
        "Customer.Discounts, %1.Name%3, Customer.BillTo, Customer.BillAddress1, Customer.BillAddress2, "
        "Customer.BillCity, Customer.BillState, Customer.BillZip, Customer.BillPhone, Customer.BillFax, "
        "Customer.BillContact, Customer.ShipTo, Customer.ShipAddress1, Customer.ShipAddress2, Customer.ShipCity, "
        "Customer.ShipState, Customer.ShipZip, Customer.ShipPhone, Customer.ShipFax, Customer.ShipContact, "
        "Customer.TaxRate, Customer.DateEntered, Customer.Inactive AS InActive "
        "FROM Customer LEFT JOIN %1 ON Customer.SalesRep = %1.ID")
                      .arg(user(), as("Customer.Name"), as("User.Name"));
    // Contacts and Active both keep only customers whose Inactive is 0; All keeps every customer,
    // those with Inactive 0 first. A customer whose SalesRep matches no user keeps its row, with a
    // null rep name.
    switch (which) {
    case Customers::Contacts: sql += QStringLiteral(" WHERE Customer.Inactive = 0 ORDER BY Customer.Name, Customer.ID"); break;
    case Customers::All: sql += QStringLiteral(" ORDER BY Customer.Inactive, Customer.Name, Customer.ID"); break;
    case Customers::Active:
        sql += QStringLiteral(" WHERE Customer.Inactive = 0 ORDER BY Customer.Inactive, Customer.Name, Customer.ID");
        break;
    }
    return db::exec(sql);
}

} // namespace ListingQueries
