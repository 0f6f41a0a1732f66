#pragma once
// The rename windows (customer, vendor): the old name shown, a new name typed, Change and
// Exit. Change asks for the permission, checks the new name, asks the question, renames,
// says so and has the window the name came from show the new name. Each rename window gives
// its names, places and texts, and the steps that belong to its records.

#include "platform/ChildForm.h"
#include "platform/core/Refusal.h"

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

class NameChangeForm : public ChildForm {
    Q_OBJECT
public:
    // A control's place in twips.
    struct Place {
        int left, top, width, height;
    };
    struct Config {
        const char *objectName;
        const char *title;
        Place lblOldName, txtOldName, lblNewName, txtNewName, btnChange, btnExit;
        int width, height; // the fixed frame, in twips
        // The new name box stops at the width of this table's Name column (nullptr: it does not).
        const char *nameTable;
        // Enter in the new name box presses Change.
        bool enterChanges;
        const char *permission;
        // The message after the rename, titled "Name Changed".
        const char *changedText;
    };

    void loadActions() override;
    // The name being changed; the typed new name stays.
    void setOldName(const QString &name);

    QLabel *lblOldName;
    QLineEdit *txtOldName;
    QLabel *lblNewName;
    QLineEdit *txtNewName;
    QPushButton *btnChange;
    QPushButton *btnExit;

public slots:
    void btnChange_Click();
    void btnExit_Click();

protected:
    NameChangeForm(const Config &config, QWidget *parent);

    // A refusal of the typed new name; with focusNewName the new name box takes the focus.
    struct Refused {
        Refusal refusal;
        bool focusNewName;
    };
    virtual std::optional<Refused> checkNewName(const QString &oldName, const QString &typed) = 0;
    // The question asked before the rename.
    virtual QString question(const QString &typed) const = 0;
    // Renames in one transaction; the refusal to show when nothing was renamed. Throws a
    // Refusal or db::Error, with nothing changed.
    virtual std::optional<Refusal> rename(const QString &oldName, const QString &newName) = 0;
    // The window the old name came from shows the record under its new name.
    virtual void showNewName(const QString &newName) = 0;

private:
    void ChangeName();

    const Config m_config;
};
