/*
 * Builds the dialog that takes the first administrator's name, username and password (typed twice)
 * and, on Save, checks them before handing them to MainMod::CreateAdministrator. Cancel rejects
 * the dialog, and only a store that succeeds accepts it, so the caller can tell whether an
 * administrator now exists.
 */
#include "shell/frmFirstAdmin.h"
#include "shell/core/MainMod.h"
#include "db/UniqueNames.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

frmFirstAdmin::frmFirstAdmin(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmFirstAdmin"));
    setWindowTitle(QStringLiteral("First Administrator"));
    auto *intro = new QLabel(QStringLiteral("No user can log in yet. Enter the first administrator."), this);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    // Tied to the User table's Name column, and the username box below to its Username column.
    limitToColumn(txtName, "User", "Name");
    txtUsername = new QLineEdit(this);
    txtUsername->setObjectName(QStringLiteral("txtUsername"));
    limitToColumn(txtUsername, "User", "Username");
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    txtConfirm = new QLineEdit(this);
    txtConfirm->setObjectName(QStringLiteral("txtConfirm"));
    txtConfirm->setEchoMode(QLineEdit::Password);
    btnSave = new QPushButton(QStringLiteral("Save"), this);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Name"), txtName);
    form->addRow(QStringLiteral("Username"), txtUsername);
    form->addRow(QStringLiteral("Password"), txtPassword);
    form->addRow(QStringLiteral("Password again"), txtConfirm);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnSave);
    buttons->addWidget(btnCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(intro);
    layout->addLayout(form);
    layout->addLayout(buttons);

    connect(btnSave, &QPushButton::clicked, this, &frmFirstAdmin::btnSave_Click);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmFirstAdmin::btnSave_Click()
{
    // Name and username are judged as asSaved would store them, so one that becomes empty when
    // stored counts as missing; the password needs only one character besides whitespace, yet it
    // is passed on exactly as typed.
    if (db::uniquenames::asSaved(txtName->text()).isEmpty() || db::uniquenames::asSaved(txtUsername->text()).isEmpty()
        || txtPassword->text().trimmed().isEmpty()) {
        Msg::warn(QStringLiteral("Name, Username and Password are required."), QStringLiteral("Required Fields"));
        return;
    }
    // Compared exactly, untrimmed; on a mismatch only the second box is cleared and focused, so
    // the first password stays.
    if (txtPassword->text() != txtConfirm->text()) {
        Msg::warn(QStringLiteral("The two passwords differ."), QStringLiteral("Invalid Password"));
        txtConfirm->clear();
        returnFocus(txtConfirm);
        return;
    }
    // When guarded reports a failure the dialog stays open with everything typed, ready for
    // another Save.
    if (guarded([this] { MainMod::CreateAdministrator(txtName->text(), txtUsername->text(), txtPassword->text()); }))
        accept();
}
