#pragma once
// Whether a person (a [User] row) is active: may log in and stands in the lists of active users.
// Read here for every path (the login, User Entry, the sales rep lists and listing, Find
// Duplicate Names), so that none reads the mark its own way. Inactive holds 1 for an inactive
// person and 0 for an active one; an empty Inactive (older data) reads as inactive, as the login
// has always read it: such a person cannot log in, and User Entry shows the box ticked.

#include <QString>

namespace UserStanding {

// "The row's person is active", for a statement's WHERE; `table` is the row's table or alias
// in the statement (none: the one table read).
QString activeCondition(const QString &table = {});
// 1 for an inactive person, 0 for an active one, as a column of a statement.
QString inactiveColumn(const QString &table = {});

} // namespace UserStanding
