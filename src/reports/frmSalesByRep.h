#pragma once
// Sales By Rep Report: invoices by the order's sales rep, on the accrual or the cash basis.

#include "reports/ReportParamWindow.h"

class QCheckBox;
class QRadioButton;

class frmSalesByRep : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmSalesByRep(QWidget *parent = nullptr);

    QComboBox *cmbSalesRep;
    QComboBox *cmbSalesRepID;
    QDateEdit *dtStart;
    QDateEdit *dtEnd;
    QRadioButton *optAccrual;
    QRadioButton *optCash;
    QCheckBox *chkHideCost;

protected:
    void fillChoices() override;
    QString permission() const override;
    void runReport() override;
};
