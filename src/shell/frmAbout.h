#pragma once
// The About box: the system's title, version and maker, and a way to the system
// information program.

#include "platform/ChildForm.h"
#include "platform/core/Registry.h"

class QFrame;
class QLabel;
class QPushButton;

class frmAbout : public ChildForm {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);
    void loadActions() override;

    // Starts the system information program, or says that it is unavailable.
    void StartSysInfo();
    static bool GetKeyValue(Registry::Root root, const QString &keyName, const QString &valueName, QString &value)
    {
        return Registry::GetKeyValue(root, keyName, valueName, value);
    }

    QFrame *Shape1;
    QLabel *Image1;
    QLabel *lblTitle;
    QLabel *lblVersion;
    QLabel *lblDescription;
    QLabel *Label1;
    QFrame *Line1[2];
    QPushButton *cmdSysInfo;
    QPushButton *cmdOK;

public slots:
    void cmdOK_Click();
    void cmdSysInfo_Click();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
