#pragma once
// The main window's command table, as data: menus, captions, control names, what each
// command opens or runs, and the permission a guarded command asks first.

#include <QString>
#include <QStringList>
#include <vector>

struct MenuDef {
    QString path;       // control names from the top, "/"-separated ("Reports/Sales")
    QString caption;
};

struct CommandDef {
    QString menu;       // the menu's path as in MenuDef::path
    QString caption;
    QString name;       // the menu control's name (objectName of the action)
    QString target;     // window class to open, or procedure to run, or a built-in
    bool procedure = false;
    QString permission; // asked first when not empty
    QString refusal;    // shown, titled "Invalid Permission", when refused
};

const std::vector<MenuDef> &menuTable();
const std::vector<CommandDef> &commandTable();
