/*
 * Keeps the installation's settings in two file-scope values: a chosen file path and an in-memory
 * override map. value looks in the overrides first, then opens the INI file anew on each call, so
 * edits to the file are seen without a restart. The known-key accessors all go through value, so
 * an override wins for them too until clearOverrides runs or an invalid value removes it.
 */
#include "platform/core/AppSettings.h"

#include "db/Database.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSettings>

namespace {
QString g_file;
QHash<QString, QVariant> g_overrides;
} // namespace

void AppSettings::setFile(const QString &path)
{
    g_file = path;
}

QString AppSettings::file()
{
    // An empty path means none was set, so setFile with an empty string returns to the default
    // location.
    if (!g_file.isEmpty())
        return g_file;
    // Without an application object the program's directory cannot be asked for, so the current
    // directory is used.
    const QString dir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath() : QDir::currentPath();
    return QDir(dir).filePath(QStringLiteral("settings.ini"));
}

QVariant AppSettings::value(const QString &key, const QVariant &defaultValue)
{
    const auto it = g_overrides.constFind(key);
    if (it != g_overrides.constEnd())
        return *it;
    // A settings file that reaches the database (a link) is never read: closing it would drop
    // SQLite's locks on the database.
    const QString path = file();
    if (db::isDatabaseFile(path))
        return defaultValue;
    QSettings s(path, QSettings::IniFormat);
    return s.value(key, defaultValue);
}

void AppSettings::setOverride(const QString &key, const QVariant &value)
{
    if (value.isValid())
        g_overrides.insert(key, value);
    else
        g_overrides.remove(key);
}

void AppSettings::clearOverrides()
{
    g_overrides.clear();
}

QString AppSettings::databasePassword()
{
    return value(QStringLiteral("Database/Password"), QStringLiteral("KRW")).toString();
}

bool AppSettings::databasePasswordIsDefault()
{
    // Also true when the file is the database itself, since value then returns the empty default.
    return !value(QStringLiteral("Database/Password")).isValid();
}

QString AppSettings::hiddenUserName()
{
    return value(QStringLiteral("Users/HiddenUserName"), QStringLiteral("Tovrane")).toString();
}
