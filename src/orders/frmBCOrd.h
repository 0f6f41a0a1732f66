#pragma once
// Load BC Order: picks one scanned order batch and hands it to sales order entry, which stays
// disabled while this window is open, however it closes.

#include "orders/core/ScannedOrderBatches.h"
#include "platform/ChildForm.h"
#include "platform/Neighbours.h"

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

class frmBCOrd : public ChildForm, public IBCOrderDialog {
    Q_OBJECT
public:
    explicit frmBCOrd(QWidget *parent = nullptr);
    ~frmBCOrd() override;
    void loadActions() override;
    QObject *neighbourWindow() override { return this; }

    // Order entry's "Load BC Order": order entry is disabled until this window closes.
    void Open() override;

    QLabel *Label1;
    QComboBox *cmbOrder;
    QPushButton *btnOK;
    QPushButton *btnCancel;

public slots:
    void btnOK_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void releaseOwner();

    NeighbourHandle<IOrderEntry> m_owner;
    std::vector<ScannedOrderBatches::Batch> m_batches; // entry i of cmbOrder
};
