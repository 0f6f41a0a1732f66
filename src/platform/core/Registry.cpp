/*
 * Reads one value from the ini-style registry file by scanning it from the top on every call, with
 * nothing cached. The key asked for is built from the root's name and the key name. Section
 * headers and value names are compared without regard to letter case, and the first matching line
 * decides. The file path is a process-wide setting that setFile changes for every later read.
 */
#include "platform/core/Registry.h"

#include <QFile>
#include <QTextStream>

namespace Registry {

namespace {
// Empty means file() gives the default path.
QString g_file;

QString rootName(Root root)
{
    switch (root) {
    case Root::ClassesRoot: return QStringLiteral("HKEY_CLASSES_ROOT");
    case Root::CurrentUser: return QStringLiteral("HKEY_CURRENT_USER");
    case Root::LocalMachine: return QStringLiteral("HKEY_LOCAL_MACHINE");
    case Root::Users: return QStringLiteral("HKEY_USERS");
    }
    // Reached only for a value outside the enumeration; the empty name then matches no section.
    return {};
}

// Makes two spellings of one key compare equal: "HKEY_LOCAL_MACHINE/SOFTWARE/" becomes
// "HKEY_LOCAL_MACHINE\SOFTWARE".
QString normalKey(QString key)
{
    key.replace(QLatin1Char('/'), QLatin1Char('\\'));
    while (key.endsWith(QLatin1Char('\\')))
        key.chop(1);
    return key.trimmed();
}

QString unquoted(QString text)
{
    text = text.trimmed();
    // Strips exactly one surrounding pair; a single '"' (size 1) or text quoted at one end only is
    // returned as it is.
    if (text.size() >= 2 && text.startsWith(QLatin1Char('"')) && text.endsWith(QLatin1Char('"')))
        return text.mid(1, text.size() - 2);
    return text;
}
} // namespace

void setFile(const QString &path)
{
    g_file = path;
}

QString file()
{
    return g_file.isEmpty() ? QStringLiteral("/etc/xdg/varnock/registry.ini") : g_file;
}

bool GetKeyValue(Root root, const QString &keyName, const QString &valueName, QString &value)
{
    // Cleared first, so each false return leaves the text empty.
    value.clear();
    QFile f(file());
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QString wantedKey = normalKey(rootName(root) + QLatin1Char('\\') + keyName);
    bool inKey = false;
    QTextStream in(&f);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char(';')) || line.startsWith(QLatin1Char('#')))
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Each header turns the match on or off, so value lines count only up to the next
            // section.
            inKey = normalKey(line.mid(1, line.size() - 2)).compare(wantedKey, Qt::CaseInsensitive) == 0;
            continue;
        }
        // Split at the first '=', so the value itself may contain '='.
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (!inKey || eq < 0 || unquoted(line.left(eq)).compare(valueName, Qt::CaseInsensitive) != 0)
            continue;
        const QString raw = line.mid(eq + 1).trimmed();
        // A "dword:" value is hexadecimal and comes back in decimal: "dword:1f" gives "31".
        if (raw.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
            bool ok = false;
            const quint32 number = raw.mid(6).trimmed().toUInt(&ok, 16);
            // A dword that is not valid hexadecimal ends the search as a failure; later lines are
            // not tried.
            if (!ok)
                return false;
            value = QString::number(number);
            return true;
        }
        value = unquoted(raw);
        return true;
    }
    // No file, no such section, or no such value in it.
    return false;
}

} // namespace Registry
