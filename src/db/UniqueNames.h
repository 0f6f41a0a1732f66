#pragma once
// The names the windows find a record by, each stored once: a user's name and login name, a
// term's, a location's, and the names of the one-field lists (ship methods, categories, zones,
// territories, payment methods, container product categories, states). Items, customers,
// vendors and kits have had unique names from the start. Schema step 13 makes these unique,
// letter case aside, as the windows compare them; a save looks for the name inside its write
// transaction, and a second add at another workstation meets the unique index (isDuplicateKey).

#include <QList>
#include <QString>
#include <vector>

namespace db::uniquenames {

// A name as every save stores it and every look-up of a record by its typed name finds it:
// without the white space around it. The one trim of every kind of named record (a user, a term,
// a location, a list's entry, an item, a kit, a customer, a vendor).
QString asSaved(const QString &typed);

// A name stored more than once in older data: letter case aside (before the step made names
// unique), or differing only by blanks around it (before every save trimmed names the same way).
// Left as it was, each row with its number (the lowest first, the row the windows show and
// change) and its name as stored. The later rows of a name the step left are out of the unique
// index, so that the name cannot be added again.
struct Duplicate {
    QString table, column, name;
    QList<qint64> keys;     // empty for a table without numbers
    QStringList spellings;  // each row's name as stored, in the order of keys (of the names, without keys)
    QList<qint64> inactive; // of the users' rows, the numbers of those inactive (UserStanding)
};
// Every such name, by table and name.
std::vector<Duplicate> duplicates();

// The step's work: the one-field lists merged (each of their rows is its name and nothing else:
// of names equal but for letter case, the one first in character order stays); for users,
// terms and locations, which hold more, the rows are left as they are and the unique index
// leaves out the later rows of a name stored more than once. Run again, it changes nothing.
void makeUnique();
extern const char *const kStepNote;

} // namespace db::uniquenames
