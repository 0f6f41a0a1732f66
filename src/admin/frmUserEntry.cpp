/*
 * Edits one user: name and contact details, type and territory, print quantities, desktop
 * permissions, and web access with its customer list. The constructor places the controls, sets
 * their limits and connects the handlers. loadActions fills the lists and decides, from the
 * current user's type and permissions, whether the whole form is editable or only the user's own
 * password. Leaving the name box runs LoadUser, which refills every control from Users::shown and
 * keeps the result in m_loaded and the shown name in m_loadedName. Each permission list has a
 * hidden ID list kept row for row beside it, and Save sends those IDs, the customer names and the
 * boxes' values to Users::save together with m_loaded.
 */
#include "admin/frmUserEntry.h"
#include "admin/core/Users.h"
#include "db/UniqueNames.h"
#include "platform/TypeAhead.h"
#include "platform/core/AppState.h"
#include "platform/core/StoredRecord.h"
#include "platform/MessageBox.h"
#include "platform/ControlTable.h"
#include "platform/FormKit.h"
#include "platform/Ui.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

namespace {
QString optionalCount(const std::optional<int> &n)
{
    // A missing count gives an empty box: no invoice quantity shows nothing, while 2 shows 2.
    return n ? QString::number(*n) : QString();
}

// Selects the entry with this text (exact letter case first); no entry when not listed.
void selectText(QComboBox *box, const QString &text)
{
    int i = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i < 0)
        i = box->findText(text, Qt::MatchFixedString);
    box->setCurrentIndex(i);
}
} // namespace

frmUserEntry::frmUserEntry(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmUserEntry"));
    setWindowTitle(QStringLiteral("User Entry/Edit"));
    // The setup and the connections both use the controls placed first, so the three calls must
    // run in this order.
    placeAllControls();
    setUpBoxes();
    connectHandlers();
}

void frmUserEntry::placeAllControls()
{
    const Qt::Alignment right = Qt::AlignRight;
    // Left column.
    placeControls(this, {
        {{&Label1, "Label1", "Name", {120, 150, 1035}, right}, &cmbName, "cmbName", {1230, 120, 2295, 315}},
    });
    // Its text box comes next in the tab order.
    makeTypedList(cmbName);
    placeControls(this, {
        {{&Label2, "Label2", "Username", {120, 510, 1035}, right}, &txtUsername, "txtUsername", {1230, 480, 2295, 285}},
        {{&Label3, "Label3", "Password", {120, 870, 1035}, right}, &txtPassword, "txtPassword", {1230, 840, 2295, 285}},
        {{&Label4, "Label4", "Phone", {120, 1230, 1035}, right}, &txtPhone, "txtPhone", {1230, 1200, 2295, 285}},
        {{&Label5, "Label5", "Fax", {120, 1590, 1035}, right}, &txtFax, "txtFax", {1230, 1560, 2295, 285}},
        {{&Label6, "Label6", "Type", {120, 1950, 1035}, right}, &cmbType, "cmbType", {1230, 1920, 2295, 315}},
        {{&Label7, "Label7", "Territory", {120, 2310, 1035}, right}, &cmbTerritory, "cmbTerritory", {1230, 2280, 2295, 315}},
        {&chkInactive, "chkInactive", {1230, 2700, 1215, 255}, "Inactive"},

        // Right column.
        {{&Label8, "Label8", "Address1", {3600, 150, 855}, right}, &txtAddress1, "txtAddress1", {4530, 120, 2535, 285}},
        {{&Label9, "Label9", "Address2", {3600, 510, 855}, right}, &txtAddress2, "txtAddress2", {4530, 480, 2535, 285}},
        {{&Label10, "Label10", "City", {3600, 870, 855}, right}, &txtCity, "txtCity", {4530, 840, 2535, 285}},
        {{&Label11, "Label11", "State/Zip", {3600, 1230, 855}, right}, &cmbState, "cmbState", {4530, 1200, 855, 315}},
        {&txtZip, "txtZip", {5460, 1200, 1605, 285}},
        {{&Label12, "Label12", "Email", {3600, 1590, 855}, right}, &txtEmail, "txtEmail", {4530, 1560, 2535, 285}},

        {&Frame1, "Frame1", {3600, 1890, 3465, 1440}, "Printing Preferences"},
    });
    // These rows are placed inside the printing frame, so their positions are measured from its
    // corner.
    placeControls(Frame1, {
        {{&Label13, "Label13", "Sales Order Qty", {120, 255, 2055}, right},
            &txtSalesOrderPrintQty, "txtSalesOrderPrintQty", {2280, 240, 735, 285}},
        {{&Label14, "Label14", "Invoice Qty", {120, 540, 2055}, right},
            &txtInvoicePrintQty, "txtInvoicePrintQty", {2280, 525, 735, 285}},
        {{&Label15, "Label15", "Pack. Slip Qty", {120, 825, 2055}, right},
            &txtPackingSlipPrintQty, "txtPackingSlipPrintQty", {2280, 810, 735, 285}},
        {{&Label16, "Label16", "Pick Ticket Qty", {120, 1110, 2055}, right},
            &txtPickTicketPrintQty, "txtPickTicketPrintQty", {2280, 1095, 735, 285}},
    });

    // The tab control with the desktop permissions and the web access.
    placeControls(this, {{&SSTab1, "SSTab1", {120, 3360, 6945, 4560}}});
    QWidget *desktop = addPage(SSTab1, "tabDesktop", QStringLiteral("Desktop Permissions"));
    QWidget *web = addPage(SSTab1, "tabWeb", QStringLiteral("Web Access"));
    // The two ID lists, hidden in setUpBoxes and only 15 twips wide, hold each permission's ID at
    // the same row as its name in the visible list beside it.
    placeControls(desktop, {
        {{&Label17, "Label17", "All Permissions", {120, 120, 2775}},
            &lstAllPermissions, "lstAllPermissions", {120, 390, 2775, 3555}},
        {&btnAdd, "btnAdd", {3000, 900, 795, 375}, "Add >"},
        {&btnRemove, "btnRemove", {3000, 1380, 795, 375}, "< Rem"},
        {&btnAddAll, "btnAddAll", {3000, 2100, 795, 375}, "Add >>"},
        {&btnRemoveAll, "btnRemoveAll", {3000, 2580, 795, 375}, "<< Rem"},
        {{&Label19, "Label19", "User Permissions", {3900, 120, 2775}},
            &lstUserPermissions, "lstUserPermissions", {3900, 390, 2775, 3555}},
        {&lstAllPermissionsID, "lstAllPermissionsID", {0, 0, 15, 15}},
        {&lstUserPermissionsID, "lstUserPermissionsID", {0, 0, 15, 15}},
    });
    placeControls(web, {
        {&optNoWeb, "optNoWeb", {60, 120, 1800, 255}, "No Web Access"},
        {&optWebAdmin, "optWebAdmin", {1860, 120, 1380, 255}, "Web Admin"},
        {&optWebSalesRep, "optWebSalesRep", {3240, 120, 1800, 255}, "Web Sales Rep"},
        {&optWebCustomer, "optWebCustomer", {5040, 120, 1800, 255}, "Web Customer"},
        {{&Label20, "Label20", "All Customers", {120, 540, 2775}}, &lstAllCustomers, "lstAllCustomers", {120, 810, 2775, 3135}},
        {&btnAddCustomer, "btnAddCustomer", {3000, 1560, 795, 375}, "Add >"},
        {&btnRemoveCustomer, "btnRemoveCustomer", {3000, 2040, 795, 375}, "< Rem"},
        {{&Label21, "Label21", "User Customers", {3900, 540, 2775}},
            &lstUserCustomers, "lstUserCustomers", {3900, 810, 2775, 3135}},
    });

    // txtUserID is hidden as well; it holds the loaded user's ID and is given the saved one after
    // Save.
    placeControls(this, {
        {&btnSave, "btnSave", {4440, 8040, 1455, 435}, "Save And Close"},
        {&btnExit, "btnExit", {5970, 8040, 1095, 435}, "Exit"},
        {&txtUserID, "txtUserID", {120, 8040, 735, 285}},
    });
}

void frmUserEntry::setUpBoxes()
{
    // A box that edits a column of the user's row stops at the column's width.
    const std::pair<QWidget *, const char *> columns[] = {{cmbName, "Name"}, {txtUsername, "Username"}, {txtPhone, "Phone"},
        {txtFax, "Fax"}, {txtAddress1, "Address1"}, {txtAddress2, "Address2"}, {txtCity, "City"}, {txtZip, "Zip"},
        {txtEmail, "Email"}};
    for (const auto &[box, column] : columns)
        limitToColumn(box, "User", column);
    // The column holds the password's hash; the typed password itself stops at 50.
    txtPassword->setMaxLength(50);
    txtPassword->setEchoMode(QLineEdit::Password);
    // The type, territory and state lists are not editable, so their text is one of the filled
    // entries, or empty when none is chosen.
    for (QComboBox *list : {cmbType, cmbTerritory, cmbState}) {
        list->setEditable(false);
        list->setInsertPolicy(QComboBox::NoInsert);
    }
    // Several rows can be selected at once, and the permission moves act on every selected row.
    for (QListWidget *list : {lstAllPermissions, lstUserPermissions, lstAllCustomers, lstUserCustomers})
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lstAllPermissionsID->hide();
    lstUserPermissionsID->hide();
    txtUserID->hide();
    // No web access is the starting choice, which keeps the customer controls disabled once
    // EnableWebCustomers runs.
    optNoWeb->setChecked(true);
    for (QComboBox *list : {cmbType, cmbTerritory, cmbState})
        installTypeAhead(list);
    selectAllOnFocus({txtAddress1, txtAddress2, txtCity, txtZip, txtEmail, txtPhone, txtFax});
}

void frmUserEntry::connectHandlers()
{
    // Typing only runs the apostrophe check; the user is loaded when the box loses the focus.
    connect(cmbName, &QComboBox::editTextChanged, this, &frmUserEntry::cmbName_Change);
    onFocusLeave(cmbName, [this] { cmbName_LostFocus(); });
    onFocusLeave(txtUsername, [this] { txtUsername_LostFocus(); });
    connect(cmbType, &QComboBox::currentIndexChanged, this, &frmUserEntry::cmbType_Click);
    for (QRadioButton *opt : {optNoWeb, optWebAdmin, optWebSalesRep, optWebCustomer})
        connect(opt, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                EnableWebCustomers();
        });
    connect(btnAdd, &QPushButton::clicked, this, &frmUserEntry::btnAdd_Click);
    connect(btnRemove, &QPushButton::clicked, this, &frmUserEntry::btnRemove_Click);
    connect(btnAddAll, &QPushButton::clicked, this, &frmUserEntry::btnAddAll_Click);
    connect(btnRemoveAll, &QPushButton::clicked, this, &frmUserEntry::btnRemoveAll_Click);
    connect(btnAddCustomer, &QPushButton::clicked, this, &frmUserEntry::btnAddCustomer_Click);
    connect(btnRemoveCustomer, &QPushButton::clicked, this, &frmUserEntry::btnRemoveCustomer_Click);
    connect(btnSave, &QPushButton::clicked, this, &frmUserEntry::btnSave_Click);
    connect(btnExit, &QPushButton::clicked, this, &frmUserEntry::btnExit_Click);
}

void frmUserEntry::loadActions()
{
    HourglassGuard wait;
    fixedFrame(this, 7185, 8610, false);
    placeTwips(0, 0);
    // The territory stays disabled until the Sales Rep type is chosen, and the permission lists
    // stay disabled until a type that allows them.
    cmbTerritory->setEnabled(false);
    setListBackground(cmbTerritory, false);
    DisablePermissions();
    guarded([this] { fillLists(); });
    // With No Web Access still chosen, this disables the customer lists and their buttons.
    EnableWebCustomers();
    // Each permission's ID goes into the hidden list at the same row as its name.
    guarded([this] { FillAllPermissions(); });
    // A check that cannot be made grants nothing: the own password only.
    bool canEdit = false;
    guarded([&] {
        // Admins, and any user holding the User Entry permission, may edit every user.
        canEdit = AppState::CurrentUser.Type == QLatin1String("Admin") || AppState::HasPermission(QStringLiteral("User Entry"));
    });
    if (!canEdit)
        enterOwnPasswordMode();
}

void frmUserEntry::fillLists()
{
    fillList(cmbName, Users::listedNames());
    fillList(cmbType, Users::userTypes());
    fillList(cmbTerritory, Users::territories());
    fillList(cmbState, Users::states());
    FillAllCustomers();
}

void frmUserEntry::enterOwnPasswordMode()
{
    // Set first, so Save takes the password-only path whatever happens below.
    m_ownPasswordMode = true;
    guarded([this] {
        if (const auto name = Users::nameOf(AppState::CurrentUser.ID)) {
            // Signals are blocked so setting the text does not run the apostrophe check; LoadUser
            // then fills the form with the user's own record.
            const QSignalBlocker block(cmbName);
            cmbName->setEditText(*name);
            LoadUser();
        }
    });
    // Disabling comes after LoadUser because loading enables the territory, permission and
    // customer controls through cmbType_Click and EnableWebCustomers; if it were done earlier,
    // those controls would be switched back on.
    const auto widgets = findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        const QString name = w->objectName();
        // Unnamed widgets, labels, and Qt's own inner widgets, whose names start with qt_, are
        // left as they are.
        if (name.isEmpty() || name.startsWith(QLatin1String("Label")) || name.startsWith(QLatin1String("qt_")))
            continue;
        w->setEnabled(false);
    }
    // Only the password box and the two buttons are enabled again.
    txtPassword->setEnabled(true);
    btnSave->setEnabled(true);
    btnExit->setEnabled(true);
}

void frmUserEntry::cmbName_LostFocus()
{
    // Only a different name replaces what is shown, so edits are not thrown away. The same name in
    // another letter case is the user shown, unless older data holds it so as another user.
    const QString typed = cmbName->currentText();
    // Text that matches the loaded name exactly needs no look-up.
    if (typed == m_loadedName)
        return;
    guarded([&] {
        if (typed.compare(m_loadedName, Qt::CaseInsensitive) == 0
            && (!m_loaded || storedrecord::names(db::uniquenames::Kind::User, typed, m_loaded->record.id)))
            return;
        LoadUser();
    });
}

void frmUserEntry::cmbName_Change()
{
    const QString text = cmbName->currentText();
    if (!text.contains(QLatin1Char('\'')))
        return;
    Msg::show(QStringLiteral("You cannot use apostrophe in user names"), QStringLiteral("Invalid Input"));
    // Removing the last character is itself a change: the check runs again on the rest.
    cmbName->setEditText(text.left(text.size() - 1));
}

void frmUserEntry::ClearForm()
{
    // The permission and customer lists are emptied as well, so callers refill them; the web
    // options are not reset here.
    cmbType->setCurrentIndex(-1);
    cmbTerritory->setCurrentIndex(-1);
    cmbState->setCurrentIndex(-1);
    cmbTerritory->setEnabled(false);
    setListBackground(cmbTerritory, false);
    txtPhone->setText(QString());
    txtFax->setText(QString());
    for (QLineEdit *box : {txtAddress1, txtAddress2, txtCity, txtZip, txtEmail, txtUsername, txtPassword, txtUserID,
             txtSalesOrderPrintQty, txtInvoicePrintQty, txtPackingSlipPrintQty, txtPickTicketPrintQty})
        box->clear();
    chkInactive->setChecked(false);
    lstAllPermissions->clear();
    lstAllPermissionsID->clear();
    lstUserPermissions->clear();
    lstUserPermissionsID->clear();
    lstAllCustomers->clear();
    lstUserCustomers->clear();
}

void frmUserEntry::FillAllPermissions()
{
    // Each name and its ID are appended together, keeping row i of one list matched with row i of
    // the other.
    for (const Users::Entry &p : Users::allPermissions()) {
        lstAllPermissions->addItem(p.name);
        lstAllPermissionsID->addItem(QString::number(p.id));
    }
}

void frmUserEntry::FillAllCustomers()
{
    lstAllCustomers->addItems(Users::activeCustomers());
}

void frmUserEntry::LoadUser()
{
    ClearForm();
    // Nothing is loaded until the look-up answers: after one that fails, Save adds the user named
    // and leaving the name box asks again.
    m_loaded.reset();
    m_loadedName.clear();
    const QString typed = cmbName->currentText();
    if (typed.isEmpty())
        return;
    // An empty result means the name is treated as a new user.
    m_loaded = Users::shown(typed);
    if (!m_loaded) {
        {
            // Clearing the chosen entry also empties the edit text, so the typed name is put back;
            // signals are blocked so neither change runs the apostrophe check.
            const QSignalBlocker block(cmbName);
            cmbName->setCurrentIndex(-1);
            cmbName->setEditText(typed);
        }
        ClearForm();
        // A new user starts with every permission and every active customer on the not-granted
        // side.
        FillAllPermissions();
        FillAllCustomers();
        // Remembering the typed name stops a later focus leave with the same text from repeating
        // the look-up.
        m_loadedName = typed;
        return;
    }
    const Users::Record &u = m_loaded->record;
    txtUserID->setText(QString::number(u.id));
    {
        const QSignalBlocker block(cmbName);
        // The box shows the stored spelling of the name, which can differ in letter case from what
        // was typed.
        cmbName->setEditText(u.address.name);
    }
    txtUsername->setText(u.username);
    // The stored password is never shown; an empty box keeps it.
    txtEmail->setText(u.email);
    txtAddress1->setText(u.address.address1);
    txtAddress2->setText(u.address.address2);
    txtCity->setText(u.address.city);
    txtZip->setText(u.address.zip);
    txtPhone->setText(u.address.phone);
    txtFax->setText(u.address.fax);
    selectText(cmbType, u.type);
    // Called directly because a type that is not listed leaves the index at -1, where no
    // currentIndexChanged signal comes to set the territory and permission controls.
    cmbType_Click();
    selectText(cmbState, u.address.state);
    chkInactive->setChecked(u.inactive);
    // With no stored territory, the list keeps the empty choice that ClearForm gave it.
    if (!u.territory.isEmpty())
        selectText(cmbTerritory, u.territory);
    txtSalesOrderPrintQty->setText(optionalCount(u.salesOrderPrintQty));
    txtInvoicePrintQty->setText(optionalCount(u.invoicePrintQty));
    txtPackingSlipPrintQty->setText(optionalCount(u.packingSlipPrintQty));
    txtPickTicketPrintQty->setText(optionalCount(u.pickTicketPrintQty));
    // Permissions not granted go to the left pair of lists and granted ones to the right, each
    // with its ID in the hidden list at the same row.
    for (const Users::Entry &p : Users::permissionsNotGranted(u.id)) {
        lstAllPermissions->addItem(p.name);
        lstAllPermissionsID->addItem(QString::number(p.id));
    }
    for (const Users::Entry &p : m_loaded->permissions) {
        lstUserPermissions->addItem(p.name);
        lstUserPermissionsID->addItem(QString::number(p.id));
    }
    // Any other stored value, including None, shows as no web access.
    if (u.webPermission == QLatin1String("WebAdmin"))
        optWebAdmin->setChecked(true);
    else if (u.webPermission == QLatin1String("WebSalesRep"))
        optWebSalesRep->setChecked(true);
    else if (u.webPermission == QLatin1String("WebCustomer"))
        optWebCustomer->setChecked(true);
    else
        optNoWeb->setChecked(true);
    // Called directly because ClearForm does not touch the options: if the stored choice is the
    // one already checked, no toggled signal is raised.
    EnableWebCustomers();
    lstAllCustomers->addItems(Users::customersNotShown(u.id));
    lstUserCustomers->addItems(m_loaded->webCustomers);
    // Set last, so m_loadedName holds the stored name only once every control shows this user.
    m_loadedName = u.address.name;
}

void frmUserEntry::setListBackground(QWidget *w, bool enabled)
{
    QPalette pal = w->palette();
    // Enabled lists get a white base and disabled ones the application's button color, so they
    // look greyed out.
    pal.setColor(QPalette::Base, enabled ? QColor(255, 255, 255) : QApplication::palette().color(QPalette::Button));
    w->setPalette(pal);
}

void frmUserEntry::EnablePermissions()
{
    for (QListWidget *l : {lstAllPermissions, lstUserPermissions}) {
        l->setEnabled(true);
        setListBackground(l, true);
    }
    for (QPushButton *b : {btnAdd, btnRemove, btnAddAll, btnRemoveAll})
        b->setEnabled(true);
}

void frmUserEntry::DisablePermissions()
{
    for (QListWidget *l : {lstAllPermissions, lstUserPermissions}) {
        l->setEnabled(false);
        setListBackground(l, false);
    }
    for (QPushButton *b : {btnAdd, btnRemove, btnAddAll, btnRemoveAll})
        b->setEnabled(false);
}

void frmUserEntry::cmbType_Click()
{
    // No chosen type counts as empty, which disables both the territory and the permissions.
    const QString type = cmbType->currentIndex() < 0 ? QString() : cmbType->currentText();
    const bool salesRep = type == QLatin1String("Sales Rep");
    cmbTerritory->setEnabled(salesRep);
    setListBackground(cmbTerritory, salesRep);
    // Permissions are editable only for Sales Rep and User; any other type, Admin for one, has the
    // permission lists disabled.
    if (salesRep || type == QLatin1String("User"))
        EnablePermissions();
    else
        DisablePermissions();
}

void frmUserEntry::EnableWebCustomers()
{
    // Customers can be assigned only to web sales reps and web customers.
    const bool on = optWebSalesRep->isChecked() || optWebCustomer->isChecked();
    for (QWidget *w : std::initializer_list<QWidget *>{lstAllCustomers, lstUserCustomers, btnAddCustomer, btnRemoveCustomer})
        w->setEnabled(on);
}

void frmUserEntry::txtUsername_LostFocus()
{
    // The message box and returnFocus move the focus, which can raise this handler again while it
    // runs; the flag makes that inner call return at once.
    if (m_checkingUsername)
        return;
    const QString name = txtUsername->text();
    // An empty box names nobody.
    if (name.isEmpty())
        return;
    m_checkingUsername = true;
    bool taken = false;
    // The save's check, for the user it writes (the one loaded).
    const bool ok = guarded([&] {
        // The loaded user's ID is passed, or no ID for a new user.
        taken = Users::usernameTaken(name, m_loaded ? std::optional<qint64>(m_loaded->record.id) : std::nullopt);
    });
    if (ok && taken) {
        Msg::show(QStringLiteral("This username already exists.  Please choose a different username."),
            QStringLiteral("Username Exists"));
        // The box is cleared only when the check ran and found the username taken; a check that
        // failed leaves it alone.
        txtUsername->clear();
        returnFocus(txtUsername);
    }
    m_checkingUsername = false;
}

void frmUserEntry::movePermissions(QListWidget *from, QListWidget *fromID, QListWidget *to, QListWidget *toID, bool selectedOnly)
{
    // A selected-only move needs a current row; without one, nothing moves.
    if (selectedOnly && from->currentRow() < 0)
        return;
    // Rows are taken from the bottom up so that taking one does not shift the rows still to be
    // visited; the moved rows land in reverse order, so selected rows 1 and 3 arrive as 3 then 1.
    for (int row = from->count() - 1; row >= 0; --row) {
        if (selectedOnly && !from->item(row)->isSelected())
            continue;
        QListWidgetItem *item = from->takeItem(row);
        // The ID at the same row moves with its name; if the ID list is shorter, a blank ID item
        // keeps the two target lists the same length.
        QListWidgetItem *id = row < fromID->count() ? fromID->takeItem(row) : nullptr;
        to->addItem(item);
        toID->addItem(id ? id : new QListWidgetItem);
    }
}

void frmUserEntry::btnAdd_Click()
{
    movePermissions(lstAllPermissions, lstAllPermissionsID, lstUserPermissions, lstUserPermissionsID, true);
}

void frmUserEntry::btnRemove_Click()
{
    movePermissions(lstUserPermissions, lstUserPermissionsID, lstAllPermissions, lstAllPermissionsID, true);
}

void frmUserEntry::btnAddAll_Click()
{
    movePermissions(lstAllPermissions, lstAllPermissionsID, lstUserPermissions, lstUserPermissionsID, false);
}

void frmUserEntry::btnRemoveAll_Click()
{
    movePermissions(lstUserPermissions, lstUserPermissionsID, lstAllPermissions, lstAllPermissionsID, false);
}

void frmUserEntry::moveCustomer(QListWidget *from, QListWidget *to)
{
    const int row = from->currentRow();
    // Only the current row moves, and a row with empty text stays where it is.
    if (row < 0 || from->item(row)->text().isEmpty())
        return;
    to->addItem(from->takeItem(row));
}

void frmUserEntry::btnAddCustomer_Click()
{
    moveCustomer(lstAllCustomers, lstUserCustomers);
}

void frmUserEntry::btnRemoveCustomer_Click()
{
    moveCustomer(lstUserCustomers, lstAllCustomers);
}

QString frmUserEntry::webPermissionValue() const
{
    // Gives back the values that LoadUser reads, with None for no web access.
    if (optWebAdmin->isChecked())
        return QStringLiteral("WebAdmin");
    if (optWebSalesRep->isChecked())
        return QStringLiteral("WebSalesRep");
    if (optWebCustomer->isChecked())
        return QStringLiteral("WebCustomer");
    return QStringLiteral("None");
}

void frmUserEntry::btnSave_Click()
{
    // The own record is shown only to change the password: nothing else is written, so
    // what the boxes could not show as stored stays as it was.
    if (m_ownPasswordMode) {
        const QString password = txtPassword->text();
        HourglassGuard wait;
        // An empty password writes nothing but still closes the window; a failed write keeps the
        // window open.
        if (!guarded([&] {
                if (!password.isEmpty())
                    Users::setPassword(AppState::CurrentUser.ID, password);
            }))
            return;
        closeForm();
        return;
    }
    // A name of blanks is saved as no name.
    if (db::uniquenames::asSaved(cmbName->currentText()).isEmpty() || cmbState->currentText().isEmpty()
        || cmbType->currentText().isEmpty()) {
        // State and type come from non-editable lists, so an empty text here means nothing was
        // chosen.
        Msg::show(QStringLiteral("Name, State, and Type are Required."), QStringLiteral("Required Fields"));
        return;
    }
    Users::Save s;
    s.address.name = cmbName->currentText();
    s.address.address1 = txtAddress1->text();
    s.address.address2 = txtAddress2->text();
    s.address.city = txtCity->text();
    s.address.state = cmbState->currentText();
    s.address.zip = txtZip->text();
    s.address.phone = txtPhone->number();
    s.address.fax = txtFax->number();
    s.email = txtEmail->text();
    s.inactive = chkInactive->isChecked();
    s.type = cmbType->currentText();
    s.territory = cmbTerritory->currentIndex() < 0 ? QString() : cmbTerritory->currentText();
    s.username = txtUsername->text();
    s.password = txtPassword->text();
    s.salesOrderPrintQty = Users::printQuantity(txtSalesOrderPrintQty->text());
    s.invoicePrintQty = Users::printQuantity(txtInvoicePrintQty->text());
    s.packingSlipPrintQty = Users::printQuantity(txtPackingSlipPrintQty->text());
    s.pickTicketPrintQty = Users::printQuantity(txtPickTicketPrintQty->text());
    s.webPermission = webPermissionValue();
    // IDs are collected from the last row up, so permissionIds holds them in reverse list order; a
    // blank or unparsable ID row is skipped.
    for (int row = lstUserPermissionsID->count() - 1; row >= 0; --row) {
        bool ok = false;
        const qint64 id = lstUserPermissionsID->item(row)->text().toLongLong(&ok);
        if (ok)
            s.permissionIds << id;
    }
    // Customers are sent by name, in list order.
    for (int row = 0; row < lstUserCustomers->count(); ++row)
        s.webCustomerNames << lstUserCustomers->item(row)->text();

    qint64 id = 0;
    {
        HourglassGuard wait;
        // The window closes only when the save succeeds; on failure the form and its edits stay.
        if (!guarded([&] { id = Users::save(s, m_loaded); }))
            return;
    }
    // The ID that save returns, whether the user is new or existing, is put in the hidden box
    // before the window closes.
    txtUserID->setText(QString::number(id));
    closeForm();
}

void frmUserEntry::btnExit_Click()
{
    closeForm();
}
