#pragma once
// A postal block (name, two address lines, city, state, zip, phone, fax) and where a table
// keeps one: customers, vendors, users, locations, the company, and the bill-to and
// ship-to blocks of orders, shipments and purchase orders.

#include <QSqlRecord>
#include <QString>
#include <QStringList>

namespace db {

class ColumnValues;

struct Address {
    QString name, address1, address2, city, state, zip, phone, fax;

    bool operator==(const Address &) const = default;
};

// The column of each part of the block. An empty column name: the table keeps no such
// part, or the save does not write it (a user's or location's name is its key).
struct AddressColumns {
    QString name, address1, address2, city, state, zip, phone, fax;

    // Name, Address1, Address2, City, State, Zip, Phone, Fax.
    static AddressColumns plain();
    // The name column, and the other parts under the prefix: ("BillTo", "Bill") gives
    // BillTo, BillAddress1, ..., BillPhone, BillFax; ("ShipTo", "ShipTo") gives ShipTo,
    // ShipToAddress1, ..., ShipToFax; ("ShipToLocation", "ShipTo") the purchase order's.
    static AddressColumns prefixed(const QString &nameColumn, const QString &prefix);

    AddressColumns withoutName() const;
    AddressColumns withoutPhoneAndFax() const;
    // The columns kept, in block order (for a SELECT list).
    QStringList list() const;
};

// The block of a row read with (at least) the columns; a Null column reads as empty.
Address readAddress(const QSqlRecord &row, const AddressColumns &columns = AddressColumns::plain());

enum class AddressWrite {
    Every,    // every part, an empty one as an empty text
    NonEmpty, // only the parts that are not empty: an emptied box keeps the stored value
};
// Adds the block's columns to a save.
void writeAddress(ColumnValues &values, const Address &address, const AddressColumns &columns, AddressWrite mode);

} // namespace db
