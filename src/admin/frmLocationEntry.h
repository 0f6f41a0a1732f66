#pragma once
// Location Entry/Edit: creates a stock location or edits its description and address.

#include "platform/ChildForm.h"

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
};
