#pragma once
// Customer Statements: one customer or all, a period, and whether zero balances print.

#include "reports/ReportParamWindow.h"

class QCheckBox;
class QRadioButton;

class frmCustomerStatementReport : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmCustomerStatementReport(QWidget *parent = nullptr);

    QComboBox *cmbCustomer;
    QDateEdit *dtStart;
    QDateEdit *dtEnd;
    QCheckBox *chkZeroBalance;

protected:
    void fillChoices() override;
    QString permission() const override;
    void runReport() override;
};
