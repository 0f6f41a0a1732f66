#pragma once
// Print Selection: the sales orders, acknowledgements, pick tickets and box labels of the
// orders selected in the sales order navigator, printed at once.

#include "platform/ChildForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmOrderPrint : public ChildForm {
    Q_OBJECT
public:
    explicit frmOrderPrint(QWidget *parent = nullptr);
    void loadActions() override;

    QCheckBox *chkSalesOrder;
    QLabel *lblSalesOrderQty;
    QLineEdit *txtSalesOrderQty;
    QCheckBox *chkAcknowledgement;
    QLabel *lblAcknowledgementQty;
    QLineEdit *txtAcknowledgementQty;
    QCheckBox *chkPickTicket;
    QLabel *lblPickTicketQty;
    QLineEdit *txtPickTicketQty;
    QCheckBox *chkBCLabels;
    QPushButton *btnPrint;
    QPushButton *btnCancel;

public slots:
    void btnPrint_Click();

private:
    // Fills an emptied box with the count in force and checks it; false after a refusal.
    bool checkQty(QLineEdit *box, int defaultCount);
    void PrintSalesOrders(const QList<qint32> &orders);
    void PrintAcknowledgements(const QList<qint32> &orders);
    void PrintPickTickets(const QList<qint32> &orders);
    void PrintBCLabels(const QList<qint32> &orders);
};
