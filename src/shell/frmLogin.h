#pragma once
// The login window: user name and password, shown while nobody is logged in.

#include "platform/ChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

class frmLogin : public ChildForm {
    Q_OBJECT
public:
    explicit frmLogin(QWidget *parent = nullptr);
    void loadActions() override;

    QLabel *lblUsername;
    QLineEdit *txtUsername;
    QLabel *Label1;
    QLineEdit *txtPassword;
    QPushButton *btnLogin;
    QPushButton *btnCancel;

public slots:
    void btnLogin_Click();
    void btnCancel_Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
