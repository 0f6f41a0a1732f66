#include "purchasing/frmVendorNameChange.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"
#include "platform/core/AppState.h"
#include "platform/core/Refusal.h"
#include "purchasing/core/Vendors.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmVendorNameChange::frmVendorNameChange(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmVendorNameChange"));
    setWindowTitle(QStringLiteral("Change Vendor Name"));

    lblOldName = label(this, "lblOldName", QStringLiteral("Old Name"), 120, 150, 1095);
    txtOldName = placeControl<QLineEdit>(this, "txtOldName", 1320, 120, 3345, 285);
    txtOldName->setEnabled(false);
    lblNewName = label(this, "lblNewName", QStringLiteral("New Name"), 120, 540, 1095);
    txtNewName = placeControl<QLineEdit>(this, "txtNewName", 1320, 510, 3345, 285);
    limitToColumn(txtNewName, "Vendor", "Name");
    btnChange = placeControl<QPushButton>(this, "btnChange", 2100, 960, 1245, 375);
    btnChange->setText(QStringLiteral("Change"));
    btnExit = placeControl<QPushButton>(this, "btnExit", 3420, 960, 1245, 375);
    btnExit->setText(QStringLiteral("Exit"));
    makeRoomForCaptions({{lblOldName, txtOldName}, {lblNewName, txtNewName}});
    selectAllOnFocus({txtNewName});
    pressOnEnter(btnChange, {txtNewName});

    connect(btnChange, &QPushButton::clicked, this, &frmVendorNameChange::btnChange_Click);
    connect(btnExit, &QPushButton::clicked, this, &frmVendorNameChange::btnExit_Click);
}

void frmVendorNameChange::loadActions()
{
    fixedFrame(this, 4785, 1455, false);
    placeTwips(0, 0);
}

void frmVendorNameChange::setOldName(const QString &name)
{
    txtOldName->setText(name);
}

void frmVendorNameChange::btnChange_Click()
{
    guarded([this] {
        if (!MainMod::HasPermission(QStringLiteral("Vendor Name Change"))) {
            Msg::refuse(MainMod::kRefuseSave);
            return;
        }
        const QString oldName = txtOldName->text();
        const QString newName = txtNewName->text().trimmed();
        try {
            Vendors::checkNewName(newName);
        } catch (const Refusal &r) {
            Msg::info(r.text(), r.title());
            returnFocus(txtNewName);
            return;
        }
        if (!Msg::askYesNo(QStringLiteral("Are you sure you want to change this Vendor's name to %1?").arg(newName),
                QStringLiteral("Confirm Change"), Msg::Icon::None))
            return;
        bool renamed = false;
        {
            HourglassGuard hourglass;
            renamed = Vendors::rename(oldName, newName);
        }
        if (!renamed) {
            Msg::info(QStringLiteral("There is no vendor named %1. No changes have been made.").arg(oldName),
                QStringLiteral("Vendor Not Found"));
            return;
        }
        Msg::info(QStringLiteral("The Vendor's name has been changed"), QStringLiteral("Name Changed"));
        // The vendor window shows the vendor under its new name, opened again when it was closed.
        if (IVendorEntry *vendors = Neighbours::vendorEntry()) {
            vendors->BindVendors();
            vendors->setNameText(newName);
        }
        closeForm();
    });
}

void frmVendorNameChange::btnExit_Click()
{
    closeForm();
}
