#pragma once
// Sales By Customer and Location Report: invoices of a period by customer and ship-from location.

#include "reports/ReportParamWindow.h"

class QCheckBox;
class QRadioButton;

class frmSalesByCustomerLocation : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmSalesByCustomerLocation(QWidget *parent = nullptr);

    QComboBox *cmbCustomer;
    QDateEdit *dtStart;
    QDateEdit *dtEnd;

protected:
    void fillChoices() override;
    QString permission() const override;
    void runReport() override;
};
