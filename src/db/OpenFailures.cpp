/*
 * Turns failures of opening or starting a database into messages that say what happened and what
 * to do, each ending with the engine's own words. For a server, connectFailure matches phrases in
 * the connection's detail text, and startupFailure maps a lock wait that ran out, or a rights
 * error (SQLSTATE 42501), to what the update or the user lacks. For the SQLite file, fileFailure
 * goes by the connection's primary error code and the folder's access. Folder and -wal/-shm names
 * come from filewatch::canonicalName, so they are the names SQLite really uses.
 */
#include "db/OpenFailures.h"
#include "db/FileWatch.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <sqlite3.h>
#include <unistd.h>

namespace db::openfailure {

QString serverName(const Server &s)
{
    // An empty host shows as the local server. A host starting with '/' is a socket folder and
    // gets no port; otherwise a port of zero or less shows as 5432, so host "db1" with port 0
    // reads "db1:5432".
    QString host = s.host.isEmpty() ? QStringLiteral("(the local server)") : s.host;
    if (s.host.startsWith(QLatin1Char('/')))
        return QStringLiteral("at the socket folder %1").arg(host);
    return QStringLiteral("%1:%2").arg(host).arg(s.port > 0 ? s.port : 5432);
}

namespace {
QString loginOf(const Server &s)
{
    // The user from the settings, else USER from the environment, else a placeholder the message
    // can still show.
    if (!s.user.isEmpty())
        return s.user;
    return qEnvironmentVariable("USER", QStringLiteral("(your login name)"));
}
} // namespace

QString connectFailure(const Server &s, const QString &detail, int timeoutSeconds)
{
    const QString server = serverName(s);
    // The checks run in this order and the first match wins, so a detail that also names
    // pg_hba.conf is reported as a wrong password; each match is case-sensitive.
    if (detail.contains(QLatin1String("password authentication failed"))
        || detail.contains(QLatin1String("no password supplied"))) {
        if (s.defaultPassword)
            return QStringLiteral("The database server %1 refused the login of \"%2\": the password is wrong. settings.ini "
                                  "beside the program has no password, so Varnock sent its default one; write the "
                                  "password of \"%2\" there:\n\n    [Database]\n    Password=...\n\n%3")
                .arg(server, loginOf(s), detail);
        return QStringLiteral("The database server %1 refused the login of \"%2\": the password is wrong. Varnock gives the "
                              "password of Database/Password in settings.ini.\n\n%3")
            .arg(server, loginOf(s), detail);
    }
    // Only the configured database's name is looked for, so a message about another database falls
    // through to the later checks.
    if (detail.contains(QStringLiteral("database \"%1\" does not exist").arg(s.database)))
        return QStringLiteral("The database \"%1\" does not exist on the server %2. Varnock never creates it: ask the "
                              "server's administrator to create it, for example with\n\n    createdb -O %3 %1\n\nand then "
                              "start Varnock once with --create-database to create its tables.\n\n%4")
            .arg(s.database, server, loginOf(s), detail);
    if (detail.contains(QLatin1String("pg_hba.conf")))
        return QStringLiteral("The database server %1 does not let \"%2\" in from this workstation: no line of its "
                              "pg_hba.conf admits the workstation's address for that user and database. The server's "
                              "administrator adds one, with a password method (scram-sha-256), and reloads the "
                              "server.\n\n%3")
            .arg(server, loginOf(s), detail);
    // Compared with loginOf(), so with no user in the settings the name looked for is the
    // environment's USER.
    if (detail.contains(QStringLiteral("role \"%1\" does not exist").arg(loginOf(s))))
        return QStringLiteral("The database server %1 has no user \"%2\". Check UID in the third value of config.txt.\n\n%3")
            .arg(server, loginOf(s), detail);
    // Phrases taken as the server not answering; any one of them in the detail picks this message.
    static const char *const kNoAnswer[] = {"timeout expired", "Connection refused", "No such file or directory",
        "could not translate host name", "Connection timed out", "No route to host", "Network is unreachable",
        "server closed the connection unexpectedly"};
    for (const char *t : kNoAnswer)
        if (detail.contains(QLatin1String(t)))
            return QStringLiteral("The database server %1 does not answer (Varnock waits %2 seconds). Check that it is "
                                  "running and that the third value of config.txt names it.\n\n%3")
                .arg(server)
                .arg(timeoutSeconds)
                .arg(detail);
    // Any other detail: just the server and the detail.
    return QStringLiteral("The database server %1 cannot be reached.\n\n%2").arg(server, detail);
}

namespace {
// Words shared by both upgradeWaited() overloads: the holders, the wait of lockWaitSeconds()
// seconds and the step to take, with the engine text appended and its code kept.
Error upgradeWaitedFor(const Error &e, const QString &heldBy, const QString &whatToDo)
{
    return Error(QStringLiteral("Varnock cannot bring the database up to date now: %1, and Varnock waited %2 seconds for it. "
                                "Nothing was changed. Start Varnock again in a moment; if this comes again, %3 first.\n\n%4")
                     .arg(heldBy, QString::number(lockWaitSeconds()), whatToDo, e.engineText()),
        e.code());
}
} // namespace

Error upgradeWaited(const Error &e, const LockHolders &holders)
{
    QString heldBy = db::heldBy(holders, QStringLiteral("what the update must change"));
    // heldBy() starts a sentence with a capital; here it follows "now: ", so "Another workstation
    // holds…" becomes "another workstation holds…".
    heldBy[0] = heldBy[0].toLower();
    return upgradeWaitedFor(e, heldBy, whatToDo(holders));
}

// For the SQLite file, where no holder can be asked, the words list every kind of writer that
// could hold the lock.
Error upgradeWaited(const Error &e)
{
    // Nothing tells who holds a file's write lock.
    return upgradeWaitedFor(e,
        QStringLiteral("another workstation or program is writing to the database file (a save under way or stopped in one, "
                       "another start bringing the database up to date, or a scanner station)"),
        QStringLiteral("finish or close what is open at the other workstations"));
}

Error startupFailure(
    const Server &s, const Error &e, const QString &schema, const QString &tablesOwner, const LockHolders &holders)
{
    // A lock wait that ran out at startup is reported as an update that waited, naming the holders
    // given; codes other than 42501, the SQLSTATE for missing privileges, are returned unchanged.
    if (e.lockWaitTimedOut())
        return upgradeWaited(e, holders);
    if (e.code() != QLatin1String("42501"))
        return e;
    const QString text = e.message();
    // The statement is what follows the last "Statement: " (11 characters) in the message, trimmed
    // and upper-cased so the prefix checks below ignore the SQL's case.
    const QString statement = text.mid(text.lastIndexOf(QLatin1String("Statement: ")) + 11).trimmed().toUpper();
    const QString user = loginOf(s);
    QString words;
    // CREATE EXTENSION is tested first because it also starts with CREATE and would otherwise
    // reach the owner branches.
    if (statement.startsWith(QLatin1String("CREATE EXTENSION"))) {
        words = QStringLiteral("The database user \"%1\" may not add the citext extension to the database \"%2\", and "
                               "Varnock's tables need it. The database's owner or the server's administrator must run\n\n"
                               "    CREATE EXTENSION citext;\n\nin that database (psql -d %2), or make \"%1\" the owner of "
                               "the database; then start Varnock again.")
                    .arg(user, s.database);
    } else if ((statement.startsWith(QLatin1String("CREATE")) || statement.startsWith(QLatin1String("ALTER"))
                   || statement.startsWith(QLatin1String("DROP")))
               && !tablesOwner.isEmpty() && tablesOwner != user) {
        // Bringing the tables up to date changes them, and only their owner may: owning the
        // database does not make a user the owner of what another made in it.
        words = QStringLiteral("The database user \"%1\" may not bring Varnock's tables in the schema \"%2\" of the database "
                               "\"%3\" up to date: that changes the tables, their sequences and views and Varnock's functions "
                               "there, and only their owner may change them, the database user \"%4\" (owning the database "
                               "is not enough). Start Varnock for this once as \"%4\" (UID in the third value of config.txt); "
                               "then start it again as \"%1\".")
                    .arg(user, schema, s.database, tablesOwner);
    } else if (statement.startsWith(QLatin1String("CREATE")) || statement.startsWith(QLatin1String("ALTER"))
               || statement.startsWith(QLatin1String("DROP"))) {
        // Reached when the tables' owner is unknown (empty) or is this user.
        words = QStringLiteral("The database user \"%1\" may not make or change Varnock's tables in the schema \"%2\" of the "
                               "database \"%3\". Start Varnock for this once as the owner of the database (the one who "
                               "made its tables), or have the server's administrator make \"%1\" that owner:\n\n"
                               "    ALTER DATABASE %3 OWNER TO %1;")
                    .arg(user, schema, s.database);
    } else {
        // Any other statement, such as a SELECT or an INSERT: the user lacks rights on existing
        // tables or sequences.
        words = QStringLiteral("The database user \"%1\" has no right to read and write Varnock's tables in the schema \"%2\" "
                               "of the database \"%3\". The owner of the tables must grant them:\n\n"
                               "    GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA %2 TO %1;\n"
                               "    GRANT USAGE, SELECT, UPDATE ON ALL SEQUENCES IN SCHEMA %2 TO %1;")
                    .arg(user, schema, s.database);
    }
    // The server's message follows the explanation, and e's code is kept on the new Error.
    return Error(words + QStringLiteral("\n\n") + text, e.code());
}

namespace {
// The folder where SQLite makes the database's -wal and -shm: the file's own, through every
// symbolic link to it.
QString filesFolder(const QString &file)
{
    return QFileInfo(filewatch::canonicalName(file)).absolutePath();
}
} // namespace

bool folderNotWritable(const QString &file)
{
    const QString folder = filesFolder(file);
    // False when the folder is missing or not a directory; otherwise access() needs both write and
    // search rights, which making -wal and -shm there needs, and checks them for the process's
    // real user.
    return QFileInfo(folder).isDir() && ::access(QFile::encodeName(folder).constData(), W_OK | X_OK) != 0;
}

Error folderFailure(const QString &file, const QString &detail)
{
    // %3 is the name of the file the path reaches through its links, so the -wal and -shm named
    // are the ones SQLite makes beside it.
    const QFileInfo info(filewatch::canonicalName(file));
    return Error(QStringLiteral("Varnock cannot make files in the folder \"%1\" that holds the database \"%2\". While the "
                                "database is open SQLite keeps two files of its own beside it there (%3-wal and %3-shm) "
                                "and must be able to make them: give the users of Varnock write access to that folder. "
                                "Nothing was written to the database.\n\n%4")
                     .arg(QDir::toNativeSeparators(filesFolder(file)), QDir::toNativeSeparators(file), info.fileName(), detail));
}

Error readOnlyFile(const QString &file)
{
    // The last part is SQLite's own text for SQLITE_READONLY, from sqlite3_errstr.
    return Error(QStringLiteral("Varnock cannot write to the database file \"%1\": the file is read-only for this user (or "
                                "lies on a disk that is). Varnock writes to its database from the first login on: give "
                                "the users of Varnock write access to the file, or check the third value of config.txt. "
                                "Nothing was written to the file.\n\n%2")
                     .arg(QDir::toNativeSeparators(file), QString::fromUtf8(sqlite3_errstr(SQLITE_READONLY))));
}

Error fileFailure(const QString &file, const Error &e, sqlite3 *handle)
{
    // A lock wait that ran out on the file names no holders, since none can be asked on a file.
    if (e.lockWaitTimedOut())
        return upgradeWaited(e);
    // Extended codes keep the primary code in their low 8 bits, e.g. SQLITE_CANTOPEN_ISDIR & 0xff
    // is SQLITE_CANTOPEN; with no handle the code is SQLITE_OK and only the lock check can apply.
    const int code = handle ? sqlite3_errcode(handle) & 0xff : SQLITE_OK; // the primary code
    if (code == SQLITE_NOTADB)
        return Error(QStringLiteral("The file \"%1\" is not a database: Varnock's database is an SQLite file, and this one "
                                    "is something else (a document, a file of another program, or a damaged copy). Check "
                                    "the third value of config.txt. Nothing was written to the file.\n\n%2")
                         .arg(QDir::toNativeSeparators(file), e.message()));
    // A read-only or cannot-open code is put down to the folder only when the folder itself
    // refuses writes; otherwise it falls through to the later checks.
    if ((code == SQLITE_READONLY || code == SQLITE_CANTOPEN) && folderNotWritable(file))
        return folderFailure(file, e.message());
    if (code == SQLITE_CORRUPT)
        return Error(QStringLiteral("The database file \"%1\" cannot be read: SQLite finds it damaged. That is what it finds "
                                    "when the file itself is damaged, and when the files \"%2-wal\" and \"%2-shm\" beside "
                                    "it belong to another file (one that was under the name before a copy was put in its "
                                    "place). Varnock wrote nothing to the file nor to \"%2-wal\".\n\nWith Varnock closed at every "
                                    "workstation: if a copy was just put in the database's place, move those two files "
                                    "away (keep them: they hold the saves of the file that was there) and start again; "
                                    "otherwise restore the last good copy as the README's \"Restoring the database\" "
                                    "says.\n\n%3")
                         .arg(QDir::toNativeSeparators(file), QFileInfo(filewatch::canonicalName(file)).fileName(), e.message()));
    // Any other code keeps the engine's error as it came.
    return e;
}

} // namespace db::openfailure
