// The administrative lists: terms, locations and the one-field lists.
#include "db/tables/Kinds.h"
#include "db/tables/Tables.h"

namespace db::tables {

// Appends the administrative lists. Their name indexes are not unique here; step 13
// (uniquenames::makeUnique) later makes each name stored once.
void referenceLists(std::vector<TableDef> &t)
{
    // DiscountDays and Discount default to 0, so a term saved without them still holds numbers.
    // Invoice copies a term's name, days and discount into columns of its own.
    t.push_back(table(2, QStringLiteral("Term"),
        {autoKey(QStringLiteral("ID")), text(QStringLiteral("Name")), text(QStringLiteral("Description")),
            whole(QStringLiteral("DueDays")), whole(QStringLiteral("DiscountDays")).byDefault(QStringLiteral("0")),
            amount(QStringLiteral("Discount")).byDefault(QStringLiteral("0"))},
        {}, {index({QStringLiteral("Name")})}, QStringLiteral("Terms Entry window")));

    // A location's name, description and address, written out column by column without a contact.
    t.push_back(table(2, QStringLiteral("Location"),
        {autoKey(QStringLiteral("ID")), text(QStringLiteral("Name")), text(QStringLiteral("Description")),
            text(QStringLiteral("Address1")), text(QStringLiteral("Address2")), text(QStringLiteral("City")),
            text(QStringLiteral("State")), text(QStringLiteral("Zip"))},
        {}, {index({QStringLiteral("Name")})}, QStringLiteral("Location Entry window")));

    // The one-field lists: the row is its name.
    t.push_back(table(2, QStringLiteral("ShipMethod"), {text(QStringLiteral("Name"))}, {},
        {index({QStringLiteral("Name")})}, QStringLiteral("Ship Method Entry window")));
    // Unlike the other one-field lists, Category carries an ID the database assigns beside its
    // Name.
    t.push_back(table(2, QStringLiteral("Category"), {autoKey(QStringLiteral("ID")), text(QStringLiteral("Name"))}, {},
        {index({QStringLiteral("Name")})}, QStringLiteral("Category Entry window")));
    // Zone, and Territory below it, have the same shape as ShipMethod: one Name column and its
    // index.
    t.push_back(table(2, QStringLiteral("Zone"), {text(QStringLiteral("Name"))}, {},
        {index({QStringLiteral("Name")})}, QStringLiteral("Zone Entry window")));
    t.push_back(table(2, QStringLiteral("Territory"), {text(QStringLiteral("Name"))}, {},
        {index({QStringLiteral("Name")})}, QStringLiteral("Territory Entry window")));
    // Here the one column is named PaymentType like the table itself, and the entry window deletes
    // rows as well as adding them.
    t.push_back(table(2, QStringLiteral("PaymentType"), {text(QStringLiteral("PaymentType"))}, {},
        {index({QStringLiteral("PaymentType")})},
        QStringLiteral("Payment Method Entry window (adds and deletes)")));
    t.push_back(table(2, QStringLiteral("ProductCategoryForContainer"), {text(QStringLiteral("ProductCategory"))}, {},
        {index({QStringLiteral("ProductCategory")})},
        QStringLiteral("Product Category for Container Entry window (adds and deletes)")));
    // The State list's one column is also named State.
    t.push_back(table(2, QStringLiteral("State"), {text(QStringLiteral("State"))}, {},
        {index({QStringLiteral("State")})}, QStringLiteral("State Entry window")));
}

} // namespace db::tables
