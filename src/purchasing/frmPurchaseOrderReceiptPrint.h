#pragma once
// Print Purchase Order Receipt: previews the document of any stored receipt again.

#include "purchasing/core/StoredReceipts.h"
#include "reports/ReportParamWindow.h"

class frmPurchaseOrderReceiptPrint : public ReportParamWindow {
    Q_OBJECT
public:
    explicit frmPurchaseOrderReceiptPrint(QWidget *parent = nullptr);

    QLabel *lblOrder;
    QComboBox *cmbOrder;

protected:
    void fillChoices() override;
    QString checkChoices() override;
    void runReport() override;

private:
    QList<StoredReceipts::Receipt> m_receipts; // one per entry of cmbOrder, in its order
};
