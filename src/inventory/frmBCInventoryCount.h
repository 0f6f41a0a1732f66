#pragma once
// Load BC Inventory Count: picks one of the scanned counts for the window that opened it
// (the adjustment window), which stays disabled while this dialog is open.

#include "platform/ChildForm.h"

#include <QPointer>

class QComboBox;
class QLabel;
class QPushButton;

class frmBCInventoryCount : public ChildForm {
    Q_OBJECT
public:
    explicit frmBCInventoryCount(QWidget *parent = nullptr);
    ~frmBCInventoryCount() override;
    void loadActions() override;

    // The window the count goes into; disabled until this dialog closes.
    void setOwner(QWidget *owner);

    QLabel *Label1;
    QComboBox *cmbCounts;
    QPushButton *btnOK;
    QPushButton *btnCancel;

public slots:
    void btnOK_Click();

signals:
    // OK with a count chosen: the owner loads the count of that date.
    void countChosen(const QString &countDate);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void releaseOwner();
    QPointer<QWidget> m_owner;
};
