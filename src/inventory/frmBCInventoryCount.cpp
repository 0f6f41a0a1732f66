/*
 * Lets the user pick one stored count date and hands it to another window. loadActions fills the
 * list from Adjustments::countDates, and setOwner disables the window that will receive the count.
 * OK emits countChosen with the chosen text and then closes. The owner is enabled again on an
 * accepted close or on destruction, whichever comes first.
 */
#include "inventory/frmBCInventoryCount.h"
#include "inventory/core/Adjustments.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"
#include "platform/TypeAhead.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

frmBCInventoryCount::frmBCInventoryCount(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmBCInventoryCount"));
    setWindowTitle(QStringLiteral("Load BC Inventory Count"));
    Label1 = placeControl<QLabel>(this, "Label1", 0, 120, 975, 255);
    Label1->setText(QStringLiteral("Select Count:"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbCounts = placeControl<QComboBox>(this, "cmbCounts", 1080, 120, 4095, 315);
    makeRoomForCaption(Label1, cmbCounts);
    btnOK = placeControl<QPushButton>(this, "btnOK", 1320, 600, 1215, 375);
    btnOK->setText(QStringLiteral("Ok"));
    btnCancel = placeControl<QPushButton>(this, "btnCancel", 2760, 600, 1215, 375);
    btnCancel->setText(QStringLiteral("Cancel"));
    installTypeAhead(cmbCounts);

    connect(btnOK, &QPushButton::clicked, this, &frmBCInventoryCount::btnOK_Click);
    connect(btnCancel, &QPushButton::clicked, this, &ChildForm::closeForm);
}

frmBCInventoryCount::~frmBCInventoryCount()
{
    releaseOwner();
}

void frmBCInventoryCount::loadActions()
{
    fixedFrame(this, 5265, 1065, false);
    guarded([this] { fillList(cmbCounts, Adjustments::countDates()); });
}

void frmBCInventoryCount::setOwner(QWidget *owner)
{
    // A second call first gives the earlier owner back its enabled state.
    releaseOwner();
    m_owner = owner;
    if (m_owner)
        m_owner->setEnabled(false);
}

void frmBCInventoryCount::releaseOwner()
{
    if (m_owner)
        m_owner->setEnabled(true);
    m_owner = nullptr;
}

void frmBCInventoryCount::btnOK_Click()
{
    // An empty list also ends here, since nothing in it can be selected.
    if (cmbCounts->currentIndex() < 0) {
        Msg::show(QStringLiteral("You must select an Inventory Count."), QStringLiteral("Invalid Selection"));
        return;
    }
    {
        // The hourglass stays up while the slots connected to countChosen run, and is gone before
        // the form closes.
        HourglassGuard hourglass;
        emit countChosen(cmbCounts->currentText());
    }
    closeForm();
}

void frmBCInventoryCount::closeEvent(QCloseEvent *event)
{
    ChildForm::closeEvent(event);
    // A close that was refused leaves the owner disabled, since the dialog is still open.
    if (event->isAccepted())
        releaseOwner();
}
