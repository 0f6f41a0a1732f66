/*
 * Builds a rename window from a Config of object name, title, twip places and message texts. Its
 * Change button runs a fixed sequence: the permission check, the subclass's check of the new name,
 * a yes/no question, the rename under an hourglass, a message, the source window showing the new
 * name, and finally closing. The subclass supplies checkNewName, question, rename and showNewName.
 * A missing permission, a refused name or a No answer stops the sequence before rename is called.
 */
#include "platform/NameChangeForm.h"
#include "db/UniqueNames.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"
#include "platform/core/AppState.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
template <class W> W *place(QWidget *parent, const char *name, const NameChangeForm::Place &p)
{
    return placeControl<W>(parent, name, p.left, p.top, p.width, p.height);
}
} // namespace

NameChangeForm::NameChangeForm(const Config &config, QWidget *parent) : ChildForm(parent), m_config(config)
{
    setObjectName(QLatin1String(config.objectName));
    setWindowTitle(QLatin1String(config.title));

    lblOldName = place<QLabel>(this, "lblOldName", config.lblOldName);
    lblOldName->setText(QStringLiteral("Old Name"));
    txtOldName = place<QLineEdit>(this, "txtOldName", config.txtOldName);
    // The old name is shown for reference only and comes in through setOldName.
    txtOldName->setEnabled(false);
    lblNewName = place<QLabel>(this, "lblNewName", config.lblNewName);
    lblNewName->setText(QStringLiteral("New Name"));
    txtNewName = place<QLineEdit>(this, "txtNewName", config.txtNewName);
    // A nullptr nameTable leaves the new name box without a length limit.
    if (config.nameTable)
        limitToColumn(txtNewName, config.nameTable, "Name");
    btnChange = place<QPushButton>(this, "btnChange", config.btnChange);
    btnChange->setText(QStringLiteral("Change"));
    btnExit = place<QPushButton>(this, "btnExit", config.btnExit);
    btnExit->setText(QStringLiteral("Exit"));
    makeRoomForCaptions({{lblOldName, txtOldName}, {lblNewName, txtNewName}});
    selectAllOnFocus({txtNewName});
    // Only when the Config asks for it does Enter in the new name box press Change.
    if (config.enterChanges)
        pressOnEnter(btnChange, {txtNewName});

    connect(btnChange, &QPushButton::clicked, this, &NameChangeForm::btnChange_Click);
    connect(btnExit, &QPushButton::clicked, this, &NameChangeForm::btnExit_Click);
}

void NameChangeForm::loadActions()
{
    fixedFrame(this, m_config.width, m_config.height, false);
    placeTwips(0, 0);
}

void NameChangeForm::setOldName(const QString &name)
{
    txtOldName->setText(name);
}

void NameChangeForm::btnChange_Click()
{
    guarded([this] { ChangeName(); });
}

void NameChangeForm::ChangeName()
{
    if (!permitted(QLatin1String(m_config.permission)))
        return;
    const QString oldName = txtOldName->text();
    const QString typed = txtNewName->text();
    // Only when the refusal asks for it does the focus go back to the new name box. Either way the
    // window stays open for another try.
    if (const std::optional<Refused> refused = checkNewName(oldName, typed)) {
        Msg::info(refused->refusal.text(), refused->refusal.title());
        if (refused->focusNewName)
            returnFocus(txtNewName);
        return;
    }
    // A No answer leaves everything as it was.
    if (!Msg::askYesNo(question(typed), QStringLiteral("Confirm Change"), Msg::Icon::None))
        return;
    // The check and the question use the name as typed, but rename and showNewName get the form
    // returned by db::uniquenames::asSaved.
    const QString newName = db::uniquenames::asSaved(typed);
    std::optional<Refusal> notRenamed;
    {
        // The hourglass lives in its own block, so it ends before any message box below appears.
        HourglassGuard hourglass;
        notRenamed = rename(oldName, newName);
    }
    // A refusal returned by rename is shown and the window stays open without calling showNewName.
    if (notRenamed) {
        Msg::info(notRenamed->text(), notRenamed->title());
        return;
    }
    Msg::info(QLatin1String(m_config.changedText), QStringLiteral("Name Changed"));
    showNewName(newName);
    // The window closes only after a rename that went through.
    closeForm();
}

void NameChangeForm::btnExit_Click()
{
    closeForm();
}
