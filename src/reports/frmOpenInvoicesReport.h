#pragma once
// Open Invoices Report: the invoices as they stood on a day.

#include "reports/ReportParamWindow.h"

class QCheckBox;
class QRadioButton;

class frmOpenInvoicesReport : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmOpenInvoicesReport(QWidget *parent = nullptr);

    QDateEdit *dtStart;

protected:
    void fillChoices() override;
    QString permission() const override;
    void runReport() override;
};
