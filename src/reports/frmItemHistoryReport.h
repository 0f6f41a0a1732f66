#pragma once
// Item History Report: the stock movements of one item at one location.

#include "reports/ReportParamWindow.h"

class frmItemHistoryReport : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmItemHistoryReport(QWidget *parent = nullptr);

    QComboBox *cmbItem;
    QComboBox *cmbItemID; // hidden: the item numbers in cmbItem's order
    QComboBox *cmbLocation;

protected:
    void fillChoices() override;
    QString permission() const override;
    QString checkChoices() override;
    void runReport() override;
};
