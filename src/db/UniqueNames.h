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

// A name stored more than once before the step: left as it was, each row with its number (the
// lowest first, the row the windows show and change). The later rows are left out of the unique
// index, so that the name cannot be added again.
struct Duplicate {
    QString table, column, name;
    QList<qint64> keys;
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
