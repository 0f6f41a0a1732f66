/*
 * One window class serves every one-field reference list. Each ListEntryDef gives the window's
 * class name, caption, size in twips, label, box name, permission, list, required message, delete
 * question and length-check choice. The subclasses at the end only pick a definition and expose
 * the name box under their own member name. The constructor lays out the label, typed combo box
 * and buttons from the definition, and loadActions sizes the frame and fills the list. Save and
 * Delete check the permission and the name, call ReferenceLists, then refill the list and clear
 * the box.
 */
#include "admin/frmListEntry.h"
#include "db/UniqueNames.h"
#include "db/Schema.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"
#include "platform/core/AppState.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using ReferenceLists::List;

namespace {

// The last two fields are the delete question, where nullptr means the window has no Delete
// button, and whether the length is checked when the box is left instead of limiting what can be
// typed.
const ListEntryDef kShipMethod{"frmShipMethodEntry", "Shipping Method  Entry", 4320, 1080, "Shipping Name", "cmbName",
    "Shipmethod Entry", List::ShipMethod, "Shipping Name is Required.", nullptr, false};
const ListEntryDef kCategory{"frmCategoryEntry", "Category Entry", 4380, 1110, "Category Name", "cmbCategory", "Category Entry",
    List::Category, "Category Name is Required.", nullptr, false};
const ListEntryDef kZone{"frmZoneEntry", "Shipping Zone  Entry", 4320, 1080, "Zone Name", "cmbName", "Zone Entry", List::Zone,
    "Zone Name is Required.", nullptr, false};
const ListEntryDef kTerritory{"frmTerritoryEntry", "Territory  Entry", 4320, 1080, "Territory Name", "cmbName", "Territory Entry",
    List::Territory, "Territory Name is Required.", nullptr, false};
const ListEntryDef kPaymentMethod{"frmPaymentMethodEntry", "Payment Method  Entry", 4320, 1080, "Payment Name:", "cmbName",
    "Paymentmethod Entry", List::PaymentType, "Payment Name is Required.", "Are you sure you want to delete this Payment Method?",
    false};
const ListEntryDef kProductCategory{"frmProductCategoryForContainerEntry", "Product Category for Container  Entry", 5175, 1080,
    "Product Category", "cmbName", "ProductCategoryForContainer Entry", List::ProductCategoryForContainer,
    "Product Category Name is Required.", "Are you sure you want to delete this Product Category?", false};
const ListEntryDef kState{"frmStateEntry", "State Entry", 4245, 1110, "State Name", "cmbState", "State Entry", List::State,
    "State Name is Required.", nullptr, true};

const QString kStateTooLong = QStringLiteral("State Name cannot be longer than 20 characters. Please Re-Enter.");

} // namespace

frmListEntry::frmListEntry(const ListEntryDef &def, QWidget *parent) : ChildForm(parent), m_def(def)
{
    setObjectName(QLatin1String(def.className));
    setWindowTitle(QString::fromUtf8(def.caption));

    // Only the product category window, at 5175 twips, is wider than 4500 and gets the wider
    // label. Its box then starts at 120 + 1575 + 60 = 1755 and is 5175 - 1755 - 120 = 3300 wide.
    const int labelWidth = def.width > 4500 ? 1575 : 1440;
    const int boxLeft = 120 + labelWidth + 60;
    lblName = placeControl<QLabel>(this, "lblName", 120, 180, labelWidth, 255);
    lblName->setText(QString::fromUtf8(def.label));
    m_name = placeControl<QComboBox>(this, def.boxName, boxLeft, 135, def.width - boxLeft - 120, 315);
    // The state window checks its length itself; the other lists stop at their width.
    makeTypedList(m_name);
    if (!def.lengthCheckOnLeave) {
        const ReferenceLists::ListTable t = ReferenceLists::tableOf(def.list);
        limitToColumn(m_name, qPrintable(t.table), qPrintable(t.column));
    }
    lblName->setBuddy(m_name);

    const int buttons = def.deleteQuestion ? 3 : 2;
    const int buttonWidth = 975;
    const int gap = 90;
    // The buttons sit against the right edge, 120 twips in. For example, two buttons in a
    // 4320-wide window start at 4320 - 120 - 1950 - 90 = 2160, with y = 1080 - 120 - 375 = 585.
    int x = def.width - 120 - buttons * buttonWidth - (buttons - 1) * gap;
    const int y = def.height - 120 - 375;
    btnSave = placeControl<QPushButton>(this, "btnSave", x, y, buttonWidth, 375);
    btnSave->setText(QStringLiteral("Save"));
    btnSave->setDefault(true);
    x += buttonWidth + gap;
    if (def.deleteQuestion) {
        btnDelete = placeControl<QPushButton>(this, "btnDelete", x, y, buttonWidth, 375);
        btnDelete->setText(QStringLiteral("Delete"));
        x += buttonWidth + gap;
    }
    btnExit = placeControl<QPushButton>(this, "btnExit", x, y, buttonWidth, 375);
    btnExit->setText(QStringLiteral("Exit"));

    connect(btnSave, &QPushButton::clicked, this, &frmListEntry::btnSave_Click);
    if (btnDelete)
        connect(btnDelete, &QPushButton::clicked, this, &frmListEntry::btnDelete_Click);
    connect(btnExit, &QPushButton::clicked, this, &frmListEntry::btnExit_Click);
    // The Delete button is passed only when it was created, since btnDelete is set only for lists
    // with a delete question.
    if (btnDelete)
        pressOnEnter(btnSave, {m_name, btnDelete, btnExit});
    else
        pressOnEnter(btnSave, {m_name, btnExit});

    if (def.lengthCheckOnLeave) {
        // Only the state window checks its length when the box loses focus, because its box is not
        // limited to the column width.
        onFocusLeave(m_name, [this] { lengthRefused(); });
    }
}

void frmListEntry::loadActions()
{
    fixedFrame(this, m_def.width, m_def.height, true);
    placeTwips(0, 0);
    HourglassGuard hourglass;
    guarded([this] { FillList(); });
    // The box starts with an empty text after the list is filled.
    m_name->setEditText(QString());
}

void frmListEntry::FillList()
{
    fillList(m_name, ReferenceLists::names(m_def.list));
}

bool frmListEntry::nameIsGiven()
{
    // A name of blanks would be stored as an empty entry.
    if (db::uniquenames::asSaved(m_name->currentText()).isEmpty()) {
        Msg::info(QString::fromUtf8(m_def.requiredMessage), QStringLiteral("Required Fields"));
        return false;
    }
    return true;
}

bool frmListEntry::lengthRefused()
{
    const ReferenceLists::ListTable t = ReferenceLists::tableOf(m_def.list);
    // The untrimmed text is compared, so surrounding blanks count toward the column width. When
    // the text is too long, the focus goes back to the box.
    if (m_def.lengthCheckOnLeave && m_name->currentText().size() > db::textWidth(t.table, t.column)) {
        Msg::info(kStateTooLong, QStringLiteral("Invalid State Name"));
        returnFocus(m_name);
        return true;
    }
    return false;
}

void frmListEntry::btnSave_Click()
{
    guarded([this] {
        if (!permitted(QString::fromUtf8(m_def.permission)))
            return;
        // Enter saves without the box losing the focus, so the length is checked here too.
        if (!nameIsGiven() || lengthRefused())
            return;
        // A name already stored in any letter case adds nothing. Either way, the list is refilled
        // and the box cleared.
        ReferenceLists::add(m_def.list, m_name->currentText());
        FillList();
        m_name->setEditText(QString());
    });
}

void frmListEntry::btnDelete_Click()
{
    // Only windows with a delete question have this button.
    if (!m_def.deleteQuestion)
        return;
    guarded([this] {
        if (!permitted(QString::fromUtf8(m_def.permission)))
            return;
        if (!nameIsGiven())
            return;
        // No length check comes before a delete. An over-long name simply finds no entry, and
        // nothing is removed.
        if (!Msg::askYesNo(QString::fromUtf8(m_def.deleteQuestion), QStringLiteral("Delete Confirmation"), Msg::Icon::None))
            return;
        // The entry is found with letter case and the blanks around the name ignored. No match
        // deletes nothing, and the list is still refilled.
        ReferenceLists::remove(m_def.list, m_name->currentText());
        FillList();
        m_name->setEditText(QString());
    });
}

void frmListEntry::btnExit_Click()
{
    closeForm();
}

// Each subclass passes its definition and keeps the name box under its own member name.
frmShipMethodEntry::frmShipMethodEntry(QWidget *parent) : frmListEntry(kShipMethod, parent), cmbName(nameBox())
{
}
frmCategoryEntry::frmCategoryEntry(QWidget *parent) : frmListEntry(kCategory, parent), cmbCategory(nameBox())
{
}
frmZoneEntry::frmZoneEntry(QWidget *parent) : frmListEntry(kZone, parent), cmbName(nameBox())
{
}
frmTerritoryEntry::frmTerritoryEntry(QWidget *parent) : frmListEntry(kTerritory, parent), cmbName(nameBox())
{
}
frmPaymentMethodEntry::frmPaymentMethodEntry(QWidget *parent) : frmListEntry(kPaymentMethod, parent), cmbName(nameBox())
{
}
frmProductCategoryForContainerEntry::frmProductCategoryForContainerEntry(QWidget *parent)
    : frmListEntry(kProductCategory, parent), cmbName(nameBox())
{
}
frmStateEntry::frmStateEntry(QWidget *parent) : frmListEntry(kState, parent), cmbState(nameBox())
{
}
