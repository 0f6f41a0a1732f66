/*
 * Reads a connection text as semicolon-separated parts, each split at its first '=' into key and
 * value, and decides from them whether it names an SQLite file or a PostgreSQL server. A server
 * key with a value (Driver, Server, Host, Port, Database, UID, User ID) chooses the server form,
 * whose parts are then checked one by one, each wrong one thrown as a db::Error through refused(),
 * which adds the accepted forms. Otherwise the file is the last Data Source value, or the whole
 * text when it holds no '=', made absolute against the program folder.
 */
#include "db/ConnectText.h"

#include <QDir>
#include <QFileInfo>

namespace db {

namespace {

// hasValue tells "key" from "key=": the second has an empty value but still counts as a pair.
struct Pair {
    QString key; // as written
    QString value;
    bool hasValue = false;
};

// Removes one pair of enclosing quotes after trimming; a lone quote character stays, as both ends
// must be distinct characters.
QString unquoted(QString v)
{
    v = v.trimmed();
    if (v.size() >= 2 && v.startsWith(QLatin1Char('"')) && v.endsWith(QLatin1Char('"')))
        v = v.mid(1, v.size() - 2);
    return v;
}

// "key=value" parts separated by semicolons; a value in double quotes may hold a semicolon.
QList<Pair> pairs(const QString &text)
{
    QList<Pair> out;
    QString part;
    // Quote characters are kept in the part and only removed by unquoted(): `Data
    // Source="a;b.db";X` gives the parts `Data Source="a;b.db"` and `X`.
    bool quoted = false;
    auto flush = [&] {
        if (!part.trimmed().isEmpty()) {
            Pair p;
            // Only the first '=' splits, so `Data Source=a=b` gives the value `a=b`.
            const qsizetype eq = part.indexOf(QLatin1Char('='));
            if (eq < 0) {
                p.key = part.trimmed();
            } else {
                p.key = part.left(eq).trimmed();
                p.value = unquoted(part.mid(eq + 1));
                p.hasValue = true;
            }
            out << p;
        }
        part.clear();
    };
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (c == QLatin1Char(';') && !quoted)
            flush();
        else
            part += c;
    }
    // Takes the last part, which has no ';' after it; blank parts, as between ";;", are skipped.
    flush();
    return out;
}

bool is(const QString &key, const char *name)
{
    return key.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

bool isServerKey(const QString &key)
{
    // Data Source, PWD and Password are not here: alone they leave the text in the file form,
    // where every key but Data Source is ignored.
    for (const char *k : {"Driver", "Server", "Host", "Port", "Database", "UID", "User ID"})
        if (is(key, k))
            return true;
    return false;
}

Error refused(const QString &what)
{
    return Error(QStringLiteral("The connection text in config.txt %1\n\nA database server is named as "
                                "Driver=PostgreSQL;Server=HOST;Port=5432;Database=NAME;UID=USER (Server may also be "
                                "written Host, UID User ID; a Server starting with / is a socket folder); an SQLite "
                                "file as Data Source=FILE.")
                     .arg(what));
}

QString fileFrom(const QString &text, const QList<Pair> &parts, const QString &programDir)
{
    QString file;
    // With Data Source given twice, the last one wins.
    for (const Pair &p : parts)
        if (p.hasValue && is(p.key, "Data Source"))
            file = p.value;
    // A bare name is the file only when the text holds no '=' at all; `X=1` alone gives an empty
    // file.
    if (file.isEmpty() && !text.contains(QLatin1Char('=')))
        file = unquoted(text);
    if (file.isEmpty())
        return {};
    // Backslashes become slashes before the relative check, so `data\x.db` becomes
    // programDir/data/x.db.
    file.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (QFileInfo(file).isRelative())
        file = QDir(programDir).filePath(file);
    return QDir::cleanPath(file);
}

} // namespace

ConnectTarget parseConnectText(const QString &text, const QString &programDir)
{
    const QList<Pair> parts = pairs(text);
    bool server = false;
    for (const Pair &p : parts)
        if (p.hasValue && isServerKey(p.key))
            server = true;

    ConnectTarget t;
    if (!server) {
        t.engine = Engine::SQLite;
        t.file = fileFrom(text, parts, programDir);
        return t;
    }

    t.engine = Engine::PostgreSQL;
    // The first of Server, Host or Database in the text; when only Driver, Port or UID chose the
    // server form, the message names Driver.
    QString named; // the key that names the server, for the message on a file named too
    for (const Pair &p : parts)
        if (p.hasValue && named.isEmpty() && (is(p.key, "Server") || is(p.key, "Host") || is(p.key, "Database")))
            named = p.key;
    QString serverKey, userKey;
    for (const Pair &p : parts) {
        // In the server form a part without '=' is refused rather than ignored.
        if (!p.hasValue)
            throw refused(QStringLiteral("holds \"%1\", which is not a KEY=VALUE pair.").arg(p.key));
        if (is(p.key, "Driver")) {
            if (p.value.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) != 0)
                throw refused(QStringLiteral("names the driver \"%1\" (key Driver); Varnock reaches PostgreSQL servers "
                                             "and SQLite files.")
                                  .arg(p.value));
        } else if (is(p.key, "Server") || is(p.key, "Host")) {
            if (!serverKey.isEmpty())
                throw refused(QStringLiteral("names the server twice (keys %1 and %2).").arg(serverKey, p.key));
            serverKey = p.key;
            t.server.host = p.value;
        } else if (is(p.key, "Port")) {
            bool ok = false;
            const int port = p.value.toInt(&ok);
            // A port must read as an integer from 1 to 65535; `0` or `abc` is refused.
            if (!ok || port < 1 || port > 65535)
                throw refused(QStringLiteral("gives the port \"%1\" (key Port), which is not a port number.").arg(p.value));
            t.server.port = port;
        } else if (is(p.key, "Database")) {
            t.server.database = p.value;
        } else if (is(p.key, "UID") || is(p.key, "User ID")) {
            if (!userKey.isEmpty())
                throw refused(QStringLiteral("names the user twice (keys %1 and %2).").arg(userKey, p.key));
            userKey = p.key;
            t.server.user = p.value;
        } else if (is(p.key, "Data Source")) {
            throw refused(QStringLiteral("names both a file (key Data Source) and a database server (key %1). Name "
                                         "one of them.")
                              .arg(named.isEmpty() ? QStringLiteral("Driver") : named));
        } else if (is(p.key, "PWD") || is(p.key, "Password")) {
            throw refused(QStringLiteral("holds a password (key %1). Varnock gives the server the password of "
                                         "Database/Password in settings.ini, so that nothing secret is written in "
                                         "config.txt.")
                              .arg(p.key));
        } else {
            throw refused(QStringLiteral("has the key \"%1\", which a database server connection does not take.").arg(p.key));
        }
    }
    // An empty `Database=` counts as missing.
    if (t.server.database.isEmpty())
        throw refused(QStringLiteral("names a database server but no database (key Database)."));
    return t;
}

} // namespace db
