#pragma once
// Invoice Navigator: finds invoices by customer, number and invoice date, shows the payments
// of the current one, deletes a payment and previews an invoice.

#include "platform/NavigatorForm.h"

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;

class frmInvoiceNavigator : public NavigatorForm {
    Q_OBJECT
public:
    explicit frmInvoiceNavigator(QWidget *parent = nullptr);

    void UpdateGrids() override;

    QLabel *Label1, *Label2, *Label3;
    QComboBox *cmbCustomer;
    QComboBox *cmbInvoice;
    QCheckBox *chkDate;
    QDateEdit *dtStartDate;
    QDateEdit *dtEndDate;
    QPushButton *btnFind;
    QPushButton *btnClear;
    QPushButton *btnPrintInvoice;
    QPushButton *btnExit;
    Grid *vsfgInvoices;
    Grid *vsfgPayments;
    QPushButton *btnDeletePayment;

public slots:
    void btnClear_Click() override;
    void btnPrintInvoice_Click();
    void btnDeletePayment_Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BindLists() override;
    void showPayments(int row);
    void fillPayments(qint32 invoice);
    std::optional<qint32> chosenInvoice() const;

    std::vector<qint32> m_invoices;       // cmbInvoice's entries, in list order
    std::optional<qint32> m_shownInvoice; // whose payments the payments grid lists
};
