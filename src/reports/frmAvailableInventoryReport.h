#pragma once
// Available Inventory Report: every item's figures summed over the ticked locations.

#include "reports/ReportParamWindow.h"

class QCheckBox;
class QRadioButton;

class frmAvailableInventoryReport : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmAvailableInventoryReport(QWidget *parent = nullptr);

    QListWidget *lstLocation;
    QRadioButton *optName;
    QRadioButton *optCat;
    QCheckBox *chkAvail;

protected:
    void fillChoices() override;
    QString checkChoices() override;
    void runReport() override;
};
