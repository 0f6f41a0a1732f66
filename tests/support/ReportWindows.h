#pragma once
// Report windows as a user works them, for the tests that need a report shown.
#include "reports/frmItemInvTagReport.h"
#include "shell/MDI.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace fx {

// Box labels of the first item, two of it in the shipment style, shown in the Report Viewer.
inline frmItemInvTagReport *previewBoxLabels(MDI *mdi)
{
    mdi->runCommand(QStringLiteral("BoxLabel"));
    auto *w = qobject_cast<frmItemInvTagReport *>(mdi->findWindow(QStringLiteral("frmItemInvTagReport")));
    if (!w)
        return nullptr;
    w->lstItem->item(0)->setCheckState(Qt::Checked);
    w->txtQty->setText(QStringLiteral("2"));
    w->optShip->setChecked(true);
    w->btnOK->click();
    return w;
}

} // namespace fx
