#pragma once
// Another program on a database file (a scanner station, the sqlite3 shell): each look opens
// the file through SQLite, does its work and closes it again, as such a program does.

#include <QString>
#include <QStringList>

namespace fx {

// The first column of every row the statement gives, as text; a failure adds SQLite's words as
// a row of its own ("(cannot open)" when the file cannot be opened).
QStringList rowsOutside(const QString &file, const char *sql);
// Runs statements on the file; the error, or nothing. With `tellsStep`, the connection tells
// the database that schema step as a workstation of that build does (db/Dialect.h); without, it
// tells none, as the scanner stations and builds before the guard.
QString execOutside(const QString &file, const char *sql, int tellsStep = -1);
// What another program sees of what a name reaches: a file's inode and its bytes' digest (read
// by another process: a read here would drop this process's locks on it), or a folder's inode.
QString seenOutside(const QString &path);

} // namespace fx
