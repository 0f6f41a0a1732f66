#pragma once
// Sales Order Back Order Report: previews the back order document of a chosen order.

#include "reports/ReportParamWindow.h"

class frmSalesOrderBORpt : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmSalesOrderBORpt(QWidget *parent = nullptr);

    QLabel *lblOrdersID;
    QComboBox *cmbOrdersID;

protected:
    void fillChoices() override;
    QString permission() const override;
    QString checkChoices() override;
    void runReport() override;
};
