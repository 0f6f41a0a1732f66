#pragma once
// Item Price List Report: the ticked items with their pictures and prices.

#include "reports/ReportParamWindow.h"

class frmItemPriceListReport : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmItemPriceListReport(QWidget *parent = nullptr);

    QListWidget *lstItem;
    QListWidget *lstID; // hidden: the item numbers in lstItem's order

protected:
    void fillChoices() override;
    QString checkChoices() override;
    void runReport() override;
};
