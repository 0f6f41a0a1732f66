/*
 * Configures the shared name change window for vendors and supplies the vendor steps: the check of
 * the typed name, the confirming question, the rename and the refresh of the vendor entry window.
 * The typed name goes through db::uniquenames::asSaved before it is checked or quoted, so the
 * check and the question both use the same form of the name.
 */
#include "purchasing/frmVendorNameChange.h"
#include "db/UniqueNames.h"
#include "purchasing/core/Vendors.h"

namespace {
const NameChangeForm::Config kConfig{"frmVendorNameChange", "Change Vendor Name", {120, 150, 1095, 255},
    {1320, 120, 3345, 285}, {120, 540, 1095, 255}, {1320, 510, 3345, 285}, {2100, 960, 1245, 375}, {3420, 960, 1245, 375},
    4785, 1455, "Vendor", true, "Vendor Name Change", "The Vendor's name has been changed"};
} // namespace

frmVendorNameChange::frmVendorNameChange(QWidget *parent) : NameChangeForm(kConfig, parent) {}

std::optional<NameChangeForm::Refused> frmVendorNameChange::checkNewName(const QString &, const QString &typed)
{
    try {
        Vendors::checkNewName(db::uniquenames::asSaved(typed));
    } catch (const Refusal &r) {
        // A refusal from Vendors::checkNewName is handed back wrapped with true as its second
        // field. Returning nothing lets the name be used.
        return Refused{r, true};
    }
    return std::nullopt;
}

QString frmVendorNameChange::question(const QString &typed) const
{
    return QStringLiteral("Are you sure you want to change this Vendor's name to %1?").arg(db::uniquenames::asSaved(typed));
}

std::optional<Refusal> frmVendorNameChange::rename(const QString &oldName, const QString &newName)
{
    if (Vendors::rename(oldName, newName))
        return std::nullopt;
    // Vendors::rename returning false is reported as no vendor stored under the old name, and
    // nothing is changed.
    return Refusal(QStringLiteral("There is no vendor named %1. No changes have been made.").arg(oldName),
        QStringLiteral("Vendor Not Found"));
}

void frmVendorNameChange::showNewName(const QString &newName)
{
    // The vendor window shows the vendor under its new name, opened again when it was closed.
    if (IVendorEntry *vendors = Neighbours::vendorEntry()) {
        vendors->BindVendors();
        vendors->setNameText(newName);
    }
}
