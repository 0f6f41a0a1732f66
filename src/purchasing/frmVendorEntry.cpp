/*
 * A vendor add-and-edit child form. The constructor stacks caption and control rows downward,
 * limits each box to its Vendor column and derives the form height from where the buttons land.
 * Typing or choosing a name runs cmbName_Change, which rejects apostrophes and calls FillForm to
 * look the vendor up. The record found, or none, is kept in m_loaded: Save passes it to
 * Vendors::save, and Change Name takes the stored name from it. The static
 * VendorEntryFromPurchaseOrder decides whether Save hands the stored name to purchase order entry,
 * and closeActions clears it.
 */
#include "purchasing/frmVendorEntry.h"
#include "db/UniqueNames.h"
#include "admin/core/ReferenceLists.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/PhoneEdit.h"
#include "platform/Ui.h"
#include "platform/core/AppState.h"
#include "purchasing/core/Vendors.h"
#include "platform/TypeAhead.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

frmVendorEntry::frmVendorEntry(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmVendorEntry"));
    setWindowTitle(QStringLiteral("Vendor Entry/Edit"));

    // Every row advances top by 390, so the name row sits at 120, phone at 510, fax at 900, and so
    // on.
    constexpr int left = 1320, width = 3345, step = 390;
    int top = 120;
    // The caption does not advance top, so it must be placed before its box. It sits 30 below the
    // row top.
    auto caption = [this, &top](const char *name, const char *text) {
        return label(this, name, QString::fromUtf8(text), 120, top + 30, 1095);
    };
    // The line and phone helpers each place a box, limit its length to the named Vendor column and
    // move to the next row.
    auto line = [this, &top](const char *name, const char *column) {
        auto *box = placeControl<QLineEdit>(this, name, left, top, width, 285);
        limitToColumn(box, "Vendor", column);
        top += step;
        return box;
    };
    auto phone = [this, &top](const char *name, const char *column) {
        auto *box = placeControl<PhoneEdit>(this, name, left, top, 1800, 285);
        limitToColumn(box, "Vendor", column);
        top += step;
        return box;
    };

    lblName = caption("lblName", "Vendor");
    cmbName = placeControl<QComboBox>(this, "cmbName", left, top, width, 315);
    makeTypedList(cmbName);
    limitToColumn(cmbName, "Vendor", "Name");
    top += step;
    lblPhone = caption("lblPhone", "Phone");
    txtPhone = phone("txtPhone", "Phone");
    lblFax = caption("lblFax", "Fax");
    txtFax = phone("txtFax", "Fax");
    lblEmail = caption("lblEmail", "Email");
    txtEmail = line("txtEmail", "Email");
    lblWebsite = caption("lblWebsite", "Website");
    txtWebsite = line("txtWebsite", "Website");
    lblAddress1 = caption("lblAddress1", "Address1");
    txtAddress1 = line("txtAddress1", "Address1");
    lblAddress2 = caption("lblAddress2", "Address2");
    txtAddress2 = line("txtAddress2", "Address2");
    lblCity = caption("lblCity", "City");
    txtCity = line("txtCity", "City");
    lblState = caption("lblState", "State");
    cmbState = placeControl<QComboBox>(this, "cmbState", left, top, 1575, 315);
    installTypeAhead(cmbState);
    ignoreWheel(cmbState);
    top += step;
    lblZip = caption("lblZip", "Zip");
    txtZip = line("txtZip", "Zip");
    lblCountry = caption("lblCountry", "Country");
    txtCountry = line("txtCountry", "Country");
    // The hidden ID box holds the ID of the loaded vendor. cmbName_Change tests it to decide
    // whether Change Name appears.
    txtVendorID = placeControl<QLineEdit>(this, "txtVendorID", left, top, 1000, 285);
    txtVendorID->hide();

    // Leaves an extra 90 between the last field row and the buttons.
    top += 90;
    btnChangeName = placeControl<QPushButton>(this, "btnChangeName", 120, top, 1455, 375);
    btnChangeName->setText(QStringLiteral("Change Name"));
    // Change Name stays hidden until cmbName_Change finds a stored vendor.
    btnChangeName->hide();
    btnSave = placeControl<QPushButton>(this, "btnSave", 1845, top, 1455, 375);
    btnSave->setText(QStringLiteral("Save And Close"));
    btnSave->setDefault(true);
    btnExit = placeControl<QPushButton>(this, "btnExit", 3420, top, 1245, 375);
    btnExit->setText(QStringLiteral("Exit"));
    // The height is the button top plus the 375 button height plus a 120 margin. loadActions uses
    // it to fix the frame size.
    m_height = top + 375 + 120;

    makeRoomForCaptions({{lblName, cmbName}, {lblPhone, txtPhone}, {lblFax, txtFax}, {lblEmail, txtEmail},
        {lblWebsite, txtWebsite}, {lblAddress1, txtAddress1}, {lblAddress2, txtAddress2}, {lblCity, txtCity},
        {lblState, cmbState}, {lblZip, txtZip}, {lblCountry, txtCountry}});
    pressOnEnter(btnSave,
        {cmbName, txtPhone, txtFax, txtEmail, txtWebsite, txtAddress1, txtAddress2, txtCity, cmbState, txtZip, txtCountry});
    selectAllOnFocus({txtAddress1, txtAddress2, txtCity, txtZip, txtPhone, txtFax, txtEmail, txtWebsite, txtCountry});

    QWidget *order[] = {cmbName, txtPhone, txtFax, txtEmail, txtWebsite, txtAddress1, txtAddress2, txtCity, cmbState, txtZip,
        txtCountry, btnChangeName, btnSave, btnExit};
    // Chains each control to the next, starting from the second, so tabbing follows the table
    // order.
    for (size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);

    // Typing and choosing both change the text.
    connect(cmbName, &QComboBox::editTextChanged, this, &frmVendorEntry::cmbName_Change);
    connect(cmbName, &QComboBox::activated, this, &frmVendorEntry::cmbName_Change);
    connect(btnChangeName, &QPushButton::clicked, this, &frmVendorEntry::btnChangeName_Click);
    connect(btnSave, &QPushButton::clicked, this, &frmVendorEntry::btnSave_Click);
    connect(btnExit, &QPushButton::clicked, this, &frmVendorEntry::btnExit_Click);
}

void frmVendorEntry::loadActions()
{
    // The width is fixed at 4785 and the height comes from the constructor's layout.
    fixedFrame(this, 4785, m_height, false);
    placeTwips(0, 0);
    HourglassGuard hourglass;
    guarded([this] {
        BindVendors();
        fillList(cmbState, ReferenceLists::names(ReferenceLists::List::State));
    });
}

void frmVendorEntry::closeActions()
{
    frmVendorEntry::VendorEntryFromPurchaseOrder = false;
}

void frmVendorEntry::BindVendors()
{
    const QString text = cmbName->currentText();
    // Refilling would otherwise raise text changes and reload the fields.
    QSignalBlocker block(cmbName);
    fillList(cmbName, Vendors::names());
    // Refilling keeps what is typed.
    cmbName->setEditText(text);
}

void frmVendorEntry::setNameText(const QString &name)
{
    // Calling setEditText with the current text again emits no change signal.
    cmbName->setEditText(name);
    // The same text raises no change: show the stored vendor all the same.
    if (cmbName->currentText() == name)
        cmbName_Change();
}

void frmVendorEntry::cmbName_Change()
{
    const QString text = cmbName->currentText();
    if (text.contains(QLatin1Char('\''))) {
        Msg::info(QString::fromLatin1(Vendors::kApostropheText), QStringLiteral("Invalid Input"));
        // Changing the text raises this event again, which checks and loads anew.
        cmbName->setEditText(text.left(text.size() - 1));
        return;
    }
    FillForm();
    // Shown only when the look-up set an ID and a name is present. Nothing here hides it again.
    if (!txtVendorID->text().isEmpty() && !cmbName->currentText().isEmpty())
        btnChangeName->show();
}

void frmVendorEntry::ClearFields()
{
    // The ID box is cleared too, so a failed look-up leaves no ID behind.
    for (QLineEdit *box : {txtAddress1, txtAddress2, txtCity, txtZip, txtEmail, txtWebsite, txtCountry, txtVendorID})
        box->clear();
    txtPhone->setText(QString());
    txtFax->setText(QString());
    // An index of -1 shows no state; Save then writes an empty state.
    cmbState->setCurrentIndex(-1);
}

void frmVendorEntry::FillForm()
{
    // Nothing is loaded until the look-up answers: after one that fails, Save adds the vendor
    // named and Change Name renames only a vendor the name finds.
    m_loaded.reset();
    const QString typed = cmbName->currentText();
    if (typed.isEmpty())
        return;
    guarded([&] {
        ClearFields();
        const std::optional<Vendors::VendorRecord> v = Vendors::find(typed);
        // Stored before the !v test, so an empty optional records that the look-up failed.
        m_loaded = v;
        if (!v) {
            clearChosenEntry(cmbName);
            return;
        }
        txtVendorID->setText(QString::number(v->ID));
        // The stored spelling replaces one that differs in letter case alone; blanks typed
        // around a stored name stay, so a longer name can still be typed.
        if (typed != v->address.name && typed.compare(v->address.name, Qt::CaseInsensitive) == 0) {
            QSignalBlocker block(cmbName);
            // The cursor is restored after the case fix so typing continues where it was. The
            // blocker keeps this rewrite from re-entering cmbName_Change.
            const int cursor = cmbName->lineEdit()->cursorPosition();
            cmbName->setEditText(v->address.name);
            cmbName->lineEdit()->setCursorPosition(cursor);
        }
        txtEmail->setText(v->Email);
        txtWebsite->setText(v->Website);
        txtAddress1->setText(v->address.address1);
        txtAddress2->setText(v->address.address2);
        txtCity->setText(v->address.city);
        // A stored state missing from the list shows no state; a save then keeps it.
        if (!v->address.state.isEmpty())
            cmbState->setCurrentIndex(cmbState->findText(v->address.state, Qt::MatchFixedString));
        txtZip->setText(v->address.zip);
        txtPhone->setText(v->address.phone);
        txtCountry->setText(v->Country);
        txtFax->setText(v->address.fax);
    });
}

void frmVendorEntry::btnChangeName_Click()
{
    const QString typed = cmbName->currentText();
    if (typed.isEmpty())
        return;
    // The vendor shown, by its name as stored.
    const QString name = m_loaded ? m_loaded->address.name : typed;
    // Only passes the old name to the rename window. Nothing is renamed here.
    if (IVendorNameChange *rename = Neighbours::vendorNameChange())
        rename->setOldName(name);
}

void frmVendorEntry::btnSave_Click()
{
    guarded([this] {
        // The permission check runs before any validation or saving.
        if (!permitted(QStringLiteral("Vendor Entry")))
            return;
        // A name of blanks would be a vendor nobody can tell apart.
        if (db::uniquenames::asSaved(cmbName->currentText()).isEmpty()) {
            Msg::info(QStringLiteral("Name is Required."), QStringLiteral("Required Fields"));
            return;
        }
        Vendors::VendorRecord v;
        v.address.name = cmbName->currentText();
        v.address.address1 = txtAddress1->text();
        v.address.address2 = txtAddress2->text();
        v.address.city = txtCity->text();
        v.address.state = cmbState->currentIndex() >= 0 ? cmbState->currentText() : QString();
        v.address.zip = txtZip->text();
        // Phone and fax are saved from number() rather than from the shown text.
        v.address.phone = txtPhone->number();
        v.address.fax = txtFax->number();
        v.Email = txtEmail->text();
        v.Website = txtWebsite->text();
        v.Country = txtCountry->text();
        // m_loaded, set or empty, goes to the save along with the new record. The returned stored
        // name is what purchase order entry receives.
        const QString stored = Vendors::save(v, m_loaded);

        // Purchase order entry takes the vendor, opened again when it was closed meanwhile.
        if (frmVendorEntry::VendorEntryFromPurchaseOrder)
            if (IPurchaseOrderEntry *po = Neighbours::purchaseOrderEntry())
                po->takeNewVendor(stored);
        // Reached only when the checks pass and save returns.
        closeForm();
    });
}

void frmVendorEntry::btnExit_Click()
{
    closeForm();
}
