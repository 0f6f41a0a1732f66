/*
 * Edits kits: the active items fill the left list once, and the kit named in the editable name box
 * fills the right list, each entry carrying its item number under kItemIdRole. Every edit or
 * choice of the name reloads the kit and keeps the loaded copy in m_loaded, which save and remove
 * receive along with the name. Add copies the selected left entry to the right, and Remove deletes
 * the selected right entry. After a save or delete the name list is refilled and the form cleared,
 * with signals blocked so the clear loads nothing.
 */
#include "inventory/frmKitEntry.h"
#include "db/UniqueNames.h"
#include "inventory/core/Kits.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"
#include "platform/core/AppState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>

namespace {
// Each entry of the two lists carries its item's number.
constexpr int kItemIdRole = Qt::UserRole;

// The list takes the new entry as its last row; the item number rides in the entry's data, where
// SaveKit reads it back.
void addEntry(QListWidget *list, const QString &text, qint32 itemId)
{
    auto *entry = new QListWidgetItem(text, list);
    entry->setData(kItemIdRole, itemId);
}
} // namespace

frmKitEntry::frmKitEntry(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmKitEntry"));
    setWindowTitle(QStringLiteral("Kit Entry/Edit"));
    Label19 = placeControl<QLabel>(this, "Label19", 120, 120, 735, 255);
    Label19->setText(QStringLiteral("Kit Name:"));
    Label19->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbKitName = placeControl<QComboBox>(this, "cmbKitName", 960, 120, 3015, 315);
    makeRoomForCaption(Label19, cmbKitName);
    cmbKitName->setEditable(true);
    // Typed names are not added to the list.
    cmbKitName->setInsertPolicy(QComboBox::NoInsert);
    // The name is taken as typed: a completed prefix would load, and save over, another kit.
    cmbKitName->setCompleter(nullptr);
    chkInActive = placeControl<QCheckBox>(this, "chkInActive", 4920, 120, 2175, 255);
    chkInActive->setText(QStringLiteral("InActive"));
    Label1 = placeControl<QLabel>(this, "Label1", 120, 600, 2415, 255);
    Label1->setText(QStringLiteral("Active Items"));
    lstAllItems = placeControl<QListWidget>(this, "lstAllItems", 120, 840, 3855, 6495);
    btnAdd = placeControl<QPushButton>(this, "btnAdd", 4080, 3720, 735, 375);
    btnAdd->setText(QStringLiteral(">"));
    btnRemove = placeControl<QPushButton>(this, "btnRemove", 4080, 4200, 735, 375);
    btnRemove->setText(QStringLiteral("<"));
    Label2 = placeControl<QLabel>(this, "Label2", 4920, 600, 2415, 255);
    Label2->setText(QStringLiteral("Kit Items"));
    lstKitItems = placeControl<QListWidget>(this, "lstKitItems", 4920, 840, 3855, 6495);
    btnNew = placeControl<QPushButton>(this, "btnNew", 4200, 7560, 1095, 375);
    btnNew->setText(QStringLiteral("New"));
    btnDelete = placeControl<QPushButton>(this, "btnDelete", 5400, 7560, 1095, 375);
    btnDelete->setText(QStringLiteral("Delete"));
    btnSave = placeControl<QPushButton>(this, "btnSave", 6600, 7560, 1095, 375);
    btnSave->setText(QStringLiteral("Save"));
    btnExit = placeControl<QPushButton>(this, "btnExit", 7800, 7560, 1095, 375);
    btnExit->setText(QStringLiteral("Exit"));

    // Both editing and choosing a name reload the kit, so typing reloads at each keystroke.
    connect(cmbKitName, &QComboBox::editTextChanged, this, [this] { guarded([this] { LoadKit(); }); });
    connect(cmbKitName, &QComboBox::activated, this, [this] { guarded([this] { LoadKit(); }); });
    connect(btnAdd, &QPushButton::clicked, this, &frmKitEntry::btnAdd_Click);
    connect(btnRemove, &QPushButton::clicked, this, &frmKitEntry::btnRemove_Click);
    connect(btnNew, &QPushButton::clicked, this, &frmKitEntry::btnNew_Click);
    connect(btnSave, &QPushButton::clicked, this, &frmKitEntry::btnSave_Click);
    connect(btnDelete, &QPushButton::clicked, this, &frmKitEntry::btnDelete_Click);
    connect(btnExit, &QPushButton::clicked, this, &ChildForm::closeForm);
}

void frmKitEntry::loadActions()
{
    // Placed at the top left and sized on the outer window, the MDI sub-window when there is one.
    placeTwips(0, 0);
    QWidget *outer = subWindow() ? static_cast<QWidget *>(subWindow()) : this;
    outer->resize(twips(9075), twips(8595));
    HourglassGuard hourglass;
    guarded([this] {
        // The left list is filled only here, once per opening of the form.
        for (const Kits::ListEntry &e : Kits::activeItems())
            addEntry(lstAllItems, e.text, e.itemId);
        fillKitNames();
    });
}

void frmKitEntry::fillKitNames()
{
    fillList(cmbKitName, Kits::kitNames());
}

void frmKitEntry::LoadKit()
{
    // Nothing is loaded until the look-up answers: one that fails leaves no kit to save or delete.
    m_loaded.reset();
    const QString name = cmbKitName->currentText();
    // An empty name returns before the members list is cleared, so that list keeps what it showed.
    if (name.isEmpty())
        return;
    lstKitItems->clear();
    const auto kit = Kits::load(name);
    // Stored even when empty, so m_loaded then records that no kit has this name.
    m_loaded = kit;
    if (!kit)
        return;
    // Only the exact text "InActive" ticks the box.
    chkInActive->setChecked(kit->status == QLatin1String("InActive"));
    for (const Kits::ListEntry &m : kit->members)
        addEntry(lstKitItems, m.text, m.itemId);
}

void frmKitEntry::btnAdd_Click()
{
    const int row = lstAllItems->currentRow();
    // An entry must be both current and selected; a current row alone is not enough.
    if (row < 0 || !lstAllItems->currentItem()->isSelected()) {
        Msg::show(QStringLiteral("No Item selected."), QStringLiteral("No Item Selected"));
        return;
    }
    // clone copies the entry's text and its item number.
    lstKitItems->addItem(lstAllItems->item(row)->clone());
}

void frmKitEntry::btnRemove_Click()
{
    const int row = lstKitItems->currentRow();
    if (row < 0 || !lstKitItems->currentItem()->isSelected()) {
        Msg::show(QStringLiteral("No Item selected."), QStringLiteral("No Item Selected"));
        return;
    }
    // takeItem removes the entry from the list and delete frees it.
    delete lstKitItems->takeItem(row);
    // The list would select the next member; the next removal needs a choice of its own.
    lstKitItems->setCurrentRow(-1);
    lstKitItems->clearSelection();
}

void frmKitEntry::btnNew_Click()
{
    ClearForm();
    cmbKitName->setFocus();
}

void frmKitEntry::ClearForm()
{
    // Blocking the name box's signals keeps the cleared text from triggering LoadKit.
    const QSignalBlocker block(cmbKitName);
    cmbKitName->setCurrentIndex(-1);
    cmbKitName->setEditText(QString());
    lstKitItems->clear();
    chkInActive->setChecked(false);
    m_loaded.reset();
}

void frmKitEntry::btnSave_Click()
{
    guarded([this] { SaveKit(); });
}

void frmKitEntry::SaveKit()
{
    // Saving needs the "Item Entry" permission before anything else is checked.
    if (!permitted(QStringLiteral("Item Entry")))
        return;
    const QString name = cmbKitName->currentText();
    // The name must still be non-empty once asSaved has turned it into its stored form, and the
    // kit needs at least one member.
    if (db::uniquenames::asSaved(name).isEmpty() || lstKitItems->count() == 0) {
        Msg::show(QStringLiteral("Kit Name and one or more items are required."), QStringLiteral("Required Fields"));
        return;
    }
    QList<qint32> members;
    // Members are read in the list's order from each entry's item number.
    for (int i = 0; i < lstKitItems->count(); ++i)
        members << lstKitItems->item(i)->data(kItemIdRole).toInt();
    // m_loaded goes with the save, so the kit as it was loaded travels with the new contents.
    Kits::save(name, chkInActive->isChecked(), members, m_loaded);
    // The name list is refilled before the clear, so a new name appears in it.
    fillKitNames();
    ClearForm();
    cmbKitName->setFocus();
}

void frmKitEntry::btnDelete_Click()
{
    guarded([this] {
        const QString name = cmbKitName->currentText();
        // The name is checked first, then the permission, then the user's confirmation.
        if (db::uniquenames::asSaved(name).isEmpty()) {
            Msg::show(QStringLiteral("No Kit selected."), QStringLiteral("No Kit Selected"));
            return;
        }
        // Deleting a kit changes what order entry inserts: it asks the same permission as a save.
        if (!permitted(QStringLiteral("Item Entry")))
            return;
        if (Msg::show(QStringLiteral("Are you sure you want to delete the '%1' Kit?").arg(name),
                QStringLiteral("Delete Confirmation"), Msg::Buttons::YesNo)
            != Msg::Answer::Yes)
            return;
        // The kit shown, where the name still finds it.
        Kits::remove(name, m_loaded);
        fillKitNames();
        ClearForm();
        cmbKitName->setFocus();
    });
}
