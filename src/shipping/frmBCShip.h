#pragma once
// Load BC Shipment: picks one scanned shipment batch and hands it to the window that opened
// it, which stays disabled while this dialog is open, however it closes.

#include "platform/ChildForm.h"
#include "shipping/core/ScannedShipments.h"

#include <QPointer>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

class frmBCShip : public ChildForm {
    Q_OBJECT
public:
    explicit frmBCShip(QWidget *parent = nullptr);
    ~frmBCShip() override;
    void loadActions() override;

    // The window the batch goes into (disabled until this dialog closes) and what takes
    // the chosen batch: false keeps the dialog open.
    void setOwner(QWidget *owner, std::function<bool(const ScannedShipments::Batch &)> take);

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

    QPointer<QWidget> m_owner;
    std::function<bool(const ScannedShipments::Batch &)> m_take;
    std::vector<ScannedShipments::Batch> m_batches; // entry i of cmbOrder
};
