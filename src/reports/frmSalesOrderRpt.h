#pragma once
// Sales Order Report: previews the sales order of a chosen order.

#include "reports/ReportParamWindow.h"

class frmSalesOrderRpt : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmSalesOrderRpt(QWidget *parent = nullptr);

    QLabel *lblOrdersID;
    QComboBox *cmbOrdersID;

protected:
    void fillChoices() override;
    QString permission() const override;
    QString checkChoices() override;
    void runReport() override;
};
