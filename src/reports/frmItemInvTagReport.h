#pragma once
// Item Inventory Tag Report: box labels for chosen items, purchase order or shipment style.

#include "reports/ReportParamWindow.h"

class QLineEdit;
class QRadioButton;

class frmItemInvTagReport : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmItemInvTagReport(QWidget *parent = nullptr);

    QListWidget *lstItem;
    QListWidget *lstID; // hidden: the item numbers in lstItem's order
    QPushButton *btnSelectAll;
    QPushButton *btnSelectNone;
    QLabel *lblQty;
    QLineEdit *txtQty;
    QRadioButton *optPO;
    QRadioButton *optShip;

public slots:
    void btnSelectAll_Click();
    void btnSelectNone_Click();
    void txtQty_LostFocus();

protected:
    void fillChoices() override;
    QString checkChoices() override;
    void runReport() override;
};
