#pragma once
// Shipment Barcode Labels: a label for every unit of an open order still to ship.

#include "reports/ReportParamWindow.h"

class frmShipBCLabels : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmShipBCLabels(QWidget *parent = nullptr);

    QComboBox *cmbOrders;

protected:
    void fillChoices() override;
    QString permission() const override;
    QString checkChoices() override;
    void runReport() override;
};
