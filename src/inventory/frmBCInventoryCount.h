#pragma once
// Load BC Inventory Count: picks one of the scanned counts and loads it into the adjustment
// window, which stays disabled while this dialog is open.

#include "platform/ChildForm.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;
class frmInventoryAdjustment;

class frmBCInventoryCount : public ChildForm {
    Q_OBJECT
public:
    explicit frmBCInventoryCount(QWidget *parent = nullptr);
    ~frmBCInventoryCount() override;
    void loadActions() override;

    // The adjustment window the count goes into; disabled until this dialog closes.
    void setOwner(frmInventoryAdjustment *owner);

    QLabel *Label1;
    QComboBox *cmbCounts;
    QPushButton *btnOK;
    QPushButton *btnCancel;

public slots:
    void btnOK_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void releaseOwner();
    QPointer<frmInventoryAdjustment> m_owner;
};
