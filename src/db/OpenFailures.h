#pragma once
// What opening the database failed for, in words that say what is wrong and what to do, with
// the engine's own text below: a server that cannot be reached or refuses a right, a file that
// is not a database, is read-only, or lies in a folder where SQLite cannot make its files.

#include "db/Database.h"
#include "db/LockHolders.h"

struct sqlite3;

namespace db::openfailure {

// The server as the messages name it ("host:port", or its socket folder).
QString serverName(const Server &s);
// A failed connection attempt; `detail` is the server's text, `timeoutSeconds` the wait given.
QString connectFailure(const Server &s, const QString &detail, int timeoutSeconds);
// A statement of the start-up the server refused for want of a right (SQLSTATE 42501): who
// must grant what, or, where the database holds Varnock's tables and `tablesOwner` (their owner)
// is another user, that only that owner may bring them up to date; the update of the database
// waiting past its time for what `holders` hold (upgradeWaited). Other failures are given as
// they are.
Error startupFailure(
    const Server &s, const Error &e, const QString &schema, const QString &tablesOwner, const LockHolders &holders);
// The start's update of the database gave up waiting for what another workstation or program
// holds: said so, naming what holds it as the server tells (on a file, what may), with what to
// do, the engine's own text below. Nothing of the update was stored.
Error upgradeWaited(const Error &e, const LockHolders &holders);
Error upgradeWaited(const Error &e);

// True when the folder holding `file` is there but this user cannot make files in it.
bool folderNotWritable(const QString &file);
Error folderFailure(const QString &file, const QString &detail);
// A database file this user may not write.
Error readOnlyFile(const QString &file);
// What the first statements on a file failed for, from the engine's code on `handle` (and
// the update's wait, as upgradeWaited).
Error fileFailure(const QString &file, const Error &e, sqlite3 *handle);

} // namespace db::openfailure
