#pragma once
// Kit Entry/Edit: the active items on the left, the members of the named kit on the right.

#include "inventory/core/Kits.h"
#include "platform/ChildForm.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;

class frmKitEntry : public ChildForm {
    Q_OBJECT
public:
    explicit frmKitEntry(QWidget *parent = nullptr);
    void loadActions() override;

    QLabel *Label19;
    QComboBox *cmbKitName;
    QCheckBox *chkInActive;
    QLabel *Label1;
    QListWidget *lstAllItems;
    QPushButton *btnAdd;
    QPushButton *btnRemove;
    QLabel *Label2;
    QListWidget *lstKitItems;
    QPushButton *btnNew;
    QPushButton *btnDelete;
    QPushButton *btnSave;
    QPushButton *btnExit;

public slots:
    void btnAdd_Click();
    void btnRemove_Click();
    void btnNew_Click();
    void btnSave_Click();
    void btnDelete_Click();

private:
    void LoadKit();
    void SaveKit();
    void ClearForm();
    void fillKitNames();

    // The kit of the name shown as it was loaded (nothing: no such kit): the save is refused
    // when it changed since.
    std::optional<Kits::Kit> m_loaded;
};
