#pragma once
// Sales By Customer Report: invoices of a period by customer, optionally with their lines.

#include "reports/ReportParamWindow.h"

class QCheckBox;
class QRadioButton;

class frmSalesByCustomer : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmSalesByCustomer(QWidget *parent = nullptr);

    QComboBox *cmbCustomer;
    QComboBox *cmbLocation;
    QDateEdit *dtStart;
    QDateEdit *dtEnd;
    QCheckBox *chkDetail;

protected:
    void fillChoices() override;
    QString permission() const override;
    void runReport() override;
};
