#pragma once
// Shipment Navigator: finds shipments by customer, order reference, tracking number and ship
// date, shows the lines of the current one, opens it in Shipment Entry and previews its
// invoice, its packing slip or the search.

#include "platform/NavigatorForm.h"

#include <optional>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class frmShipmentNavigator : public NavigatorForm {
    Q_OBJECT
public:
    explicit frmShipmentNavigator(QWidget *parent = nullptr);

    void UpdateGrids() override;

    QLabel *Label1, *Label2, *Label3, *Label4;
    QComboBox *cmbCustomer;
    QLineEdit *txtOrderNumber;
    QLineEdit *txtTrackingNo;
    QCheckBox *chkShipDate;
    QDateEdit *dtStartDate;
    QDateEdit *dtEndDate;
    QPushButton *btnNewShipment;
    QPushButton *btnPrintPackSlip;
    QPushButton *btnPrintSearch;
    QPushButton *btnPrintInvoice;
    QPushButton *btnFind;
    QPushButton *btnClear;
    QPushButton *btnExit;
    Grid *vsfgShipments;
    Grid *vsfgItems;

    enum {
        ColCustomer,
        ColOrderNumber,
        ColShipmentID,
        ColShipDate,
        ColOrderID,
        ColShipTo,
        ColTracking,
        ColInvoice,
        ColInvoiced,
        ShipmentCols
    };

public slots:
    void btnClear_Click() override;
    void btnNewShipment_Click();
    void btnPrintInvoice_Click();
    void btnPrintPackSlip_Click();
    void btnPrintSearch_Click();

private:
    struct Found {
        qint32 shipment = 0;
        std::optional<qint32> invoice;
    };
    void BindLists() override;
    void showLines(int row);
    void shipmentsDblClick(int mouseRow);
    // The shipment a row shows, by its key; nothing outside the rows.
    const Found *foundAt(int row) const;
    // The permission, then a chosen row; the row's shipment when both are there.
    const Found *chosenForReport(const QString &permission) const;

    std::vector<Found> m_found; // row keys are positions in here, plus one
};
