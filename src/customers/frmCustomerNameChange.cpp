#include "customers/frmCustomerNameChange.h"
#include "customers/core/Customers.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"
#include "platform/core/AppState.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmCustomerNameChange::frmCustomerNameChange(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmCustomerNameChange"));
    setWindowTitle(QStringLiteral("Change Customer Name"));

    txtOldName = placeControl<QLineEdit>(this, "txtOldName", 1200, 195, 3840, 285);
    txtOldName->setEnabled(false);
    lblOldName = placeControl<QLabel>(this, "lblOldName", 120, 210, 1000, 255);
    lblOldName->setText(QStringLiteral("Old Name"));
    makeRoomForCaption(lblOldName, txtOldName);
    txtNewName = placeControl<QLineEdit>(this, "txtNewName", 1200, 600, 3840, 285);
    lblNewName = placeControl<QLabel>(this, "lblNewName", 120, 615, 1000, 255);
    lblNewName->setText(QStringLiteral("New Name"));
    makeRoomForCaption(lblNewName, txtNewName);
    btnChange = placeControl<QPushButton>(this, "btnChange", 2640, 1080, 1095, 375);
    btnChange->setText(QStringLiteral("Change"));
    btnExit = placeControl<QPushButton>(this, "btnExit", 3945, 1080, 1095, 375);
    btnExit->setText(QStringLiteral("Exit"));
    selectAllOnFocus({txtNewName});

    connect(btnChange, &QPushButton::clicked, this, &frmCustomerNameChange::btnChange_Click);
    connect(btnExit, &QPushButton::clicked, this, &frmCustomerNameChange::btnExit_Click);
}

void frmCustomerNameChange::loadActions()
{
    fixedFrame(this, 5280, 1620, false);
    placeTwips(0, 0);
}

void frmCustomerNameChange::setOldName(const QString &name)
{
    txtOldName->setText(name);
}

void frmCustomerNameChange::btnChange_Click()
{
    guarded([this] { ChangeName(); });
}

void frmCustomerNameChange::ChangeName()
{
    if (!MainMod::HasPermission(QStringLiteral("Customer Name Change"))) {
        Msg::refuse(MainMod::kRefuseSave);
        return;
    }
    const QString typed = txtNewName->text();
    if (typed.isEmpty()) {
        Msg::show(QStringLiteral("New Name is a required field."), QStringLiteral("Required Field"));
        return;
    }
    const QString newName = typed.trimmed();
    if (Customers::exists(newName)) {
        Msg::show(QStringLiteral("The new customer name you have entered already exists in the database.  "
                                 "Please choose another name."),
            QStringLiteral("Customer Exists"));
        returnFocus(txtNewName);
        return;
    }
    const QString oldName = txtOldName->text();
    if (const auto refusal = Customers::checkRename(oldName, typed)) {
        Msg::show(refusal->text(), refusal->title());
        return;
    }
    if (Msg::show(QStringLiteral("Are you sure you want to change this customer's name to ") + typed + QLatin1Char('?'),
            QStringLiteral("Confirm Change"), Msg::Buttons::YesNo)
        != Msg::Answer::Yes)
        return;
    {
        HourglassGuard hourglass;
        Customers::rename(oldName, newName);
    }
    Msg::show(QStringLiteral("The customer's name has been changed"), QStringLiteral("Name Changed"));
    // Customer Entry, opened again when it was closed meanwhile, shows the customer's new name.
    if (ICustomerEntry *entry = CustomerWindows::openCustomerEntry()) {
        entry->BindCustomers();
        entry->setCustomerText(newName);
    }
    closeForm();
}

void frmCustomerNameChange::btnExit_Click()
{
    closeForm();
}
