#pragma once
// Location Entry/Edit: creates a stock location or edits its description and address.

#include "admin/core/Locations.h"
#include "platform/ChildForm.h"

#include <optional>

class MultiLineTextBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmLocationEntry : public ChildForm {
    Q_OBJECT
public:
    explicit frmLocationEntry(QWidget *parent = nullptr);
    void loadActions() override;

    QLabel *lblName;
    QComboBox *cmbName;
    QLabel *lblAddress1;
    QLineEdit *txtAddress1;
    QLabel *lblAddress2;
    QLineEdit *txtAddress2;
    QLabel *lblCity;
    QLineEdit *txtCity;
    QLabel *lblState;
    QComboBox *cmbState;
    QLabel *lblZip;
    QLineEdit *txtZip;
    QLabel *lblDescription;
    MultiLineTextBox *txtDescription;
    QPushButton *btnSave;
    QPushButton *btnExit;

public slots:
    void cmbName_Change();
    void btnSave_Click();
    void btnExit_Click();

private:
    void LoadLocation();
    void ClearFields();

    // The location shown as it was stored when the boxes were filled (nothing: none was stored
    // under that name): the save is refused when it changed since.
    std::optional<Locations::LocationRecord> m_loaded;
};
