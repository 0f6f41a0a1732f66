#pragma once
// Values of the system-wide registry, which here is an ini file of the installation
// (default /etc/xdg/varnock/registry.ini): one section per key, "name=value" lines.
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Shared Tools\MSINFO]
//   PATH=/usr/bin/hardinfo
//
// Key and value names ignore letter case; a value may be quoted; "dword:1f" is a number.

#include <QString>

namespace Registry {

enum class Root { ClassesRoot, CurrentUser, LocalMachine, Users };

void setFile(const QString &path); // an empty path goes back to the default
QString file();

// True and the value's text when the value can be read; false and an empty text otherwise.
bool GetKeyValue(Root root, const QString &keyName, const QString &valueName, QString &value);

} // namespace Registry
