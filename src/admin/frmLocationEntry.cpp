/*
 * Edits one stock location at a time, with the name box driving everything: each change to its
 * text looks the name up and refills the address and description boxes. The constructor lays the
 * controls out in twips and wires the handlers, and loadActions then fills the name and state
 * lists. LoadLocation keeps in m_loaded what the look-up returned, which is empty when the name is
 * new. Save builds a LocationRecord from the boxes and passes it with m_loaded to Locations::save,
 * closing the window once that call returns.
 */
#include "admin/frmLocationEntry.h"
#include "platform/TypeAhead.h"
#include "admin/core/Locations.h"
#include "admin/core/ReferenceLists.h"
#include "db/UniqueNames.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"
#include "platform/core/AppState.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

frmLocationEntry::frmLocationEntry(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmLocationEntry"));
    setWindowTitle(QStringLiteral("Location Entry/Edit"));

    // Every label sits in the same left column, 30 twips below the top of the box it names so the
    // texts line up; the Address 1 row at 540, for example, gets its label at 570.
    auto label = [this](const char *name, const char *text, int y) {
        QLabel *l = placeControl<QLabel>(this, name, 120, y + 30, 1095, 255);
        l->setText(QString::fromUtf8(text));
        return l;
    };
    // The full-width boxes share this left edge and width; the state list and the zip box use the
    // same edge but the narrower width of 1575.
    constexpr int left = 1320, width = 3345;
    lblName = label("lblName", "Location", 120);
    cmbName = placeControl<QComboBox>(this, "cmbName", left, 120, width, 315);
    makeTypedList(cmbName);
    lblAddress1 = label("lblAddress1", "Address 1", 540);
    txtAddress1 = placeControl<QLineEdit>(this, "txtAddress1", left, 540, width, 285);
    lblAddress2 = label("lblAddress2", "Address 2", 930);
    txtAddress2 = placeControl<QLineEdit>(this, "txtAddress2", left, 930, width, 285);
    lblCity = label("lblCity", "City", 1320);
    txtCity = placeControl<QLineEdit>(this, "txtCity", left, 1320, width, 285);
    lblState = label("lblState", "State", 1710);
    cmbState = placeControl<QComboBox>(this, "cmbState", left, 1710, 1575, 315);
    installTypeAhead(cmbState);
    lblZip = label("lblZip", "Zip", 2100);
    txtZip = placeControl<QLineEdit>(this, "txtZip", left, 2100, 1575, 285);
    lblDescription = label("lblDescription", "Description", 2490);
    txtDescription = placeControl<MultiLineTextBox>(this, "txtDescription", left, 2490, width, 675);
    btnSave = placeControl<QPushButton>(this, "btnSave", 1845, 3300, 1455, 375);
    btnSave->setText(QStringLiteral("Save And Close"));
    btnSave->setDefault(true);
    btnExit = placeControl<QPushButton>(this, "btnExit", 3420, 3300, 1245, 375);
    btnExit->setText(QStringLiteral("Exit"));

    const std::pair<QWidget *, const char *> columns[] = {{cmbName, "Name"}, {txtAddress1, "Address1"}, {txtAddress2, "Address2"},
        {txtCity, "City"}, {txtZip, "Zip"}, {txtDescription, "Description"}};
    for (const auto &[box, column] : columns)
        limitToColumn(box, "Location", column);
    pressOnEnter(btnSave, {cmbName, txtAddress1, txtAddress2, txtCity, cmbState, txtZip, txtDescription, btnExit});

    setTabOrder(cmbName, txtAddress1);
    setTabOrder(txtAddress1, txtAddress2);
    setTabOrder(txtAddress2, txtCity);
    setTabOrder(txtCity, cmbState);
    setTabOrder(cmbState, txtZip);
    setTabOrder(txtZip, txtDescription);
    setTabOrder(txtDescription, btnSave);
    setTabOrder(btnSave, btnExit);

    // Typing and choosing both change the text.
    connect(cmbName, &QComboBox::editTextChanged, this, &frmLocationEntry::cmbName_Change);
    // activated is raised even when the entry chosen is the one already shown, so picking it again
    // reloads the stored values over any edits.
    connect(cmbName, &QComboBox::activated, this, &frmLocationEntry::cmbName_Change);
    connect(btnSave, &QPushButton::clicked, this, &frmLocationEntry::btnSave_Click);
    connect(btnExit, &QPushButton::clicked, this, &frmLocationEntry::btnExit_Click);
}

void frmLocationEntry::loadActions()
{
    fixedFrame(this, 4785, 3795, false);
    placeTwips(0, 0);
    HourglassGuard hourglass;
    // Both fills share one lambda, so if reading the location names throws, the state list is not
    // filled either.
    guarded([this] {
        fillList(cmbName, Locations::names());
        fillList(cmbState, ReferenceLists::names(ReferenceLists::List::State));
    });
}

void frmLocationEntry::cmbName_Change()
{
    const QString text = cmbName->currentText();
    // The apostrophe is taken to be the last character typed: a name typed as Dock' becomes Dock
    // again.
    if (text.contains(QLatin1Char('\''))) {
        Msg::info(QStringLiteral("You cannot use apostrophe in location names"), QStringLiteral("Invalid Input"));
        // Changing the text raises this event again, which checks and loads anew.
        cmbName->setEditText(text.left(text.size() - 1));
        return;
    }
    LoadLocation();
}

void frmLocationEntry::ClearFields()
{
    // The name box is left alone, since its text is what the next look-up uses.
    txtDescription->clear();
    txtAddress1->clear();
    txtAddress2->clear();
    txtCity->clear();
    txtZip->clear();
    cmbState->setCurrentIndex(-1);
}

void frmLocationEntry::LoadLocation()
{
    // Boxes are emptied first, so a name that is not stored shows blank fields ready for a new
    // location.
    ClearFields();
    // Nothing is loaded until the look-up answers: after one that fails, Save adds the location named.
    m_loaded.reset();
    const QString name = cmbName->currentText();
    // An empty name is not looked up at all and leaves m_loaded empty.
    if (name.isEmpty())
        return;
    guarded([&] {
        const std::optional<Locations::LocationRecord> l = Locations::find(name);
        // The record is kept as found before any box is filled, so Save compares against the
        // stored data and not the boxes' later contents.
        m_loaded = l;
        if (!l)
            return;
        txtDescription->setText(l->Description);
        txtAddress1->setText(l->address.address1);
        txtAddress2->setText(l->address.address2);
        txtCity->setText(l->address.city);
        txtZip->setText(l->address.zip);
        // A stored state missing from the list shows no state; a save then keeps it.
        if (!l->address.state.isEmpty())
            cmbState->setCurrentIndex(cmbState->findText(l->address.state, Qt::MatchFixedString));
    });
}

void frmLocationEntry::btnSave_Click()
{
    guarded([this] {
        // The permission is checked on every Save, before the fields are checked.
        if (!permitted(QStringLiteral("Location Entry")))
            return;
        // A name of blanks would be a location nobody can tell apart.
        if (db::uniquenames::asSaved(cmbName->currentText()).isEmpty()) {
            Msg::info(QStringLiteral("Name is Required."), QStringLiteral("Required Fields"));
            return;
        }
        Locations::LocationRecord l;
        // The name is saved as typed; its asSaved form is used above only to reject a name of
        // blanks.
        l.address.name = cmbName->currentText();
        l.Description = txtDescription->text();
        l.address.address1 = txtAddress1->text();
        l.address.address2 = txtAddress2->text();
        l.address.city = txtCity->text();
        // With no entry chosen, the state is stored empty rather than whatever text the list last
        // held.
        l.address.state = cmbState->currentIndex() >= 0 ? cmbState->currentText() : QString();
        l.address.zip = txtZip->text();
        // closeForm is reached only if save returns normally; if it throws, the window stays open
        // with the edits in place.
        Locations::save(l, m_loaded);
        closeForm();
    });
}

void frmLocationEntry::btnExit_Click()
{
    closeForm();
}
