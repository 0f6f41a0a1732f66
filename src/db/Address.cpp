/*
 * Maps the eight parts of an address block to table columns in one fixed order, so that building a
 * column list, reading a row and writing a save all walk the same pairs. An empty column name
 * marks a part that each of the three skips.
 */
#include "db/Address.h"
#include "db/ColumnValues.h"

#include <QVariant>
#include <array>
#include <utility>

namespace db {

namespace {

// The parts of a block with their columns, in block order.
template <class A, class C> auto pairs(A &address, const C &columns)
{
    // Each pair holds a pointer to a part of the address and a pointer to its column name. When A
    // is non-const, readAddress can write through the part, while list and writeAddress only read.
    return std::array{std::pair{&address.name, &columns.name}, std::pair{&address.address1, &columns.address1},
        std::pair{&address.address2, &columns.address2}, std::pair{&address.city, &columns.city},
        std::pair{&address.state, &columns.state}, std::pair{&address.zip, &columns.zip},
        std::pair{&address.phone, &columns.phone}, std::pair{&address.fax, &columns.fax}};
}

} // namespace

AddressColumns AddressColumns::plain()
{
    // An empty prefix makes every part's column its bare name, with "Name" as the name column.
    return prefixed(QStringLiteral("Name"), QString());
}

AddressColumns AddressColumns::prefixed(const QString &nameColumn, const QString &prefix)
{
    AddressColumns c;
    c.name = nameColumn;
    // For example, the prefix "Bill" gives BillAddress1, while the name column is taken as given
    // and not prefixed.
    c.address1 = prefix + QStringLiteral("Address1");
    c.address2 = prefix + QStringLiteral("Address2");
    c.city = prefix + QStringLiteral("City");
    c.state = prefix + QStringLiteral("State");
    c.zip = prefix + QStringLiteral("Zip");
    c.phone = prefix + QStringLiteral("Phone");
    c.fax = prefix + QStringLiteral("Fax");
    return c;
}

AddressColumns AddressColumns::withoutName() const
{
    AddressColumns c = *this;
    c.name.clear();
    return c;
}

AddressColumns AddressColumns::withoutPhoneAndFax() const
{
    AddressColumns c = *this;
    c.phone.clear();
    c.fax.clear();
    return c;
}

QStringList AddressColumns::list() const
{
    QStringList out;
    // The blank Address is there only so that pairs can be built; only the column side of each
    // pair is used.
    const Address none;
    for (const auto &[part, column] : pairs(none, *this))
        if (!column->isEmpty())
            out << *column;
    return out;
}

Address readAddress(const QSqlRecord &row, const AddressColumns &columns)
{
    Address a;
    for (const auto &[part, column] : pairs(a, columns))
        if (!column->isEmpty())
            *part = row.value(*column).toString();
    return a;
}

void writeAddress(ColumnValues &values, const Address &address, const AddressColumns &columns, AddressWrite mode)
{
    for (const auto &[part, column] : pairs(address, columns)) {
        if (column->isEmpty())
            continue;
        // With NonEmpty and an empty fax, for example, the Fax column is left out of the save
        // altogether rather than written empty.
        if (mode == AddressWrite::Every)
            values.set(*column, *part);
        else
            values.setIfNotEmpty(*column, *part);
    }
}

} // namespace db
