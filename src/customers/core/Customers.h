#pragma once
// The customer master: the name lists, one customer as stored, the save, and the rename
// that carries a new name into every table that holds the customer by name.

#include "db/Address.h"
#include "platform/core/Refusal.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace Customers {

// The tax and discount boxes take as much as a text box of the window.
inline constexpr int kTextWidth = 50;

// One address block of the customer with its contact: the main block (whose name is the
// customer's), the bill-to or the ship-to block.
struct Block {
    db::Address address;
    QString contact;

    bool operator==(const Block &) const = default;
};

// A stored customer as the windows read it: empty or null texts as empty texts.
struct Customer {
    qint32 id = 0;
    QString name;
    Block main; // main.address.name is the customer's name
    QString taxId;
    std::optional<double> taxRate; // empty when not stored
    std::optional<double> discounts;
    QString terms;
    std::optional<qint32> salesRep; // the rep's User.ID
    QString repName;                // empty when there is no rep or no user of that number
    QString zone;
    bool retainItemPrice = false;
    bool inactive = false;
    Block bill, ship;

    bool operator==(const Customer &) const = default;
};

// Every customer's name, active or not, in name order.
QStringList names();
// The names of the customers that are not inactive, in name order (order entry's list).
QStringList activeNames();

// The customer the name finds, typed or chosen from a list (db::uniquenames::findRow: as the name
// column compares, letter case and the blanks around it aside, its exact spelling first).
std::optional<Customer> find(const QString &name);
// True when a customer holds the name, as find() finds it.
bool exists(const QString &name);

// What a save writes. Texts are given as typed: an empty text leaves the stored value. With
// sameAsMain the bill-to (ship-to) block is taken from the main block, with the customer's
// name as its name; otherwise from its own texts, its state only when one is chosen.
struct CustomerInput {
    QString name; // as typed; stored trimmed
    Block main;   // its name unused
    QString taxId;
    std::optional<double> taxRate, discounts;
    QString terms, zone; // always written
    qint32 salesRep = 0;
    bool inactive = false;
    bool retainItemPrice = false;
    QString enteredBy;
    Block bill, ship;
    bool billSameAsMain = false;
    bool shipSameAsMain = false;
};

inline const char *kChangedTitle = "Customer Changed";
// Updates the customer of that trimmed name (any letter case; its stored name stays) or adds
// it with DateEntered now, in one transaction; returns its number. `loaded` is the customer of
// that name as the window showed it (find(); nothing when there was none): when it is no longer
// stored so (changed or renamed at another workstation since), the save is refused with
// changedElsewhere ("Customer Changed"), and where none was loaded and the name finds a customer,
// with nameStored ("Customer Exists"), nothing written. Throws db::Error.
qint32 save(const CustomerInput &input, const std::optional<Customer> &loaded);

// The checks of a new name (as typed) for the customer now called oldName, after the window's
// own required and exists checks: empty once trimmed, an apostrophe, too long, no such customer.
std::optional<Refusal> checkRename(const QString &oldName, const QString &newName);
inline const char *kNameTaken = "The new customer name you have entered already exists in the database.  Please choose "
                                "another name.";
inline const char *kNameTakenTitle = "Customer Exists";
// Gives the customer the old name finds the trimmed new name, in Customer and in every table that
// holds it by name (db::uniquenames::namedIn: orders, shipments, invoices, payments, retained
// prices, requisitions, web users, scanned shipments), rows that hold its stored name in another
// letter case included; one transaction. The customer's row is locked first: a rename of it or a
// save under its name at another workstation ends before this one reads; then its orders and
// shipments by their numbers. Run
// again when the server ends it to break a deadlock. Throws, nothing written, the Refusal of
// checkRename (no customer of the old name: renamed already), kNameTaken ("Customer Exists":
// another customer has the new name, taken meanwhile included), or db::Error.
void rename(const QString &oldName, const QString &newName);

} // namespace Customers
