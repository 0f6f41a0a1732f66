#pragma once
// The users, their desktop permissions and the customers their web access may see:
// what the User Entry window reads and its save.

#include "db/Address.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace Users {

struct Entry {
    qint64 id = 0;
    QString name;

    bool operator==(const Entry &) const = default;
};

// Names of every user, inactive ones included, ordered by name, without the reserved one.
QStringList listedNames();
QStringList userTypes();
QStringList territories();
QStringList states();
QStringList activeCustomers();
std::vector<Entry> allPermissions();
// Every user of type "Sales Rep", inactive ones included, by name.
std::vector<Entry> salesReps();

// A stored user as the window shows it. The password is never read out.
struct Record {
    qint64 id = 0;
    db::Address address; // its name is the user's name
    QString email;
    QString type, territory, username, webPermission;
    bool inactive = false; // as every reader takes it (UserStanding): an empty mark is inactive
    std::optional<int> salesOrderPrintQty, invoicePrintQty, packingSlipPrintQty, pickTicketPrintQty;

    bool operator==(const Record &) const = default;
};

// The user the name finds, typed or chosen from a list (db::uniquenames::findRow: as the name
// column compares, letter case and the blanks around it aside, its exact spelling first).
std::optional<Record> findByName(const QString &name);
// The name of the user with that number.
std::optional<QString> nameOf(qint64 id);

std::vector<Entry> permissionsNotGranted(qint64 userId);
std::vector<Entry> permissionsGranted(qint64 userId);
// Every customer, inactive ones included, that the user's web access does not show.
QStringList customersNotShown(qint64 userId);
QStringList webCustomers(qint64 userId);

// True when another user has this login name, letter case and the blanks around it aside
// (db::uniquenames::findAll), and the user (userId, when given: the one loaded) does not: a user's
// own login is never taken, whoever else older data holds it beside. The one check of User
// Entry's box and of the save.
bool usernameTaken(const QString &username, std::optional<qint64> userId);

// What a save writes. Empty texts leave the stored value as it was (a new user's columns
// stay empty); the password is stored hashed.
struct Save {
    db::Address address; // its name finds the row, and names a new one
    QString email;
    bool inactive = false;
    QString type;
    QString territory; // written only for type "Sales Rep"
    QString username, password;
    std::optional<int> salesOrderPrintQty, invoicePrintQty, packingSlipPrintQty, pickTicketPrintQty;
    QString webPermission;        // "WebAdmin", "WebSalesRep", "WebCustomer" or "None"
    QList<qint64> permissionIds;  // in the order to store them; ignored for type "Admin"
    QStringList webCustomerNames; // stored only for "WebSalesRep" and "WebCustomer"
};

// A stored user with what User Entry shows of it: its record, its permissions and the customers
// its web access sees.
struct Shown {
    Record record;
    std::vector<Entry> permissions; // granted, by name
    QStringList webCustomers;

    bool operator==(const Shown &) const = default;
};
// The user whose name equals the text (letter case aside) as User Entry shows it, or nothing.
std::optional<Shown> shown(const QString &name);

inline const char *kChangedTitle = "User Changed";
// Updates the user the window loaded, by its number, or, where it loaded none, adds the user
// named save.address.name (without the blanks around it), with its permissions and web customers
// in one transaction; returns the user's number. `loaded` is that user as the window showed it
// (shown(); nothing when there was none): when the user is no longer stored so (changed at
// another workstation since; its password aside), the save is refused with changedElsewhere
// ("User Changed"), and where none was loaded and the name finds a user, with nameStored ("User
// Exists"). The login name is stored without the blanks around it, as the login reads
// it, and refused with "Username Exists" where another user has it so. Throws db::Error, or
// db::TextTooLong for a text longer than its column (nothing is written then).
qint64 save(const Save &s, const std::optional<Shown> &loaded);

// Stores a new password (hashed) for the user, and nothing else. Throws db::Error.
void setPassword(qint64 userId, const QString &password);

// A print quantity box's text as a count: a number that fits, or nothing.
std::optional<int> printQuantity(const QString &text);

// The active users of type "Sales Rep", by name (the sales rep lists of the entry windows).
std::vector<Entry> activeSalesReps();

} // namespace Users
