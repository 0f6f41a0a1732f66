#pragma once
// Receive Payment: one payment and/or adjustment against one invoice of a customer, with the
// open balance shown and the terms discount proposed; the order's status follows.

#include "platform/ChildForm.h"
#include "shipping/core/Receivables.h"

#include <optional>
#include <vector>

class MoneyEdit;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class frmReceivePayment : public ChildForm {
    Q_OBJECT
public:
    explicit frmReceivePayment(QWidget *parent = nullptr);
    void loadActions() override;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9;
    QComboBox *cmbCustomer;
    QComboBox *cmbInvoice;
    QDateEdit *dtDate;
    QComboBox *cmbPaymentMethod;
    QLineEdit *txtCheckNumber;
    MoneyEdit *txtInvoiceBalance;
    MoneyEdit *txtAdjustments;
    MoneyEdit *txtPaymentAmount;
    MoneyEdit *txtNewBalance;
    QPushButton *btnSave;
    QPushButton *btnExit;

public slots:
    void cmbCustomer_Click();
    void cmbInvoice_Click();
    void btnSave_Click();

private:
    void ClearCustomer();
    void ClearInvoice();
    void ApplyTermDiscount(const Receivables::OpenInvoice &invoice);
    void UpdateNewBalance();
    void paymentTypeChanged();
    void amountLeft(MoneyEdit *box);
    // Writes the box's amount back as it holds it (in cents); a text it cannot take is refused
    // and the box gets the focus back. False when its text is an amount (or empty).
    bool refuseUnreadable(MoneyEdit *box);
    std::optional<qint32> chosenInvoice() const;

    std::vector<qint32> m_invoices; // cmbInvoice's entries, in list order
};
