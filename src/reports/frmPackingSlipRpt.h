#pragma once
// Packing Slip Report: previews the packing slip of a chosen shipment.

#include "reports/ReportParamWindow.h"

class frmPackingSlipRpt : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmPackingSlipRpt(QWidget *parent = nullptr);

    QLabel *lblShipment;
    QComboBox *cmbShipment;

protected:
    void fillChoices() override;
    QString permission() const override;
    QString checkChoices() override;
    void runReport() override;
};
