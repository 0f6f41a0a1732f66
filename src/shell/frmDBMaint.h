#pragma once
// The database maintenance window: six repair operations, one per button, and the reports of
// names stored more than once and of documents left under no customer.

#include "platform/ChildForm.h"

#include <functional>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

class frmDBMaint : public ChildForm {
    Q_OBJECT
public:
    explicit frmDBMaint(QWidget *parent = nullptr);
    void loadActions() override;

    QGroupBox *Frame1;
    QLabel *Label1;
    QLabel *Label2;
    QDateEdit *dtStart;
    QLabel *Label3;
    QDateEdit *dtEnd;
    QPushButton *btnOk;
    QGroupBox *Frame2;
    QPushButton *btnPS;
    QPushButton *btnInvoice;
    QGroupBox *Frame3;
    QPushButton *btnOrderStatus;
    QGroupBox *Frame4;
    QPushButton *btnRebuildSpokenFor;
    QPushButton *btnFixItemNames;
    QGroupBox *Frame5;
    QPushButton *btnDuplicateNames;
    QGroupBox *Frame6;
    QPushButton *btnNoCustomer;

public slots:
    void btnOk_Click();
    void btnInvoice_Click();
    void btnPS_Click();
    void btnOrderStatus_Click();
    void btnRebuildSpokenFor_Click();
    void btnFixItemNames_Click();
    void btnDuplicateNames_Click();
    void btnNoCustomer_Click();

private:
    // Runs one operation after the "DB Maint" check; failures are shown. One that commits a
    // batch of orders at a time keeps the batches done before the failure, and its box says so.
    void run(const char *refusal, bool hourglass, const std::function<void()> &operation);
};
