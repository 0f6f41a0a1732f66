#pragma once
// The editors of the one-field reference lists: one window class configured per list,
// each list's window a class of its own name.

#include "admin/core/ReferenceLists.h"
#include "platform/ChildForm.h"

class QComboBox;
class QLabel;
class QPushButton;

struct ListEntryDef {
    const char *className;
    const char *caption;
    int width, height; // client area, twips
    const char *label;
    const char *boxName;
    const char *permission;
    ReferenceLists::List list;
    const char *requiredMessage;
    const char *deleteQuestion; // null: no Delete button
    bool lengthCheckOnLeave;    // the state window checks its name's width when the box loses the focus
};

class frmListEntry : public ChildForm {
    Q_OBJECT
public:
    void loadActions() override;
    const ListEntryDef &definition() const { return m_def; }
    // The name box, whatever its name in this window.
    QComboBox *nameBox() const { return m_name; }

    QLabel *lblName;
    QPushButton *btnSave;
    QPushButton *btnDelete = nullptr;
    QPushButton *btnExit;

public slots:
    void btnSave_Click();
    void btnDelete_Click();
    void btnExit_Click();

protected:
    frmListEntry(const ListEntryDef &def, QWidget *parent);

private:
    void FillList();
    bool nameIsGiven();
    bool lengthRefused();

    ListEntryDef m_def;
    QComboBox *m_name;
};

class frmShipMethodEntry : public frmListEntry {
    Q_OBJECT
public:
    explicit frmShipMethodEntry(QWidget *parent = nullptr);
    QComboBox *cmbName;
};

class frmCategoryEntry : public frmListEntry {
    Q_OBJECT
public:
    explicit frmCategoryEntry(QWidget *parent = nullptr);
    QComboBox *cmbCategory;
};

class frmZoneEntry : public frmListEntry {
    Q_OBJECT
public:
    explicit frmZoneEntry(QWidget *parent = nullptr);
    QComboBox *cmbName;
};

class frmTerritoryEntry : public frmListEntry {
    Q_OBJECT
public:
    explicit frmTerritoryEntry(QWidget *parent = nullptr);
    QComboBox *cmbName;
};

class frmPaymentMethodEntry : public frmListEntry {
    Q_OBJECT
public:
    explicit frmPaymentMethodEntry(QWidget *parent = nullptr);
    QComboBox *cmbName;
};

class frmProductCategoryForContainerEntry : public frmListEntry {
    Q_OBJECT
public:
    explicit frmProductCategoryForContainerEntry(QWidget *parent = nullptr);
    QComboBox *cmbName;
};

class frmStateEntry : public frmListEntry {
    Q_OBJECT
public:
    explicit frmStateEntry(QWidget *parent = nullptr);
    QComboBox *cmbState;
};
