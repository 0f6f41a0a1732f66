#pragma once
// The Change Customer Name window: gives the customer shown in Customer Entry a new name, in
// the customer record and wherever the customer is held by name.

#include "customers/CustomerWindows.h"
#include "platform/ChildForm.h"

class QLabel;
class QLineEdit;
class QPushButton;

class frmCustomerNameChange : public ChildForm, public ICustomerNameChange {
    Q_OBJECT
public:
    explicit frmCustomerNameChange(QWidget *parent = nullptr);
    void loadActions() override;
    void setOldName(const QString &name) override;

    QLabel *lblOldName;
    QLineEdit *txtOldName;
    QLabel *lblNewName;
    QLineEdit *txtNewName;
    QPushButton *btnChange;
    QPushButton *btnExit;

public slots:
    void btnChange_Click();
    void btnExit_Click();

private:
    void ChangeName();
};
