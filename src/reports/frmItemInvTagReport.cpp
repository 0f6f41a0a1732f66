/*
 * Prints box labels for the ticked items, in purchase order or shipment style, with a quantity
 * typed by the user. Item names fill a checkable list and their numbers fill a hidden list in the
 * same order, and checkedNumbers pairs the two to turn ticks into numbers. Select All and Select
 * None set the tick on every row. Leaving the quantity box shows a warning when its text is not
 * numeric.
 */
#include "reports/frmItemInvTagReport.h"
#include "platform/FormKit.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"
#include "platform/core/Format.h"
#include "reports/BCMod.h"
#include "reports/core/ItemReports.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

frmItemInvTagReport::frmItemInvTagReport(QWidget *parent)
    : ReportParamWindow(QStringLiteral("Item Inventory Tag Report"), 7200, 5000, parent)
{
    setObjectName(QStringLiteral("frmItemInvTagReport"));
    lstItem = addCheckList("lstItem", 120, 120, 4200, 4100);
    lstID = addHiddenList("lstID");
    btnSelectAll = placeControl<QPushButton>(this, "btnSelectAll", 4560, 120, 1500, 375);
    btnSelectAll->setText(QStringLiteral("Select All"));
    btnSelectNone = placeControl<QPushButton>(this, "btnSelectNone", 4560, 600, 1500, 375);
    btnSelectNone->setText(QStringLiteral("Select None"));
    lblQty = addCaption("Qty", QStringLiteral("Quantity"), 4560, 1200, 1000);
    txtQty = placeControl<QLineEdit>(this, "txtQty", 4560, 1500, 1500, 315);
    optPO = placeControl<QRadioButton>(this, "optPO", 4560, 2040, 2500, 285);
    optPO->setText(QStringLiteral("Purchase Order Label"));
    optPO->setChecked(true);
    optShip = placeControl<QRadioButton>(this, "optShip", 4560, 2400, 2500, 285);
    optShip->setText(QStringLiteral("Shipment Label"));
    connect(btnSelectAll, &QPushButton::clicked, this, &frmItemInvTagReport::btnSelectAll_Click);
    connect(btnSelectNone, &QPushButton::clicked, this, &frmItemInvTagReport::btnSelectNone_Click);
    // The warning comes as focus leaves the box, before any run.
    onFocusLeave(txtQty, [this] { txtQty_LostFocus(); });
}

void frmItemInvTagReport::fillChoices()
{
    QStringList names;
    QList<qint32> ids;
    for (const ItemReports::ItemChoice &c : ItemReports::itemChoices()) {
        names << c.name;
        ids << c.id;
    }
    fillCheckList(lstItem, names);
    fillHiddenNumbers(lstID, ids);
}

void frmItemInvTagReport::btnSelectAll_Click()
{
    for (int i = 0; i < lstItem->count(); ++i)
        lstItem->item(i)->setCheckState(Qt::Checked);
}

void frmItemInvTagReport::btnSelectNone_Click()
{
    for (int i = 0; i < lstItem->count(); ++i)
        lstItem->item(i)->setCheckState(Qt::Unchecked);
}

void frmItemInvTagReport::txtQty_LostFocus()
{
    // Only a message is shown; the text stays as typed.
    if (!isNumeric(txtQty->text()))
        Msg::show(QStringLiteral("You must enter a number in this field."), QStringLiteral("Invalid Entry"));
}

QString frmItemInvTagReport::checkChoices()
{
    // An empty quantity and an empty tick list both give this same message.
    if (txtQty->text().isEmpty() || checkedNumbers(lstItem, lstID).isEmpty())
        return QStringLiteral("You must select an Item and specify a quantity.");
    return {};
}

void frmItemInvTagReport::runReport()
{
    // The quantity goes to BCMod as raw text. The label style follows optPO, which starts
    // selected; when it is not checked, shipment labels print instead.
    const QList<qint32> items = checkedNumbers(lstItem, lstID);
    if (optPO->isChecked())
        BCMod::PrintItemBoxLabelsPO(items, txtQty->text());
    else
        BCMod::PrintItemBoxLabelsShip(items, txtQty->text());
}
