/*
 * The customer entry window places its controls, fills its pick lists on load, and loads a
 * customer into the boxes whenever the name box changes, keeping the customer found in m_loaded.
 * Save checks the required lists and the two percent boxes, reads every box into a
 * Customers::CustomerInput and passes it with m_loaded to Customers::save. After the save it
 * either hands the name back to order entry, when Neighbours::CustomerEntryFromOrder is set, or
 * clears the window for the next customer. The hidden cmbSalesRepID is kept row for row with
 * cmbSalesRep, and txtCustomerID holds the loaded customer's number, which decides whether Change
 * Name shows.
 */
#include "customers/frmCustomerEntry.h"
#include "db/UniqueNames.h"
#include "admin/core/ReferenceLists.h"
#include "admin/core/Terms.h"
#include "admin/core/Users.h"
#include "customers/core/Customers.h"
#include "platform/ControlTable.h"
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

// A stored value that the list does not hold is added, so that the next save keeps it; an
// empty value chooses nothing.
void selectStored(QComboBox *box, const QString &value)
{
    // Index -1 is what readBlock and SaveCustomer's required-field check read as nothing chosen.
    if (value.isEmpty())
        box->setCurrentIndex(-1);
    else
        chooseStoredEntry(box, value);
}

QString percentText(const std::optional<double> &v)
{
    // No stored percent shows "0", the same text loadActions and clearBoxes put in for a new
    // customer.
    return v ? plainNumber(*v) : QStringLiteral("0");
}

} // namespace

frmCustomerEntry::frmCustomerEntry(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmCustomerEntry"));
    setWindowTitle(QStringLiteral("Customer Entry/Edit"));
    // The order matters: placeAllControls creates the widgets that setUpBoxes limits and
    // connectHandlers connects, and both would dereference null pointers if run first.
    placeAllControls();
    setUpBoxes();
    connectHandlers();
}

void frmCustomerEntry::placeAllControls()
{
    // The name and the main block on the left; each caption is given the room its text needs
    // beside its box.
    using R = ControlRow;
    // The name box is placed in a call of its own so that makeTypedList and makeRoomForCaption can
    // work on it before the table below places the rest.
    placeControls(this, {{&cmbCustomer, "cmbCustomer", {1200, 120, 2640, 315}}});
    // Its text box comes next in the tab order, before its caption.
    makeTypedList(cmbCustomer);
    makeRoomForCaption(label(this, "lblCustomer", QStringLiteral("Customer"), 120, 150, 1000), cmbCustomer);
    // Each entry gives the widget, its object name, its position and size, and optionally a
    // caption or text; the two hidden entries are cmbSalesRepID, the rep numbers row for row with
    // cmbSalesRep, and txtCustomerID, the loaded customer's number.
    placeControls(this, {
        {&txtAddress1, "txtAddress1", {1200, 495, 2640, 285}, {"lblAddress1", "Address 1", {120, 510, 1000}}},
        {&txtAddress2, "txtAddress2", {1200, 855, 2640, 285}, {"lblAddress2", "Address 2", {120, 870, 1000}}},
        {&txtCity, "txtCity", {1200, 1215, 2640, 285}, {"lblCity", "City", {120, 1230, 1000}}},
        {&cmbState, "cmbState", {1200, 1560, 1000, 315}, {"lblState", "State", {120, 1590, 1000}}},
        {&txtZip, "txtZip", {1200, 1935, 2640, 285}, {"lblZip", "Zip", {120, 1950, 1000}}},
        {&txtContact, "txtContact", {1200, 2295, 2640, 285}, {"lblContact", "Contact", {120, 2310, 1000}}},
        {&txtPhone, "txtPhone", {1200, 2655, 2640, 285}, {"lblPhone", "Phone", {120, 2670, 1000}}},
        {&txtFax, "txtFax", {1200, 3015, 2640, 285}, {"lblFax", "Fax", {120, 3030, 1000}}},

        // Tax, terms, discount, rep and zone on the right, the check boxes and buttons below them.
        {&txtTaxID, "txtTaxID", {5280, 135, 2640, 285}, {"lblTaxID", "Tax ID", {4080, 150, 1100}}},
        {&txtTaxRate, "txtTaxRate", {5280, 495, 1320, 285}, {"lblTaxRate", "Tax %", {4080, 510, 1100}}},
        {&cmbTerms, "cmbTerms", {5280, 840, 2640, 315}, {"lblTerms", "Terms", {4080, 870, 1100}}},
        {&txtDiscount, "txtDiscount", {5280, 1215, 1320, 285}, {"lblDiscount", " Discount %", {4080, 1230, 1100}}},
        {&cmbSalesRep, "cmbSalesRep", {5280, 1560, 2640, 315}, {"lblSalesRep", "Sales Rep", {4080, 1590, 1100}}},
        R::hidden(&cmbSalesRepID, "cmbSalesRepID"),
        {&cmbZone, "cmbZone", {5280, 1920, 2640, 315}, {"lblZone", "Ship Zone", {4080, 1950, 1100}}},
        {&chkRetainPrice, "chkRetainPrice", {4080, 2340, 2160, 255}, "Retain Item Pricing"},
        {&chkInactive, "chkInactive", {6600, 2340, 1320, 255}, "Inactive"},
        {&btnChangeName, "btnChangeName", {4080, 2760, 1260, 375}, "Change Name"},
        {&btnSave, "btnSave", {5430, 2760, 1200, 375}, "Save"},
        {&btnExit, "btnExit", {6720, 2760, 1200, 375}, "Exit"},
        R::hidden(&txtCustomerID, "txtCustomerID"),

        // The bill-to and ship-to blocks along the bottom.
        {&fmBilling, "fmBilling", {120, 3480, 3840, 3930}, "Billing Information"},
    });
    // These are children of fmBilling, so their positions are inside the group box; fmBilling has
    // to be placed by the call above first.
    placeControls(fmBilling, {
        {&chkSameBill, "chkSameBill", {1080, 270, 2000, 255}, "Same as Above"},
        {&txtBillTo, "txtBillTo", {1080, 600, 2640, 285}, {"lblBillTo", "Bill To", {120, 615, 900}}},
        {&txtBillAddress1, "txtBillAddress1", {1080, 950, 2640, 285}, {"lblBillAddress1", "Address 1", {120, 965, 900}}},
        {&txtBillAddress2, "txtBillAddress2", {1080, 1300, 2640, 285}, {"lblBillAddress2", "Address 2", {120, 1315, 900}}},
        {&txtBillCity, "txtBillCity", {1080, 1650, 2640, 285}, {"lblBillCity", "City", {120, 1665, 900}}},
        {&cmbBillState, "cmbBillState", {1080, 1985, 1000, 315}, {"lblBillState", "State", {120, 2015, 900}}},
        {&txtBillZip, "txtBillZip", {1080, 2350, 2640, 285}, {"lblBillZip", "Zip", {120, 2365, 900}}},
        {&txtBillContact, "txtBillContact", {1080, 2700, 2640, 285}, {"lblBillContact", "Contact", {120, 2715, 900}}},
        {&txtBillPhone, "txtBillPhone", {1080, 3050, 2640, 285}, {"lblBillPhone", "Phone", {120, 3065, 900}}},
        {&txtBillFax, "txtBillFax", {1080, 3400, 2640, 285}, {"lblBillFax", "Fax", {120, 3415, 900}}},
    });
    // fmShipping is placed alone because the next call puts its children inside it and it must
    // exist by then.
    placeControls(this, {{&fmShipping, "fmShipping", {4080, 3480, 3840, 3930}, "Shipping Information"}});
    placeControls(fmShipping, {
        {&chkSameShip, "chkSameShip", {1080, 270, 2000, 255}, "Same as Above"},
        {&txtShipTo, "txtShipTo", {1080, 600, 2640, 285}, {"lblShipTo", "Ship To", {120, 615, 900}}},
        {&txtShipAddress1, "txtShipAddress1", {1080, 950, 2640, 285}, {"lblShipAddress1", "Address 1", {120, 965, 900}}},
        {&txtShipAddress2, "txtShipAddress2", {1080, 1300, 2640, 285}, {"lblShipAddress2", "Address 2", {120, 1315, 900}}},
        {&txtShipCity, "txtShipCity", {1080, 1650, 2640, 285}, {"lblShipCity", "City", {120, 1665, 900}}},
        {&cmbShipState, "cmbShipState", {1080, 1985, 1000, 315}, {"lblShipState", "State", {120, 2015, 900}}},
        {&txtShipZip, "txtShipZip", {1080, 2350, 2640, 285}, {"lblShipZip", "Zip", {120, 2365, 900}}},
        {&txtShipContact, "txtShipContact", {1080, 2700, 2640, 285}, {"lblShipContact", "Contact", {120, 2715, 900}}},
        {&txtShipPhone, "txtShipPhone", {1080, 3050, 2640, 285}, {"lblShipPhone", "Phone", {120, 3065, 900}}},
        {&txtShipFax, "txtShipFax", {1080, 3400, 2640, 285}, {"lblShipFax", "Fax", {120, 3415, 900}}},
    });
}

void frmCustomerEntry::setUpBoxes()
{
    limitToColumn(cmbCustomer, "Customer", "Name");
    ignoreWheel(cmbCustomer);
    const std::pair<QLineEdit *, const char *> columns[] = {{txtAddress1, "Address1"}, {txtAddress2, "Address2"},
        {txtCity, "City"}, {txtZip, "Zip"}, {txtContact, "Contact"}, {txtPhone, "Phone"}, {txtFax, "Fax"}, {txtTaxID, "TaxID"},
        {txtBillTo, "BillTo"}, {txtBillAddress1, "BillAddress1"}, {txtBillAddress2, "BillAddress2"}, {txtBillCity, "BillCity"},
        {txtBillZip, "BillZip"}, {txtBillContact, "BillContact"}, {txtBillPhone, "BillPhone"}, {txtBillFax, "BillFax"},
        {txtShipTo, "ShipTo"}, {txtShipAddress1, "ShipAddress1"}, {txtShipAddress2, "ShipAddress2"}, {txtShipCity, "ShipCity"},
        {txtShipZip, "ShipZip"}, {txtShipContact, "ShipContact"}, {txtShipPhone, "ShipPhone"}, {txtShipFax, "ShipFax"}};
    for (const auto &[box, column] : columns)
        limitToColumn(box, "Customer", column);
    // The percent boxes have no text column to take a length from (they store numbers), so they
    // get the fixed Customers::kTextWidth instead.
    txtTaxRate->setMaxLength(Customers::kTextWidth);
    txtDiscount->setMaxLength(Customers::kTextWidth);
    for (QComboBox *list : {cmbState, cmbTerms, cmbSalesRep, cmbZone, cmbBillState, cmbShipState}) {
        ignoreWheel(list);
        installTypeAhead(list);
    }
    // Each check box is widened to fit its text, never narrowed below the width it was placed
    // with.
    for (QCheckBox *c : {chkRetainPrice, chkInactive, chkSameBill, chkSameShip})
        c->resize(std::max(c->width(), c->sizeHint().width()), c->height());
    // Change Name stays hidden until cmbCustomer_Change sees a name with a loaded customer number
    // in txtCustomerID.
    btnChangeName->hide();

    selectAllOnFocus({txtAddress1, txtAddress2, txtCity, txtZip, txtContact, txtPhone, txtFax, txtTaxID, txtTaxRate, txtDiscount,
        txtBillTo, txtBillAddress1, txtBillAddress2, txtBillCity, txtBillZip, txtBillContact, txtBillPhone, txtBillFax, txtShipTo,
        txtShipAddress1, txtShipAddress2, txtShipCity, txtShipZip, txtShipContact, txtShipPhone, txtShipFax});
}

void frmCustomerEntry::connectHandlers()
{
    // Each edit of the name reloads the window through FillForm; activated also reloads when the
    // entry picked has the text already shown, where the edit text does not change.
    connect(cmbCustomer, &QComboBox::editTextChanged, this, &frmCustomerEntry::cmbCustomer_Change);
    connect(cmbCustomer, &QComboBox::activated, this, &frmCustomerEntry::cmbCustomer_Click);
    // Only these five boxes refuse an apostrophe as it is typed.
    for (QLineEdit *box : {txtBillTo, txtShipTo, txtContact, txtBillContact, txtShipContact})
        connect(box, &QLineEdit::textChanged, this, [this, box] { guardApostrophe(box); });
    // A tick set by the window itself runs the same handling as a click.
    connect(chkSameBill, &QCheckBox::toggled, this, &frmCustomerEntry::chkSameBill_Click);
    connect(chkSameShip, &QCheckBox::toggled, this, &frmCustomerEntry::chkSameShip_Click);
    // The hidden number list follows the visible rep list by index, which works only while both
    // lists are filled in step, as loadActions and selectRep do.
    connect(cmbSalesRep, &QComboBox::currentIndexChanged, this, [this](int i) { cmbSalesRepID->setCurrentIndex(i); });
    connect(btnSave, &QPushButton::clicked, this, &frmCustomerEntry::btnSave_Click);
    connect(btnExit, &QPushButton::clicked, this, &frmCustomerEntry::btnExit_Click);
    connect(btnChangeName, &QPushButton::clicked, this, &frmCustomerEntry::btnChangeName_Click);
}

void frmCustomerEntry::loadActions()
{
    fixedFrame(this, 8070, 7530, true);
    placeTwips(0, 0);
    // A new window starts with both percents at "0", as clearBoxes leaves them.
    txtTaxRate->setText(QStringLiteral("0"));
    txtDiscount->setText(QStringLiteral("0"));
    guarded([this] {
        HourglassGuard hourglass;
        BindCustomers();
        // The states are read once and the same names go into all three state lists.
        const QStringList states = ReferenceLists::names(ReferenceLists::List::State);
        fillList(cmbState, states);
        fillList(cmbBillState, states);
        fillList(cmbShipState, states);
        fillList(cmbTerms, Terms::names());
        const auto reps = Users::salesReps();
        {
            // The blocker keeps currentIndexChanged from reaching the rep handler during clear and
            // refill, so both indices are set to -1 explicitly at the end.
            const QSignalBlocker block(cmbSalesRep);
            cmbSalesRep->clear();
            cmbSalesRepID->clear();
            for (const Users::Entry &r : reps) {
                // The rep's number rides as item data; selectRep finds it there and SaveCustomer
                // reads it back as the customer's rep.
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
    // Cleared on close so that a later opening of this window is not taken as one asked for by
    // order entry.
    Neighbours::CustomerEntryFromOrder = false;
}

void frmCustomerEntry::BindCustomers()
{
    // The name text stays as it is: refilling the list is no change of the name.
    const QString text = cmbCustomer->currentText();
    // Blocked so that clearing and refilling the list raises no cmbCustomer_Change, leaving the
    // boxes and m_loaded as they are.
    const QSignalBlocker block(cmbCustomer);
    cmbCustomer->clear();
    cmbCustomer->addItems(Customers::names());
    // No entry is chosen, so the edit text restored next is exactly what was typed.
    cmbCustomer->setCurrentIndex(-1);
    cmbCustomer->setEditText(text);
}

void frmCustomerEntry::setCustomerText(const QString &name)
{
    // Setting the same text raises no editTextChanged, so the load is run directly; either way the
    // customer is loaded afresh.
    if (cmbCustomer->currentText() == name)
        cmbCustomer_Change();
    else
        cmbCustomer->setEditText(name);
}

// ---- the name box ------------------------------------------------------------------------------

void frmCustomerEntry::cmbCustomer_Change()
{
    const QString text = cmbCustomer->currentText();
    // Only the last character is removed, so text with the apostrophe further back comes back here
    // once per character until the apostrophe is gone.
    if (text.contains(QLatin1Char('\''))) {
        Msg::show(QStringLiteral("You cannot use apostrophe in customer names"), QStringLiteral("Invalid Input"));
        // The shorter text raises this event again, which checks and loads anew.
        cmbCustomer->setEditText(text.left(text.size() - 1));
        return;
    }
    guarded([this] { FillForm(); });
    // Change Name shows only when a stored customer was found, since only then has FillForm set
    // txtCustomerID.
    if (!cmbCustomer->currentText().isEmpty() && !txtCustomerID->text().isEmpty())
        btnChangeName->show();
}

void frmCustomerEntry::cmbCustomer_Click()
{
    cmbCustomer_Change();
}

void frmCustomerEntry::FillForm()
{
    // Nothing is loaded until the look-up answers: after one that fails, Save adds the customer
    // named (and hands that one back to order entry) and Change Name renames only a customer the
    // name finds.
    m_loaded.reset();
    const QString name = cmbCustomer->currentText();
    // An empty name clears only m_loaded; the boxes keep what they showed.
    if (name.isEmpty())
        return;
    // Cleared before the look-up so a look-up that throws leaves no earlier customer's number
    // behind for cmbCustomer_Change to see.
    txtCustomerID->clear();
    // The customer shown is the one the save writes, by its number.
    const std::optional<Customers::Customer> c = Customers::find(name);
    m_loaded = c;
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
    // A rep is chosen only with both a number and a name; otherwise the list shows nothing and
    // Save will ask for one.
    if (c->repName.isEmpty() || !c->salesRep)
        cmbSalesRep->setCurrentIndex(-1);
    else
        selectRep(*c->salesRep, c->repName);
}

// The rep is chosen by number, so of two reps with one name the customer keeps its own; a rep
// the list does not hold (no longer of type "Sales Rep") is added once.
void frmCustomerEntry::selectRep(qint32 id, const QString &name)
{
    // For example, with five reps listed at rows 0 to 4, a customer's rep missing from them is
    // added at row 5 in both lists, keeping them in step.
    int i = cmbSalesRep->findData(id);
    if (i < 0) {
        cmbSalesRep->addItem(name, id);
        cmbSalesRepID->addItem(QString::number(id));
        i = cmbSalesRep->count() - 1;
    }
    // This raises currentIndexChanged, so the handler set up in connectHandlers moves
    // cmbSalesRepID to the same row.
    cmbSalesRep->setCurrentIndex(i);
}

frmCustomerEntry::BlockBoxes frmCustomerEntry::mainBoxes() const
{
    // The main block has no name box; showBlock and readBlock skip the null, and the name comes
    // from cmbCustomer.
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
    // An empty state unselects the list; a state the list lacks is added by selectStored.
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
    // With nothing chosen the state stored is empty, whatever text the box may hold.
    a.state = b.state->currentIndex() >= 0 ? b.state->currentText() : QString();
    a.zip = b.zip->text();
    block.contact = b.contact->text();
    a.phone = b.phone->text();
    a.fax = b.fax->text();
    return block;
}

void frmCustomerEntry::clearBoxes()
{
    // A default Block holds empty strings, so every box is emptied and each state list left
    // unselected.
    for (const BlockBoxes &b : {mainBoxes(), billBoxes(), shipBoxes()})
        showBlock(b, {});
    txtTaxID->clear();
    txtTaxRate->setText(QStringLiteral("0"));
    txtDiscount->setText(QStringLiteral("0"));
    for (QComboBox *box : {cmbTerms, cmbSalesRep, cmbZone})
        box->setCurrentIndex(-1);
    chkInactive->setChecked(false);
    chkRetainPrice->setChecked(false);
    // Unticking a ticked box raises toggled and so ClearBill or ClearShip, which only empty the
    // blocks already emptied above.
    chkSameBill->setChecked(false);
    chkSameShip->setChecked(false);
}

// A name that matches no customer: a new customer, the name left as typed.
void frmCustomerEntry::clearForNew()
{
    clearChosenEntry(cmbCustomer);
    clearBoxes();
    // Without a number cmbCustomer_Change does not show Change Name.
    txtCustomerID->clear();
}

void frmCustomerEntry::clearAfterSave()
{
    // The empty text raises cmbCustomer_Change, whose FillForm clears m_loaded and stops, so the
    // next save adds a customer.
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
    // Also runs when code ticks or unticks the box, as clearBoxes does.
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
    // The main block has no name box, so the bill name takes the customer's name: for "Acme", Bill
    // To shows "Acme".
    main.address.name = cmbCustomer->currentText();
    showBlock(billBoxes(), main);
    // Set by row after showBlock chose by text, so the bill list ends on the main list's row, or
    // on none when the main state is unselected.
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
    // Set by row after showBlock chose by text, as for the bill block.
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
    // Without the Customer Entry permission nothing is read or stored.
    if (!permitted(QStringLiteral("Customer Entry")))
        return;
    // This form of the name is used only for the empty check and for the hand-back when no
    // customer was loaded; the input takes the box's own text.
    const QString name = db::uniquenames::asSaved(cmbCustomer->currentText());
    if (name.isEmpty() || cmbState->currentIndex() < 0 || cmbTerms->currentIndex() < 0 || cmbSalesRep->currentIndex() < 0
        || cmbZone->currentIndex() < 0) {
        Msg::show(QStringLiteral("State, Terms, Sales Rep, and Ship Zone are required."), QStringLiteral("Required Fields"));
        return;
    }
    // The columns are numbers: a box that holds something else stores nothing.
    auto percent = [](QLineEdit *box, const char *title, std::optional<double> &out) {
        const QString text = box->text();
        // An empty box leaves the optional unset, so nothing is stored for it rather than 0.
        if (text.isEmpty())
            return true;
        // The strict reader: "NaN" or an exponent would pass the platform's numeric test.
        const std::optional<double> number = NumberText::readMeasure(text);
        if (!number) {
            // "Invalid Tax Percent" names the box "Tax Percent".
            Msg::show(NumberText::tooLarge(text, NumberText::kLargestMeasure)
                          ? NumberText::tooLargeMeasureText(QLatin1String(title).mid(8))
                          : QStringLiteral("You must enter a numeric value."),
                QLatin1String(title));
            // Focus goes back to the box at fault, and false stops the save before anything is
            // read into the input.
            returnFocus(box);
            return false;
        }
        out = *number;
        return true;
    };
    Customers::CustomerInput in;
    // The second check runs only when the first passes, so at most one message shows.
    if (!percent(txtTaxRate, "Invalid Tax Percent", in.taxRate) || !percent(txtDiscount, "Invalid Discount Percent", in.discounts))
        return;
    // As the box holds it: the save finds the customer shown as the box's look-up did.
    in.name = cmbCustomer->currentText();
    in.main = readBlock(mainBoxes());
    in.taxId = txtTaxID->text();
    in.terms = cmbTerms->currentText();
    in.zone = cmbZone->currentText();
    // The required-list check above makes a rep row chosen here, so its data holds a rep number
    // set in loadActions or selectRep.
    in.salesRep = cmbSalesRep->currentData().toInt();
    in.inactive = chkInactive->isChecked();
    in.retainItemPrice = chkRetainPrice->isChecked();
    in.enteredBy = AppState::CurrentUser.Username;
    in.bill = readBlock(billBoxes());
    in.ship = readBlock(shipBoxes());
    in.billSameAsMain = chkSameBill->isChecked();
    in.shipSameAsMain = chkSameShip->isChecked();
    // An exception thrown here skips both the hand-back and the clearing below, so the boxes keep
    // what was typed.
    Customers::save(in, m_loaded);

    // Order entry chooses the customer saved by its name as stored.
    if (Neighbours::CustomerEntryFromOrder)
        handBack(m_loaded ? m_loaded->name : name);
    else
        clearAfterSave();
}

// To the order entry window that asked for the customer, opened again if it was closed since.
void frmCustomerEntry::handBack(const QString &name)
{
    IOrderEntry *order = Neighbours::orderEntry();
    // When order entry has gone, the flag is cleared and this window stays open, cleared as after
    // an ordinary save.
    if (!order) {
        Neighbours::CustomerEntryFromOrder = false;
        clearAfterSave();
        return;
    }
    // Rebound first so the customer just saved is in order entry's list before its text is set.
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
    const QString typed = cmbCustomer->currentText();
    // With no name in the box there is nothing to rename.
    if (typed.isEmpty())
        return;
    // The customer shown, by its name as stored.
    const QString name = m_loaded ? m_loaded->name : typed;
    // When no name change window comes back, nothing is passed on.
    if (ICustomerNameChange *rename = CustomerWindows::openNameChange())
        rename->setOldName(name);
}
