#pragma once
// Terms Entry/Edit: creates a set of payment terms or edits one.

#include "admin/core/Terms.h"
#include "platform/ChildForm.h"

#include <optional>

class MultiLineTextBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmTermsEntry : public ChildForm {
    Q_OBJECT
public:
    explicit frmTermsEntry(QWidget *parent = nullptr);
    void loadActions() override;

    QLabel *lblName;
    QComboBox *cmbName;
    QLabel *lblDescription;
    MultiLineTextBox *txtDescription;
    QLabel *lblDueDays;
    QLineEdit *txtDueDays;
    QLabel *lblDiscountDays;
    QLineEdit *txtDiscountDays;
    QLabel *lblDiscountPercent;
    QLineEdit *txtDiscountPercent;
    QPushButton *btnSave;
    QPushButton *btnExit;

public slots:
    void cmbName_Change();
    void cmbName_Click();
    void btnSave_Click();
    void btnExit_Click();

private:
    void LoadTerm();
    // The rule a number box applies when it loses the focus.
    void numberBoxLeft(QLineEdit *box);
    bool isNumber(QLineEdit *box) const;

    // The term shown as it was stored when the boxes were filled (nothing: none was stored
    // under that name): the save is refused when it changed since.
    std::optional<Terms::TermView> m_loaded;
};
