#pragma once
// Change Vendor Name: gives a stored vendor a new name, carried into its items and
// purchase orders.

#include "platform/ChildForm.h"
#include "platform/Neighbours.h"

class QLabel;
class QLineEdit;
class QPushButton;

class frmVendorNameChange : public ChildForm, public IVendorNameChange {
    Q_OBJECT
public:
    explicit frmVendorNameChange(QWidget *parent = nullptr);
    void loadActions() override;

    QObject *neighbourWindow() override { return this; }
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
};
