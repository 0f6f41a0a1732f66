#pragma once
// Setup: the firm's own data and the program-wide print and input settings.

#include "shell/core/Company.h"
#include "platform/ChildForm.h"
#include "platform/PhoneEdit.h"

#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmCompanyInfo : public ChildForm {
    Q_OBJECT
public:
    explicit frmCompanyInfo(QWidget *parent = nullptr);
    void loadActions() override;

    QGroupBox *fraCompanyInfo;
    QLineEdit *txtCompany;
    QLineEdit *txtAddress1;
    QLineEdit *txtAddress2;
    QLineEdit *txtCity;
    QComboBox *cmbState;
    QLineEdit *txtZip;
    PhoneEdit *txtPhone;
    PhoneEdit *txtFax;
    QLineEdit *txtEmail;
    QLineEdit *txtWebsite;
    QLineEdit *txtTaxID;

    QGroupBox *fraSetup;
    QLineEdit *txtImageDirectory;
    QLineEdit *txtLogo;
    QLineEdit *txtKeyPressDelay;
    QLineEdit *txtEmailNotification;
    QLineEdit *txtSalesOrderFooter;
    QLineEdit *txtInvoiceFooter;
    QLineEdit *txtPackingSlipFooter;
    QLineEdit *txtAcknowledgementFooter;
    QLineEdit *txtSalesOrderPrintQty;
    QLineEdit *txtInvoicePrintQty;
    QLineEdit *txtPackingSlipPrintQty;
    QLineEdit *txtPickTicketPrintQty;

    QPushButton *btnSave;
    QPushButton *btnExit;

public slots:
    void btnSave_Click();
    void btnExit_Click();

protected:
    void closeActions() override { m_closing = true; }

private:
    // The constructor's three steps: the controls from their tables, what the boxes do, and
    // the handlers.
    void placeAllControls();
    void setUpBoxes();
    void connectHandlers();
    void FillForm();
    // The check of a number box that loses the focus; false when it refused.
    bool checkNumberBox(QLineEdit *box);

    bool m_closing = false;

    // The setup as it was stored when the boxes were filled (nothing: none was stored): the save
    // is refused when it changed since.
    std::optional<Company::CompanyTexts> m_loaded;
};
