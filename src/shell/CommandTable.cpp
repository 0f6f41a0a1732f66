#include "shell/CommandTable.h"

const std::vector<MenuDef> &menuTable()
{
    static const std::vector<MenuDef> menus = {
        {QStringLiteral("File"), QStringLiteral("File")},
    };
    return menus;
}

const std::vector<CommandDef> &commandTable()
{
    static const std::vector<CommandDef> commands = {
        {QStringLiteral("File"), QStringLiteral("Exit"), QStringLiteral("Exit"), QStringLiteral("ExitApplication"), true},
        {QStringLiteral("File"), QStringLiteral("Log Off"), QStringLiteral("LogOff"), QStringLiteral("LogOff"), true},
        {QStringLiteral("File"), QStringLiteral("Setup"), QStringLiteral("CompanyInfo"), QStringLiteral("frmCompanyInfo")},
    };
    return commands;
}
