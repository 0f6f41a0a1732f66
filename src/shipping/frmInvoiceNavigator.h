#pragma once
// Invoice Navigator: finds invoices by customer, number and invoice date, shows the payments
// of the current one, deletes a payment and previews an invoice.

#include "platform/ChildForm.h"

#include <optional>
#include <vector>

class Grid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;

class frmInvoiceNavigator : public ChildForm {
    Q_OBJECT
public:
    explicit frmInvoiceNavigator(QWidget *parent = nullptr);
    void loadActions() override;

    void UpdateGrids();

    QGroupBox *Frame1;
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
    QGroupBox *Frame2;
    Grid *vsfgInvoices;
    QGroupBox *Frame3;
    Grid *vsfgPayments;
    QPushButton *btnDeletePayment;

public slots:
    void btnFind_Click();
    void btnClear_Click();
    void btnPrintInvoice_Click();
    void btnDeletePayment_Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void BindLists();
    void showPayments(int row);
    void fillPayments(qint32 invoice);
    std::optional<qint32> chosenInvoice() const;

    std::vector<qint32> m_invoices;       // cmbInvoice's entries, in list order
    std::optional<qint32> m_shownInvoice; // whose payments the payments grid lists
};
