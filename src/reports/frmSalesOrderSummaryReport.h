#pragma once
// Sales Order Summary Report: the orders of a period, optionally open ones only or with their lines.

#include "reports/ReportParamWindow.h"

class QCheckBox;
class QRadioButton;

class frmSalesOrderSummaryReport : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmSalesOrderSummaryReport(QWidget *parent = nullptr);

    QDateEdit *dtStart;
    QDateEdit *dtEnd;
    QCheckBox *chkOpenOrders;
    QCheckBox *chkShowDetail;

protected:
    void fillChoices() override;
    QString permission() const override;
    void runReport() override;
};
