#pragma once
// The Change Customer Name window: gives the customer shown in Customer Entry a new name, in
// the customer record and wherever the customer is held by name.

#include "customers/CustomerWindows.h"
#include "platform/NameChangeForm.h"

class frmCustomerNameChange : public NameChangeForm, public ICustomerNameChange {
    Q_OBJECT
public:
    explicit frmCustomerNameChange(QWidget *parent = nullptr);
    void setOldName(const QString &name) override { NameChangeForm::setOldName(name); }

protected:
    std::optional<Refused> checkNewName(const QString &oldName, const QString &typed) override;
    QString question(const QString &typed) const override;
    std::optional<Refusal> rename(const QString &oldName, const QString &newName) override;
    void showNewName(const QString &newName) override;
};
