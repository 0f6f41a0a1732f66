#pragma once
// PO Barcode Labels: a label for every unit of an open purchase order still to receive.

#include "reports/ReportParamWindow.h"

class frmPOBCLabels : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmPOBCLabels(QWidget *parent = nullptr);

    QComboBox *cmbOrders;

protected:
    void fillChoices() override;
    QString permission() const override;
    QString checkChoices() override;
    void runReport() override;
};
