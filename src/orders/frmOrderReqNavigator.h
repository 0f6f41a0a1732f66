#pragma once
// Sales Order Requisition Navigator: the requisitions the web application left, their lines,
// and converting one into a new sales order in order entry or denying it.

#include "platform/NavigatorForm.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class frmOrderReqNavigator : public NavigatorForm {
    Q_OBJECT
public:
    explicit frmOrderReqNavigator(QWidget *parent = nullptr);

    // Searches with the criteria as they stand; empties the lines grid.
    void UpdateGrids() override;

    QLabel *lblCustomer;
    QComboBox *cmbCustomer;
    QLabel *lblSalesRep;
    QComboBox *cmbSalesRep;
    QCheckBox *chkOrderDate;
    QDateEdit *dtStartDate;
    QLabel *lblTo;
    QDateEdit *dtEndDate;
    QLabel *lblStatus;
    QComboBox *cmbStatus;
    QLabel *lblOrderNumber;
    QLineEdit *txtOrderNumber;
    QPushButton *btnDeny;
    QPushButton *cmbConvert;
    QPushButton *btnFind;
    QPushButton *btnClear;
    QPushButton *btnExit;
    Grid *vsfgOrders;
    Grid *vsfgItems;

public slots:
    void btnClear_Click() override;
    void cmbConvert_Click();
    void btnDeny_Click();

private:
    void BindLists() override;
    void showLines(int row);
    // The current row's requisition when it still waits for a decision; otherwise shows why
    // not (searching again when the stored status moved on since the search) and gives 0.
    qint32 undecidedRequisition(const QString &refusal, const QString &title);

    std::vector<qint64> m_salesRepIds; // entry i of cmbSalesRep
};
