#pragma once
// The main window's command table, as data: menus, captions, control names, what each
// command opens or runs, and the permission a guarded command asks first.

#include <QString>
#include <QVariant>
#include <vector>

struct MenuDef {
    QString path; // control names from the top, "/"-separated ("Reports/Sales")
    QString caption;
};

enum class CommandKind {
    Window,    // opens (or re-uses) the child window named by target
    Procedure, // runs the report or label procedure named by target, with argument
    Exit,      // ends the program at once
    LogOff,
};

struct CommandDef {
    QString menu; // the menu's path as in MenuDef::path
    QString caption;
    QString name; // the menu control's name (objectName of the action)
    CommandKind kind = CommandKind::Window;
    QString target;     // window class or procedure name; empty for the built-ins
    QVariant argument;  // handed to the procedure; invalid when it takes none
    QString permission; // asked first when not empty
    QString refusal;    // shown, titled "Invalid Permission", when refused
};

// Menus in the order they appear; a submenu follows its parent.
const std::vector<MenuDef> &menuTable();
// Commands in the order they appear in their menus.
const std::vector<CommandDef> &commandTable();
// The command of that control name, or nullptr.
const CommandDef *findCommand(const QString &name);
