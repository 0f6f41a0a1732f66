#pragma once
// Sales By Item Report: the shipped lines of invoices of a period, by item.

#include "reports/ReportParamWindow.h"

class QCheckBox;
class QRadioButton;

class frmSalesByItem : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmSalesByItem(QWidget *parent = nullptr);

    QComboBox *cmbItem;
    QComboBox *cmbLocation;
    QDateEdit *dtStart;
    QDateEdit *dtEnd;

protected:
    void fillChoices() override;
    QString permission() const override;
    void runReport() override;
};
