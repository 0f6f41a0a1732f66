#pragma once
// Sales By Item and Month Report: quantities of ticked items shipped from one location, per
// month, over at most twelve months.

#include "reports/ReportParamWindow.h"

class frmSalesByItemMonthReport : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmSalesByItemMonthReport(QWidget *parent = nullptr);

    QPushButton *btnSelectAll;
    QPushButton *btnSelectNone;
    QListWidget *lstItem;
    QListWidget *lstID;
    QComboBox *cmbLocation;
    QDateEdit *dtBegin;
    QDateEdit *dtEnd;

public slots:
    void btnSelectAll_Click();
    void btnSelectNone_Click();

protected:
    void fillChoices() override;
    QString checkChoices() override;
    void runReport() override;

private:
    void tickAll(bool ticked);
};
