#pragma once
// The User Entry window: one user with its type, territory, password, print quantities,
// desktop permissions, web access and the customers a web user may see.

#include "admin/core/Users.h"
#include "platform/ChildForm.h"
#include "platform/PhoneEdit.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabWidget;

class frmUserEntry : public ChildForm {
    Q_OBJECT
public:
    explicit frmUserEntry(QWidget *parent = nullptr);
    void loadActions() override;

    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10;
    QLabel *Label11, *Label12, *Label13, *Label14, *Label15, *Label16, *Label17, *Label19, *Label20, *Label21;
    QComboBox *cmbName;
    QLineEdit *txtUsername;
    QLineEdit *txtPassword;
    PhoneEdit *txtPhone;
    PhoneEdit *txtFax;
    QComboBox *cmbType;
    QComboBox *cmbTerritory;
    QCheckBox *chkInactive;
    QLineEdit *txtAddress1;
    QLineEdit *txtAddress2;
    QLineEdit *txtCity;
    QComboBox *cmbState;
    QLineEdit *txtZip;
    QLineEdit *txtEmail;
    QGroupBox *Frame1;
    QLineEdit *txtSalesOrderPrintQty;
    QLineEdit *txtInvoicePrintQty;
    QLineEdit *txtPackingSlipPrintQty;
    QLineEdit *txtPickTicketPrintQty;
    QTabWidget *SSTab1;
    QListWidget *lstAllPermissions;
    QListWidget *lstUserPermissions;
    QListWidget *lstAllPermissionsID;
    QListWidget *lstUserPermissionsID;
    QPushButton *btnAdd;
    QPushButton *btnRemove;
    QPushButton *btnAddAll;
    QPushButton *btnRemoveAll;
    QRadioButton *optNoWeb;
    QRadioButton *optWebAdmin;
    QRadioButton *optWebSalesRep;
    QRadioButton *optWebCustomer;
    QListWidget *lstAllCustomers;
    QListWidget *lstUserCustomers;
    QPushButton *btnAddCustomer;
    QPushButton *btnRemoveCustomer;
    QPushButton *btnSave;
    QPushButton *btnExit;
    QLineEdit *txtUserID;

    // True while the window shows only the own password for change.
    bool ownPasswordMode() const { return m_ownPasswordMode; }

public slots:
    void LoadUser();
    void ClearForm();
    void FillAllPermissions();
    void FillAllCustomers();
    void EnablePermissions();
    void DisablePermissions();
    void EnableWebCustomers();
    void cmbType_Click();
    void cmbName_Change();
    void txtUsername_LostFocus();
    void btnAdd_Click();
    void btnRemove_Click();
    void btnAddAll_Click();
    void btnRemoveAll_Click();
    void btnAddCustomer_Click();
    void btnRemoveCustomer_Click();
    void btnSave_Click();
    void btnExit_Click();

private:
    // The constructor's three steps: the controls from their tables, what the boxes do, and
    // the handlers.
    void placeAllControls();
    void setUpBoxes();
    void connectHandlers();
    void fillLists();
    void enterOwnPasswordMode();
    // Runs when the focus leaves the name box for another control.
    void cmbName_LostFocus();
    // Moves the entries at the given rows (walked from the last) with their hidden numbers.
    void movePermissions(QListWidget *from, QListWidget *fromID, QListWidget *to, QListWidget *toID, bool selectedOnly);
    void moveCustomer(QListWidget *from, QListWidget *to);
    void setListBackground(QWidget *w, bool enabled);
    QString webPermissionValue() const;

    // The name whose user (or blank new user) the window shows; leaving the name box
    // reloads only when the text differs from it.
    QString m_loadedName;
    bool m_ownPasswordMode = false;
    bool m_checkingUsername = false;

    // The user shown as it was stored when the boxes were filled (nothing: none was stored
    // under that name): the save is refused when it changed since.
    std::optional<Users::Shown> m_loaded;
};
