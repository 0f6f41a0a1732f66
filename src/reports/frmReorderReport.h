#pragma once
// Inventory Reorder Report: every item's figures at one location.

#include "reports/ReportParamWindow.h"

class frmReorderReport : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmReorderReport(QWidget *parent = nullptr);

    QComboBox *cmbLocation;

protected:
    void fillChoices() override;
    QString checkChoices() override;
    void runReport() override;
};
