/*
 * A report parameter window that reprints a stored purchase order receipt. fillChoices loads every
 * stored receipt into m_receipts and lists one text per receipt in the same order, so the combo
 * index picks the receipt in runReport. checkChoices refuses when nothing is chosen.
 */
#include "purchasing/frmPurchaseOrderReceiptPrint.h"
#include "platform/FormKit.h"
#include "platform/Neighbours.h"
#include "platform/core/Format.h"

#include <QComboBox>
#include <QLabel>

frmPurchaseOrderReceiptPrint::frmPurchaseOrderReceiptPrint(QWidget *parent)
    : ReportParamWindow(QStringLiteral("Print Purchase Order Receipt"), 4900, 1500, parent)
{
    setObjectName(QStringLiteral("frmPurchaseOrderReceiptPrint"));
    cmbOrder = addList("cmbOrder", QStringLiteral("Select PO Receipt:"), 120, 240, 3060);
    lblOrder = findChild<QLabel *>(QStringLiteral("lblOrder"));
}

void frmPurchaseOrderReceiptPrint::fillChoices()
{
    m_receipts = StoredReceipts::all();
    QStringList texts;
    texts.reserve(m_receipts.size());
    for (const StoredReceipts::Receipt &r : m_receipts)
        texts << QStringLiteral("%1  -  %2  -  %3").arg(r.po).arg(shortDate(r.date)).arg(r.number);
    fillList(cmbOrder, texts);
}

QString frmPurchaseOrderReceiptPrint::checkChoices()
{
    return cmbOrder->currentIndex() < 0 ? QStringLiteral("You must select a Purchase Order Receipt.") : QString();
}

void frmPurchaseOrderReceiptPrint::runReport()
{
    // Indexes m_receipts by the combo position, which works only because fillChoices filled both
    // in the same order.
    const StoredReceipts::Receipt &r = m_receipts.at(cmbOrder->currentIndex());
    if (IReports *reports = Neighbours::reports())
        reports->PrintPOReceipt(r.po, r.date, r.number, ReportMode::Preview);
}
