/*
 * Holds the two shared records and answers permission checks: an Admin user passes at once;
 * otherwise the permission's ID is looked up by name, and the user's UserPermission row for that
 * ID decides.
 */
#include "platform/core/AppState.h"
#include "db/Database.h"

namespace AppState {

CompanySettingsRecord CompanySettings;
CurrentUserRecord CurrentUser;

void resetState()
{
    CompanySettings = {};
    CurrentUser = {};
}

bool HasPermission(const QString &name)
{
    if (CurrentUser.Type == QLatin1String("Admin"))
        return true;
    const QVariant pid = db::scalar(db::limitOne(QStringLiteral("SELECT ID FROM Permission WHERE Name = ? ORDER BY ID")), {name});
    // An unknown name gives ID 0, so the second query then looks for PermissionID 0.
    const qint64 permissionId = pid.isValid() ? pid.toLongLong() : 0;
    return db::scalar(db::limitOne(QStringLiteral("SELECT 1 FROM UserPermission WHERE UserID = ? AND PermissionID = ?")),
        {CurrentUser.ID, permissionId})
        .isValid();
}

} // namespace AppState
