#include "customers/frmCustomerEntry.h"
#include "admin/core/ReferenceLists.h"
#include "admin/core/Terms.h"
#include "admin/core/Users.h"
#include "customers/core/Customers.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"
#include "platform/core/Format.h"
#include "platform/core/NumberText.h"
#include "platform/Neighbours.h"
#include "platform/TypeAhead.h"
#include "platform/core/AppState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A caption placed in twips, given the room its text needs.
QLabel *caption(QWidget *parent, const char *name, const QString &text, int x, int y, int w, QWidget *box)
{
    QLabel *l = label(parent, name, text, x, y, w);
    makeRoomForCaption(l, box);
    return l;
}

// A text box stopping at the width of the customer column it edits.
QLineEdit *textBox(QWidget *parent, const char *name, const char *column, int x, int y, int w)
{
    auto *box = placeControl<QLineEdit>(parent, name, x, y, w, 285);
    limitToColumn(box, "Customer", column);
    return box;
}

QComboBox *list(QWidget *parent, const char *name, int x, int y, int w)
{
    auto *box = placeControl<QComboBox>(parent, name, x, y, w, 315);
    ignoreWheel(box);
    installTypeAhead(box);
    return box;
}

// A stored value that the list does not hold is added, so that the next save keeps it; an
// empty value chooses nothing.
void selectStored(QComboBox *box, const QString &value)
{
    if (value.isEmpty())
        box->setCurrentIndex(-1);
    else
        chooseStoredEntry(box, value);
}

QString percentText(const std::optional<double> &v)
{
    return v ? plainNumber(*v) : QStringLiteral("0");
}

} // namespace

frmCustomerEntry::frmCustomerEntry(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmCustomerEntry"));
    setWindowTitle(QStringLiteral("Customer Entry/Edit"));

    // The name and the main block on the left.
    cmbCustomer = placeControl<QComboBox>(this, "cmbCustomer", 1200, 120, 2640, 315);
    makeTypedList(cmbCustomer);
    limitToColumn(cmbCustomer, "Customer", "Name");
    ignoreWheel(cmbCustomer);
    caption(this, "lblCustomer", QStringLiteral("Customer"), 120, 150, 1000, cmbCustomer);
    txtAddress1 = textBox(this, "txtAddress1", "Address1", 1200, 495, 2640);
    caption(this, "lblAddress1", QStringLiteral("Address 1"), 120, 510, 1000, txtAddress1);
    txtAddress2 = textBox(this, "txtAddress2", "Address2", 1200, 855, 2640);
    caption(this, "lblAddress2", QStringLiteral("Address 2"), 120, 870, 1000, txtAddress2);
    txtCity = textBox(this, "txtCity", "City", 1200, 1215, 2640);
    caption(this, "lblCity", QStringLiteral("City"), 120, 1230, 1000, txtCity);
    cmbState = list(this, "cmbState", 1200, 1560, 1000);
    caption(this, "lblState", QStringLiteral("State"), 120, 1590, 1000, cmbState);
    txtZip = textBox(this, "txtZip", "Zip", 1200, 1935, 2640);
    caption(this, "lblZip", QStringLiteral("Zip"), 120, 1950, 1000, txtZip);
    txtContact = textBox(this, "txtContact", "Contact", 1200, 2295, 2640);
    caption(this, "lblContact", QStringLiteral("Contact"), 120, 2310, 1000, txtContact);
    txtPhone = textBox(this, "txtPhone", "Phone", 1200, 2655, 2640);
    caption(this, "lblPhone", QStringLiteral("Phone"), 120, 2670, 1000, txtPhone);
    txtFax = textBox(this, "txtFax", "Fax", 1200, 3015, 2640);
    caption(this, "lblFax", QStringLiteral("Fax"), 120, 3030, 1000, txtFax);

    // Tax, terms, discount, rep and zone on the right, the check boxes and buttons below them.
    txtTaxID = textBox(this, "txtTaxID", "TaxID", 5280, 135, 2640);
    caption(this, "lblTaxID", QStringLiteral("Tax ID"), 4080, 150, 1100, txtTaxID);
    txtTaxRate = placeControl<QLineEdit>(this, "txtTaxRate", 5280, 495, 1320, 285);
    txtTaxRate->setMaxLength(Customers::kTextWidth);
    caption(this, "lblTaxRate", QStringLiteral("Tax %"), 4080, 510, 1100, txtTaxRate);
    cmbTerms = list(this, "cmbTerms", 5280, 840, 2640);
    caption(this, "lblTerms", QStringLiteral("Terms"), 4080, 870, 1100, cmbTerms);
    txtDiscount = placeControl<QLineEdit>(this, "txtDiscount", 5280, 1215, 1320, 285);
    txtDiscount->setMaxLength(Customers::kTextWidth);
    caption(this, "lblDiscount", QStringLiteral(" Discount %"), 4080, 1230, 1100, txtDiscount);
    cmbSalesRep = list(this, "cmbSalesRep", 5280, 1560, 2640);
    caption(this, "lblSalesRep", QStringLiteral("Sales Rep"), 4080, 1590, 1100, cmbSalesRep);
    cmbSalesRepID = new QComboBox(this);
    cmbSalesRepID->setObjectName(QStringLiteral("cmbSalesRepID"));
    cmbSalesRepID->hide();
    cmbZone = list(this, "cmbZone", 5280, 1920, 2640);
    caption(this, "lblZone", QStringLiteral("Ship Zone"), 4080, 1950, 1100, cmbZone);
    chkRetainPrice = placeControl<QCheckBox>(this, "chkRetainPrice", 4080, 2340, 2160, 255);
    chkRetainPrice->setText(QStringLiteral("Retain Item Pricing"));
    chkInactive = placeControl<QCheckBox>(this, "chkInactive", 6600, 2340, 1320, 255);
    chkInactive->setText(QStringLiteral("Inactive"));
    for (QCheckBox *c : {chkRetainPrice, chkInactive})
        c->resize(std::max(c->width(), c->sizeHint().width()), c->height());
    btnChangeName = placeControl<QPushButton>(this, "btnChangeName", 4080, 2760, 1260, 375);
    btnChangeName->setText(QStringLiteral("Change Name"));
    btnChangeName->hide();
    btnSave = placeControl<QPushButton>(this, "btnSave", 5430, 2760, 1200, 375);
    btnSave->setText(QStringLiteral("Save"));
    btnExit = placeControl<QPushButton>(this, "btnExit", 6720, 2760, 1200, 375);
    btnExit->setText(QStringLiteral("Exit"));
    txtCustomerID = new QLineEdit(this);
    txtCustomerID->setObjectName(QStringLiteral("txtCustomerID"));
    txtCustomerID->hide();

    // The bill-to and ship-to frames along the bottom.
    auto frame = [this](const char *name, const QString &title, int x, QCheckBox *&same, const char *sameName, const char *prefix,
                     const QString &nameCaption, BlockBoxes &out) {
        auto *f = placeControl<QGroupBox>(this, name, x, 3480, 3840, 3930);
        f->setTitle(title);
        same = placeControl<QCheckBox>(f, sameName, 1080, 270, 2000, 255);
        same->setText(QStringLiteral("Same as Above"));
        same->resize(std::max(same->width(), same->sizeHint().width()), same->height());
        const QString p = QLatin1String(prefix);
        auto objectName = [&](const char *part) { return (QStringLiteral("txt") + p + QLatin1String(part)).toLatin1(); };
        const char *parts[] = {"To", "Address1", "Address2", "City", "State", "Zip", "Contact", "Phone", "Fax"};
        // The customer's columns: BillTo, BillAddress1, ... (the text boxes are txtBillAddress1, ...).
        const QString captions[] = {nameCaption, QStringLiteral("Address 1"), QStringLiteral("Address 2"), QStringLiteral("City"),
            QStringLiteral("State"), QStringLiteral("Zip"), QStringLiteral("Contact"), QStringLiteral("Phone"),
            QStringLiteral("Fax")};
        QWidget *boxes[9];
        int y = 600;
        for (int i = 0; i < 9; ++i, y += 350) {
            if (i == 4) {
                const QByteArray n = (QStringLiteral("cmb") + p + QStringLiteral("State")).toLatin1();
                boxes[i] = list(f, n.constData(), 1080, y - 15, 1000);
            } else {
                const QByteArray n = objectName(parts[i]);
                const QByteArray column = (i == 0 ? QLatin1String(prefix) + QStringLiteral("To") : p + QLatin1String(parts[i]))
                                              .toLatin1();
                boxes[i] = textBox(f, n.constData(), column.constData(), 1080, y, 2640);
            }
            const QByteArray l = (QStringLiteral("lbl") + p + QLatin1String(parts[i])).toLatin1();
            caption(f, l.constData(), captions[i], 120, y + 15, 900, boxes[i]);
        }
        out = {static_cast<QLineEdit *>(boxes[0]), static_cast<QLineEdit *>(boxes[1]), static_cast<QLineEdit *>(boxes[2]),
            static_cast<QLineEdit *>(boxes[3]), static_cast<QComboBox *>(boxes[4]), static_cast<QLineEdit *>(boxes[5]),
            static_cast<QLineEdit *>(boxes[6]), static_cast<QLineEdit *>(boxes[7]), static_cast<QLineEdit *>(boxes[8])};
        return f;
    };
    BlockBoxes bill{}, ship{};
    fmBilling = frame("fmBilling", QStringLiteral("Billing Information"), 120, chkSameBill, "chkSameBill", "Bill",
        QStringLiteral("Bill To"), bill);
    fmShipping = frame("fmShipping", QStringLiteral("Shipping Information"), 4080, chkSameShip, "chkSameShip", "Ship",
        QStringLiteral("Ship To"), ship);
    txtBillTo = bill.name;
    txtBillAddress1 = bill.address1;
    txtBillAddress2 = bill.address2;
    txtBillCity = bill.city;
    cmbBillState = bill.state;
    txtBillZip = bill.zip;
    txtBillContact = bill.contact;
    txtBillPhone = bill.phone;
    txtBillFax = bill.fax;
    txtShipTo = ship.name;
    txtShipAddress1 = ship.address1;
    txtShipAddress2 = ship.address2;
    txtShipCity = ship.city;
    cmbShipState = ship.state;
    txtShipZip = ship.zip;
    txtShipContact = ship.contact;
    txtShipPhone = ship.phone;
    txtShipFax = ship.fax;

    selectAllOnFocus({txtAddress1, txtAddress2, txtCity, txtZip, txtContact, txtPhone, txtFax, txtTaxID, txtTaxRate, txtDiscount,
        txtBillTo, txtBillAddress1, txtBillAddress2, txtBillCity, txtBillZip, txtBillContact, txtBillPhone, txtBillFax, txtShipTo,
        txtShipAddress1, txtShipAddress2, txtShipCity, txtShipZip, txtShipContact, txtShipPhone, txtShipFax});

    connect(cmbCustomer, &QComboBox::editTextChanged, this, &frmCustomerEntry::cmbCustomer_Change);
    connect(cmbCustomer, &QComboBox::activated, this, &frmCustomerEntry::cmbCustomer_Click);
    for (QLineEdit *box : {txtBillTo, txtShipTo, txtContact, txtBillContact, txtShipContact})
        connect(box, &QLineEdit::textChanged, this, [this, box] { guardApostrophe(box); });
    // A tick set by the window itself runs the same handling as a click.
    connect(chkSameBill, &QCheckBox::toggled, this, &frmCustomerEntry::chkSameBill_Click);
    connect(chkSameShip, &QCheckBox::toggled, this, &frmCustomerEntry::chkSameShip_Click);
    connect(cmbSalesRep, &QComboBox::currentIndexChanged, this, [this](int i) { cmbSalesRepID->setCurrentIndex(i); });
    connect(btnSave, &QPushButton::clicked, this, &frmCustomerEntry::btnSave_Click);
    connect(btnExit, &QPushButton::clicked, this, &frmCustomerEntry::btnExit_Click);
    connect(btnChangeName, &QPushButton::clicked, this, &frmCustomerEntry::btnChangeName_Click);
}

void frmCustomerEntry::loadActions()
{
    fixedFrame(this, 8070, 7530, true);
    placeTwips(0, 0);
    txtTaxRate->setText(QStringLiteral("0"));
    txtDiscount->setText(QStringLiteral("0"));
    guarded([this] {
        HourglassGuard hourglass;
        BindCustomers();
        const QStringList states = ReferenceLists::names(ReferenceLists::List::State);
        fillList(cmbState, states);
        fillList(cmbBillState, states);
        fillList(cmbShipState, states);
        fillList(cmbTerms, Terms::names());
        const auto reps = Users::salesReps();
        {
            const QSignalBlocker block(cmbSalesRep);
            cmbSalesRep->clear();
            cmbSalesRepID->clear();
            for (const Users::Entry &r : reps) {
                cmbSalesRep->addItem(r.name, qint32(r.id));
                cmbSalesRepID->addItem(QString::number(r.id));
            }
            cmbSalesRep->setCurrentIndex(-1);
            cmbSalesRepID->setCurrentIndex(-1);
        }
        fillList(cmbZone, ReferenceLists::names(ReferenceLists::List::Zone));
    });
}

void frmCustomerEntry::closeActions()
{
    Neighbours::CustomerEntryFromOrder = false;
}

void frmCustomerEntry::BindCustomers()
{
    // The name text stays as it is: refilling the list is no change of the name.
    const QString text = cmbCustomer->currentText();
    const QSignalBlocker block(cmbCustomer);
    cmbCustomer->clear();
    cmbCustomer->addItems(Customers::names());
    cmbCustomer->setCurrentIndex(-1);
    cmbCustomer->setEditText(text);
}

void frmCustomerEntry::setCustomerText(const QString &name)
{
    if (cmbCustomer->currentText() == name)
        cmbCustomer_Change();
    else
        cmbCustomer->setEditText(name);
}

// ---- the name box ------------------------------------------------------------------------------

void frmCustomerEntry::cmbCustomer_Change()
{
    const QString text = cmbCustomer->currentText();
    if (text.contains(QLatin1Char('\''))) {
        Msg::show(QStringLiteral("You cannot use apostrophe in customer names"), QStringLiteral("Invalid Input"));
        // The shorter text raises this event again, which checks and loads anew.
        cmbCustomer->setEditText(text.left(text.size() - 1));
        return;
    }
    guarded([this] { FillForm(); });
    if (!cmbCustomer->currentText().isEmpty() && !txtCustomerID->text().isEmpty())
        btnChangeName->show();
}

void frmCustomerEntry::cmbCustomer_Click()
{
    cmbCustomer_Change();
}

void frmCustomerEntry::FillForm()
{
    const QString name = cmbCustomer->currentText();
    if (name.isEmpty())
        return;
    const std::optional<Customers::Customer> c = Customers::find(name);
    if (!c) {
        clearForNew();
        return;
    }
    txtCustomerID->setText(QString::number(c->id));
    showBlock(mainBoxes(), c->main);
    showBlock(billBoxes(), c->bill);
    showBlock(shipBoxes(), c->ship);
    txtTaxID->setText(c->taxId);
    txtTaxRate->setText(percentText(c->taxRate));
    txtDiscount->setText(percentText(c->discounts));
    selectStored(cmbTerms, c->terms);
    selectStored(cmbZone, c->zone);
    chkInactive->setChecked(c->inactive);
    chkRetainPrice->setChecked(c->retainItemPrice);
    if (c->repName.isEmpty() || !c->salesRep)
        cmbSalesRep->setCurrentIndex(-1);
    else
        selectRep(*c->salesRep, c->repName);
}

// The rep is chosen by number, so of two reps with one name the customer keeps its own; a rep
// the list does not hold (no longer of type "Sales Rep") is added once.
void frmCustomerEntry::selectRep(qint32 id, const QString &name)
{
    int i = cmbSalesRep->findData(id);
    if (i < 0) {
        cmbSalesRep->addItem(name, id);
        cmbSalesRepID->addItem(QString::number(id));
        i = cmbSalesRep->count() - 1;
    }
    cmbSalesRep->setCurrentIndex(i);
}

frmCustomerEntry::BlockBoxes frmCustomerEntry::mainBoxes() const
{
    return {nullptr, txtAddress1, txtAddress2, txtCity, cmbState, txtZip, txtContact, txtPhone, txtFax};
}

frmCustomerEntry::BlockBoxes frmCustomerEntry::billBoxes() const
{
    return {txtBillTo, txtBillAddress1, txtBillAddress2, txtBillCity, cmbBillState, txtBillZip, txtBillContact, txtBillPhone,
        txtBillFax};
}

frmCustomerEntry::BlockBoxes frmCustomerEntry::shipBoxes() const
{
    return {txtShipTo, txtShipAddress1, txtShipAddress2, txtShipCity, cmbShipState, txtShipZip, txtShipContact, txtShipPhone,
        txtShipFax};
}

void frmCustomerEntry::showBlock(const BlockBoxes &b, const Customers::Block &block)
{
    const db::Address &a = block.address;
    if (b.name)
        b.name->setText(a.name);
    b.address1->setText(a.address1);
    b.address2->setText(a.address2);
    b.city->setText(a.city);
    selectStored(b.state, a.state);
    b.zip->setText(a.zip);
    b.contact->setText(block.contact);
    b.phone->setText(a.phone);
    b.fax->setText(a.fax);
}

Customers::Block frmCustomerEntry::readBlock(const BlockBoxes &b) const
{
    Customers::Block block;
    db::Address &a = block.address;
    if (b.name)
        a.name = b.name->text();
    a.address1 = b.address1->text();
    a.address2 = b.address2->text();
    a.city = b.city->text();
    a.state = b.state->currentIndex() >= 0 ? b.state->currentText() : QString();
    a.zip = b.zip->text();
    block.contact = b.contact->text();
    a.phone = b.phone->text();
    a.fax = b.fax->text();
    return block;
}

void frmCustomerEntry::clearBoxes()
{
    for (const BlockBoxes &b : {mainBoxes(), billBoxes(), shipBoxes()})
        showBlock(b, {});
    txtTaxID->clear();
    txtTaxRate->setText(QStringLiteral("0"));
    txtDiscount->setText(QStringLiteral("0"));
    for (QComboBox *box : {cmbTerms, cmbSalesRep, cmbZone})
        box->setCurrentIndex(-1);
    chkInactive->setChecked(false);
    chkRetainPrice->setChecked(false);
    chkSameBill->setChecked(false);
    chkSameShip->setChecked(false);
}

// A name that matches no customer: a new customer, the name left as typed.
void frmCustomerEntry::clearForNew()
{
    clearChosenEntry(cmbCustomer);
    clearBoxes();
    txtCustomerID->clear();
}

void frmCustomerEntry::clearAfterSave()
{
    cmbCustomer->setEditText(QString());
    clearBoxes();
}

void frmCustomerEntry::guardApostrophe(QLineEdit *box)
{
    const QString text = box->text();
    if (!text.contains(QLatin1Char('\'')))
        return;
    Msg::show(QStringLiteral("You cannot use apostrophe."), QStringLiteral("Invalid Input"));
    // The shorter text is checked again by this same handler.
    box->setText(text.left(text.size() - 1));
}

// ---- Same as Above -------------------------------------------------------------------------------

void frmCustomerEntry::chkSameBill_Click()
{
    if (chkSameBill->isChecked())
        CopyBillFromMain();
    else
        ClearBill();
}

void frmCustomerEntry::chkSameShip_Click()
{
    if (chkSameShip->isChecked())
        CopyShipFromMain();
    else
        ClearShip();
}

void frmCustomerEntry::CopyBillFromMain()
{
    Customers::Block main = readBlock(mainBoxes());
    main.address.name = cmbCustomer->currentText();
    showBlock(billBoxes(), main);
    cmbBillState->setCurrentIndex(cmbState->currentIndex());
}

void frmCustomerEntry::ClearBill()
{
    showBlock(billBoxes(), {});
}

void frmCustomerEntry::CopyShipFromMain()
{
    Customers::Block main = readBlock(mainBoxes());
    main.address.name = cmbCustomer->currentText();
    showBlock(shipBoxes(), main);
    cmbShipState->setCurrentIndex(cmbState->currentIndex());
}

void frmCustomerEntry::ClearShip()
{
    showBlock(shipBoxes(), {});
}

// ---- save, exit, rename --------------------------------------------------------------------------

void frmCustomerEntry::btnSave_Click()
{
    guarded([this] { SaveCustomer(); });
}

void frmCustomerEntry::SaveCustomer()
{
    if (!permitted(QStringLiteral("Customer Entry")))
        return;
    const QString name = cmbCustomer->currentText().trimmed();
    if (name.isEmpty() || cmbState->currentIndex() < 0 || cmbTerms->currentIndex() < 0 || cmbSalesRep->currentIndex() < 0
        || cmbZone->currentIndex() < 0) {
        Msg::show(QStringLiteral("State, Terms, Sales Rep, and Ship Zone are required."), QStringLiteral("Required Fields"));
        return;
    }
    // The columns are numbers: a box that holds something else stores nothing.
    auto percent = [](QLineEdit *box, const char *title, std::optional<double> &out) {
        const QString text = box->text();
        if (text.isEmpty())
            return true;
        // The strict reader: "NaN" or an exponent would pass the platform's numeric test.
        const std::optional<double> number = NumberText::readMeasure(text);
        if (!number) {
            Msg::show(QStringLiteral("You must enter a numeric value."), QLatin1String(title));
            returnFocus(box);
            return false;
        }
        out = *number;
        return true;
    };
    Customers::CustomerInput in;
    if (!percent(txtTaxRate, "Invalid Tax Percent", in.taxRate) || !percent(txtDiscount, "Invalid Discount Percent", in.discounts))
        return;
    in.name = name;
    in.main = readBlock(mainBoxes());
    in.taxId = txtTaxID->text();
    in.terms = cmbTerms->currentText();
    in.zone = cmbZone->currentText();
    in.salesRep = cmbSalesRep->currentData().toInt();
    in.inactive = chkInactive->isChecked();
    in.retainItemPrice = chkRetainPrice->isChecked();
    in.enteredBy = AppState::CurrentUser.Username;
    in.bill = readBlock(billBoxes());
    in.ship = readBlock(shipBoxes());
    in.billSameAsMain = chkSameBill->isChecked();
    in.shipSameAsMain = chkSameShip->isChecked();
    Customers::save(in);

    if (Neighbours::CustomerEntryFromOrder)
        handBack(name);
    else
        clearAfterSave();
}

// To the order entry window that asked for the customer, opened again if it was closed since.
void frmCustomerEntry::handBack(const QString &name)
{
    IOrderEntry *order = Neighbours::orderEntry();
    if (!order) {
        Neighbours::CustomerEntryFromOrder = false;
        clearAfterSave();
        return;
    }
    order->BindCustomers();
    order->setCustomerText(name);
    closeForm();
}

void frmCustomerEntry::btnExit_Click()
{
    closeForm();
}

void frmCustomerEntry::btnChangeName_Click()
{
    const QString name = cmbCustomer->currentText();
    if (name.isEmpty())
        return;
    if (ICustomerNameChange *rename = CustomerWindows::openNameChange())
        rename->setOldName(name);
}
