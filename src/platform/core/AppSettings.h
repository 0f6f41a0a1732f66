#pragma once
// Settings of the installation, in place of the registry and of values that were built in.
// Read from "settings.ini" beside the program (or the file set by setFile); tests override values.

#include <QString>
#include <QVariant>

namespace AppSettings {
void setFile(const QString &path);
QString file();
QVariant value(const QString &key, const QVariant &defaultValue = {});
// Tests and installers: an in-memory override that wins over the file; invalid removes it.
void setOverride(const QString &key, const QVariant &value);
void clearOverrides();

// Known keys.
QString databasePassword(); // "Database/Password", default "KRW"
bool databasePasswordIsDefault(); // settings.ini has no "Database/Password": the default is given
QString hiddenUserName();   // "Users/HiddenUserName", default "Tovrane"
} // namespace AppSettings
