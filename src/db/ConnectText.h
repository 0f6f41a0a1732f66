#pragma once
// What config.txt's third value (the connection text) names: an SQLite file, or a
// PostgreSQL server database.

#include "db/Database.h"

#include <QString>

namespace db {

struct ConnectTarget {
    Engine engine = Engine::SQLite;
    QString file;  // SQLite: the file, absolute
    Server server; // PostgreSQL (without the password, which the installation gives)
};

// Reads a connection text. The file form, "Data Source=FILE" or the bare file (relative to
// `programDir`), ignores every other key, as it always has. The server form,
// "Driver=PostgreSQL;Server=HOST;Port=5432;Database=NAME;UID=USER" (also "Host=" and
// "User ID="; a Server starting with '/' is a Unix socket folder), takes only these keys.
// Throws db::Error with a message naming the key: an unknown key, a missing Database, a
// password, a file and a server both named, a port that is not a number.
ConnectTarget parseConnectText(const QString &text, const QString &programDir);

} // namespace db
