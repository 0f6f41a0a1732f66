#pragma once
// Asked once, on a database without any user who can log in: the first administrator.

#include <QDialog>

class QLineEdit;
class QPushButton;

class frmFirstAdmin : public QDialog {
    Q_OBJECT
public:
    explicit frmFirstAdmin(QWidget *parent = nullptr);

    QLineEdit *txtName;
    QLineEdit *txtUsername;
    QLineEdit *txtPassword;
    QLineEdit *txtConfirm;
    QPushButton *btnSave;
    QPushButton *btnCancel;

public slots:
    // Stores the administrator and accepts the dialog; shows why not otherwise.
    void btnSave_Click();
};
