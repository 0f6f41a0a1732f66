#pragma once
// The names the windows find a record by, each stored once: a user's name and login name, a
// term's, a location's, and the names of the one-field lists (ship methods, categories, zones,
// territories, payment methods, container product categories, states). Items, customers,
// vendors and kits have had unique names from the start. Schema step 13 makes these unique,
// letter case aside, as the windows compare them; a save looks for the name inside its write
// transaction, and a second add at another workstation meets the unique index (isDuplicateKey).
// Every look-up of a record by a name, typed or chosen from a list, goes through findRow.

#include "db/Dialect.h"

#include <QList>
#include <QSqlRecord>
#include <QString>
#include <QVariant>
#include <vector>

namespace db::uniquenames {

// Each kind of record found by its name, and the column that holds it.
enum class Kind {
    User,     // User.Name
    Login,    // User.Username (an empty one is no login)
    Term,     // Term.Name
    Location, // Location.Name
    ShipMethod,
    Category,
    Zone,
    Territory,
    PaymentType,
    ProductCategoryForContainer,
    State,
    Item,     // Item.Name
    Kit,      // Kit.KitName
    Customer, // Customer.Name
    Vendor,   // Vendor.Name
};

// A name as every save stores it: without the white space around it (QString::trimmed, the
// characters asSavedName takes off). The one trim of every kind of named record and of the login.
QString asSaved(const QString &typed);

// The row of the kind that a name, typed or chosen from a list, finds, as the name column
// compares names (letter case aside) and without the blanks around the name or the stored one
// (asSavedName): of the rows so named, the one stored under the text exactly, else under it in
// another letter case, else under the text without its blanks, else the lowest key. A name chosen
// from a list so opens the row it names, also where older data holds it beside another that
// differs only by blanks around it; one typed with a blank after it opens the stored one. The one
// look-up of every window and core. `select` reads what is wanted ("SELECT ... FROM Table t ...",
// without WHERE); `alias` is the name it gives the kind's table (empty: the table's own name). An
// empty record when no row has the name.
QSqlRecord findRow(Kind kind, const QString &typed, const QString &select, const QString &alias = {});
// The key of the row findRow finds: its number, or its name as stored where the table has no
// numbers (a kit, a one-field list's entry). Invalid when none.
QVariant find(Kind kind, const QString &typed);
// The key of every row the name finds, lowest first: more than one only where older data holds
// the name twice (letter case aside, or with blanks around it on a row the step left). What a
// new name collides with.
QList<QVariant> findAll(Kind kind, const QString &typed);
// Of the rows findAll finds, those stored under the text without its blanks (letter case aside,
// as the column compares), lowest first; only where no row is stored so, all of them. A row left
// with blanks around its name beside the same name without them (the step would have made the two
// one) is another name: what the login reads a login typed by, as it read it before the step.
QList<QVariant> findHolders(Kind kind, const QString &typed);

// Moves every row of another table stored under `from` (any letter case) to `to`: where else the
// kind's name is stored besides its own row (an order's customer, a stock row's location, a kit's
// members...), what a rename and the trim of older names move with it.
// `also`: columns set on the rows moved in one table by the same statement (a document's change
// number, so that its open windows refuse instead of writing the old name back), each row written
// once.
struct AlsoSet {
    QString table;
    QStringList columns;
    QVariant value;
};
void carryAlong(Kind kind, const QString &from, const QString &to, const QList<AlsoSet> &also = {});

// A name stored more than once in older data: letter case aside (before the step made names
// unique), or differing only by blanks around it (before every save trimmed names the same way).
// Left as it was, each row with its number (the lowest first) and its name as stored. The later
// rows of a name the step left are out of the unique index, so that the name cannot be added again.
struct Duplicate {
    QString table, column, name;
    QList<qint64> keys;     // empty for a table without numbers
    QStringList spellings;  // each row's name as stored, in the order of keys (of the names, without keys)
    QList<qint64> inactive; // of the users' rows, the numbers of those inactive (UserStanding)
};
// Every such name, by table and name.
std::vector<Duplicate> duplicates();

// Step 13's work: the one-field lists merged (each of their rows is its name and nothing else:
// of names equal but for letter case, the one first in character order stays); for users,
// terms and locations, which hold more, the rows are left as they are and the unique index
// leaves out the later rows of a name stored more than once. Run again, it changes nothing.
void makeUnique();
extern const char *const kStepNote;

// Step 17's statements: an index by asSavedName on every name column, so that findRow reads the
// few rows of a name. No lock: on a server the update holds the saves' tables already.
QStringList trimStatements(Engine e);
// Step 17's work, after its statements: every stored name with blanks around it that no other row
// of its kind holds without them is stored without them, the rows that hold it carried along as
// carryAlong carries them; a name trimming would make one with another is left as it is (Find
// Duplicate Names lists it). A kind's names are read once and each table moved in one statement,
// only where there is a name to trim. On a server the rows of the scanner stations' and the web
// application's tables are moved last in the update (schema::lastInTheUpdate), each locked without
// waiting for them. Run again, it changes nothing.
void trimStoredNames();
extern const char *const kTrimNote;

} // namespace db::uniquenames
