#include "platform/core/AppState.h"
#include "db/Database.h"

namespace MainMod {

CompanySettingsRecord CompanySettings;
CurrentUserRecord CurrentUser;
bool OrderNavigatorOpen = false;
bool PurchaseOrderNavigatorOpen = false;
bool CustomerEntryFromOrder = false;
bool ItemEntryFromOrder = false;
bool VendorEntryFromPurchaseOrder = false;
bool ItemEntryFromPurchaseOrder = false;
bool OrderEntryFromShipment = false;
bool CopyingOrder = false;
bool CopyingPurchaseOrder = false;
bool Exiting = false;

void resetState()
{
    CompanySettings = {};
    CurrentUser = {};
    OrderNavigatorOpen = PurchaseOrderNavigatorOpen = false;
    CustomerEntryFromOrder = ItemEntryFromOrder = false;
    VendorEntryFromPurchaseOrder = ItemEntryFromPurchaseOrder = false;
    OrderEntryFromShipment = CopyingOrder = CopyingPurchaseOrder = false;
    Exiting = false;
}

bool HasPermission(const QString &name)
{
    if (CurrentUser.Type == QLatin1String("Admin"))
        return true;
    const QVariant pid = db::scalar(db::limitOne(QStringLiteral("SELECT ID FROM Permission WHERE Name = ? ORDER BY ID")), {name});
    const qint64 permissionId = pid.isValid() ? pid.toLongLong() : 0;
    return db::scalar(db::limitOne(QStringLiteral("SELECT 1 FROM UserPermission WHERE UserID = ? AND PermissionID = ?")),
        {CurrentUser.ID, permissionId})
        .isValid();
}

} // namespace MainMod
