#pragma once
// The Customer Entry window: typing a name loads that customer or starts a new one; the save
// adds or updates it and, when sales order entry opened the window, hands it back there.

#include "customers/core/Customers.h"
#include "customers/CustomerWindows.h"
#include "platform/ChildForm.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
namespace Customers {
struct Block;
}

class frmCustomerEntry : public ChildForm, public ICustomerEntry {
    Q_OBJECT
public:
    explicit frmCustomerEntry(QWidget *parent = nullptr);
    void loadActions() override;

    // Refills the name list with every customer's name.
    void BindCustomers() override;
    void setCustomerText(const QString &name) override;

    QComboBox *cmbCustomer;
    QLineEdit *txtAddress1;
    QLineEdit *txtAddress2;
    QLineEdit *txtCity;
    QComboBox *cmbState;
    QLineEdit *txtZip;
    QLineEdit *txtContact;
    QLineEdit *txtPhone;
    QLineEdit *txtFax;
    QLineEdit *txtTaxID;
    QLineEdit *txtTaxRate;
    QComboBox *cmbTerms;
    QLineEdit *txtDiscount;
    QComboBox *cmbSalesRep;
    QComboBox *cmbSalesRepID; // hidden: the reps' numbers, beside cmbSalesRep
    QComboBox *cmbZone;
    QCheckBox *chkRetainPrice;
    QCheckBox *chkInactive;
    QPushButton *btnChangeName;
    QPushButton *btnSave;
    QPushButton *btnExit;
    QLineEdit *txtCustomerID; // hidden: the loaded customer's number, or empty

    QGroupBox *fmBilling;
    QCheckBox *chkSameBill;
    QLineEdit *txtBillTo;
    QLineEdit *txtBillAddress1;
    QLineEdit *txtBillAddress2;
    QLineEdit *txtBillCity;
    QComboBox *cmbBillState;
    QLineEdit *txtBillZip;
    QLineEdit *txtBillContact;
    QLineEdit *txtBillPhone;
    QLineEdit *txtBillFax;

    QGroupBox *fmShipping;
    QCheckBox *chkSameShip;
    QLineEdit *txtShipTo;
    QLineEdit *txtShipAddress1;
    QLineEdit *txtShipAddress2;
    QLineEdit *txtShipCity;
    QComboBox *cmbShipState;
    QLineEdit *txtShipZip;
    QLineEdit *txtShipContact;
    QLineEdit *txtShipPhone;
    QLineEdit *txtShipFax;

public slots:
    void cmbCustomer_Change();
    void cmbCustomer_Click();
    void chkSameBill_Click();
    void chkSameShip_Click();
    void btnSave_Click();
    void btnExit_Click();
    void btnChangeName_Click();

protected:
    void closeActions() override;

private:
    // The constructor's three steps: the controls from their tables, what the boxes do
    // (lengths, wheel, type-ahead, captions' room), and the handlers.
    void placeAllControls();
    void setUpBoxes();
    void connectHandlers();

    // The pieces of one address block on the window.
    struct BlockBoxes {
        QLineEdit *name, *address1, *address2, *city;
        QComboBox *state;
        QLineEdit *zip, *contact, *phone, *fax;
    };
    BlockBoxes mainBoxes() const;
    BlockBoxes billBoxes() const;
    BlockBoxes shipBoxes() const;

    void FillForm();
    void CopyBillFromMain();
    void ClearBill();
    void CopyShipFromMain();
    void ClearShip();
    void SaveCustomer();
    void clearForNew();
    void clearAfterSave();
    void clearBoxes();
    void guardApostrophe(QLineEdit *box);
    void showBlock(const BlockBoxes &boxes, const Customers::Block &block);
    Customers::Block readBlock(const BlockBoxes &boxes) const;
    void selectRep(qint32 id, const QString &name);
    void handBack(const QString &name);

    // The customer shown as it was stored when the boxes were filled (nothing: none was stored
    // under that name): the save is refused when it changed since.
    std::optional<Customers::Customer> m_loaded;
};
