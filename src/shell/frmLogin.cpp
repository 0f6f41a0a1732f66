/*
 * Shows the login window with its controls placed in twips and its size fixed. The Login button
 * and Enter in either box all run btnLogin_Click, which checks both boxes, authenticates, applies
 * the login, marks the main window logged in and closes the form; Close ends the whole application
 * instead. Each box selects its whole text when it gains focus.
 */
#include "shell/frmLogin.h"
#include "shell/Endings.h"
#include "shell/MDI.h"
#include "shell/core/MainMod.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>

frmLogin::frmLogin(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    lblUsername = placeControl<QLabel>(this, "lblUsername", 240, 240, 855, 255);
    lblUsername->setText(QStringLiteral("Username"));
    txtUsername = placeControl<QLineEdit>(this, "txtUsername", 1200, 240, 2295, 285);
    Label1 = placeControl<QLabel>(this, "Label1", 240, 600, 855, 255);
    Label1->setText(QStringLiteral("Password"));
    txtPassword = placeControl<QLineEdit>(this, "txtPassword", 1200, 600, 2295, 285);
    txtPassword->setEchoMode(QLineEdit::Password);
    makeRoomForCaptions({{lblUsername, txtUsername}, {Label1, txtPassword}});
    btnLogin = placeControl<QPushButton>(this, "btnLogin", 1200, 1080, 1095, 375);
    btnLogin->setText(QStringLiteral("Login"));
    btnLogin->setDefault(true);
    btnCancel = placeControl<QPushButton>(this, "btnCancel", 2400, 1080, 1095, 375);
    btnCancel->setText(QStringLiteral("Close"));
    setFixedSize(twips(3675), twips(1560));

    connect(btnLogin, &QPushButton::clicked, this, &frmLogin::btnLogin_Click);
    connect(btnCancel, &QPushButton::clicked, this, &frmLogin::btnCancel_Click);
    // Enter presses the default button.
    connect(txtUsername, &QLineEdit::returnPressed, this, &frmLogin::btnLogin_Click);
    connect(txtPassword, &QLineEdit::returnPressed, this, &frmLogin::btnLogin_Click);
    // Both boxes are watched only for focus-in, which eventFilter turns into a select-all.
    txtUsername->installEventFilter(this);
    txtPassword->installEventFilter(this);
}

void frmLogin::loadActions()
{
    if (QMdiSubWindow *sub = subWindow()) {
        sub->setWindowFlags(closableFrameFlags());
        sub->adjustSize();
        if (MDI *mdi = MDI::instance()) {
            // Centred on the main window, the outer sizes in twips.
            const int top = (mdi->height() - twips(600)) / 2 - sub->height() / 2;
            const int left = mdi->width() / 2 - sub->width() / 2;
            sub->move(left, top);
        }
    }
    txtUsername->setFocus();
}

bool frmLogin::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Deferred with a zero timer so the selection is made after the focus event has been
        // handled in full.
        if (auto *box = qobject_cast<QLineEdit *>(watched))
            QTimer::singleShot(0, box, &QLineEdit::selectAll);
    }
    // The event is passed on, never swallowed here, so focus changes as usual.
    return ChildForm::eventFilter(watched, event);
}

void frmLogin::btnLogin_Click()
{
    // Only an empty box is refused; a username of spaces goes on to Authenticate.
    if (txtUsername->text().isEmpty()) {
        Msg::show(QStringLiteral("You must enter a username"), QStringLiteral("Invalid Username"), Msg::Buttons::OK,
            Msg::Icon::Exclamation);
        returnFocus(txtUsername);
        return;
    }
    if (txtPassword->text().isEmpty()) {
        Msg::show(QStringLiteral("You must enter a password"), QStringLiteral("Invalid Password"), Msg::Buttons::OK,
            Msg::Icon::Exclamation);
        returnFocus(txtPassword);
        return;
    }
    std::optional<MainMod::LoginMatch> match;
    // A failure inside Authenticate has been reported by guarded; the form stays as it is.
    if (!guarded([&] { match = MainMod::Authenticate(txtUsername->text(), txtPassword->text()); }))
        return;
    // Both boxes are cleared alike, so the message does not reveal which of the two was wrong.
    if (!match) {
        Msg::show(QStringLiteral("Your username and/or password is invalid."), QStringLiteral("Invalid Username/Password"),
            Msg::Buttons::OK, Msg::Icon::Exclamation);
        txtUsername->clear();
        txtPassword->clear();
        returnFocus(txtUsername);
        return;
    }
    // ApplyLogin runs only for a match; if it fails, nobody is marked logged in and the window
    // stays open.
    if (!guarded([&] { MainMod::ApplyLogin(*match); }))
        return;
    // Without a main window the form still closes.
    if (MDI *mdi = MDI::instance())
        mdi->setLoggedIn(true);
    closeForm();
}

void frmLogin::btnCancel_Click()
{
    // Closing the login ends the program rather than just this window, since it is shown while
    // nobody is logged in.
    Endings::exitApplication();
}
