/*
 * Declares the invoice window's combo of numbers and its looked-up label, plus the four
 * ReportParamWindow hooks the source file overrides.
 */
#pragma once
// Invoice Report: previews a chosen invoice.

#include "reports/ReportParamWindow.h"

class frmInvoiceReport : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmInvoiceReport(QWidget *parent = nullptr);

    QLabel *lblInvoice;
    QComboBox *cmbInvoice;

protected:
    void fillChoices() override;
    QString permission() const override;
    QString checkChoices() override;
    void runReport() override;
};
