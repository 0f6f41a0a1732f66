#pragma once
// Change Vendor Name: gives a stored vendor a new name, carried into its items and
// purchase orders.

#include "platform/NameChangeForm.h"
#include "platform/Neighbours.h"

class frmVendorNameChange : public NameChangeForm, public IVendorNameChange {
    Q_OBJECT
public:
    explicit frmVendorNameChange(QWidget *parent = nullptr);

    QObject *neighbourWindow() override { return this; }
    void setOldName(const QString &name) override { NameChangeForm::setOldName(name); }

protected:
    std::optional<Refused> checkNewName(const QString &oldName, const QString &typed) override;
    QString question(const QString &typed) const override;
    std::optional<Refusal> rename(const QString &oldName, const QString &newName) override;
    void showNewName(const QString &newName) override;
};
