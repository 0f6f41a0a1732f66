#pragma once
// Pick Ticket Report: previews the pick ticket of a chosen order.

#include "reports/ReportParamWindow.h"

class frmPickTicketRpt : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmPickTicketRpt(QWidget *parent = nullptr);

    QLabel *lblOrders;
    QComboBox *cmbOrders;
    QComboBox *cmbOrdersID; // hidden: the numbers at the same index

protected:
    void fillChoices() override;
    QString permission() const override;
    QString checkChoices() override;
    void runReport() override;
};
