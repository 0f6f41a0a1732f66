#pragma once
// Vendor Entry/Edit: adds a vendor or edits a stored vendor's address and contact data; a
// vendor added for purchase order entry is handed back to it.

#include "purchasing/core/Vendors.h"
#include "platform/ChildForm.h"
#include "platform/Neighbours.h"

#include <optional>

class PhoneEdit;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmVendorEntry : public ChildForm, public IVendorEntry {
    Q_OBJECT
public:
    explicit frmVendorEntry(QWidget *parent = nullptr);

    // Set by purchase order entry just before it opens this window for "(Add New Vendor)": the
    // next save hands the new vendor back. Cleared when this window closes.
    static inline bool VendorEntryFromPurchaseOrder = false;

    void loadActions() override;

    QObject *neighbourWindow() override { return this; }
    // Refills the name list with every vendor's name.
    void BindVendors() override;
    // Sets the name text, which shows that vendor (the rename's call-back).
    void setNameText(const QString &name) override;

    QLabel *lblName, *lblPhone, *lblFax, *lblEmail, *lblWebsite, *lblAddress1, *lblAddress2, *lblCity, *lblState, *lblZip,
        *lblCountry;
    QComboBox *cmbName;
    PhoneEdit *txtPhone;
    PhoneEdit *txtFax;
    QLineEdit *txtEmail;
    QLineEdit *txtWebsite;
    QLineEdit *txtAddress1;
    QLineEdit *txtAddress2;
    QLineEdit *txtCity;
    QComboBox *cmbState;
    QLineEdit *txtZip;
    QLineEdit *txtCountry;
    QLineEdit *txtVendorID; // hidden: the stored vendor shown, empty for a new name
    QPushButton *btnChangeName;
    QPushButton *btnSave;
    QPushButton *btnExit;

public slots:
    void cmbName_Change();
    void btnChangeName_Click();
    void btnSave_Click();
    void btnExit_Click();

protected:
    void closeActions() override;

private:
    void FillForm();
    void ClearFields();

    int m_height = 0; // twips, from the last row of buttons

    // The vendor shown as it was stored when the boxes were filled (nothing: none was stored
    // under that name): the save is refused when it changed since.
    std::optional<Vendors::VendorRecord> m_loaded;
};
