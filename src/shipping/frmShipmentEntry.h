#pragma once
// Shipment Entry: ships lines of one sales order, shows a stored shipment read-only, edits
// or reverses it, refreshes it from its order, and takes in a scanned shipment. The save
// itself is ShipmentSave::save.

#include "platform/ChildForm.h"
#include "platform/core/Money.h"
#include "platform/Neighbours.h"
#include "shipping/core/ScannedShipments.h"
#include "shipping/core/ShipmentSave.h"
#include "shipping/core/Shipments.h"

#include <optional>
#include <vector>

class Grid;
class MoneyEdit;
class MultiLineTextBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class frmShipmentEntry : public ChildForm, public IShipmentEntry {
    Q_OBJECT
public:
    explicit frmShipmentEntry(QWidget *parent = nullptr);
    void loadActions() override;

    // The open window (one that is closing does not count); with create, opened when needed.
    static frmShipmentEntry *instance(bool create);

    // IShipmentEntry
    QObject *neighbourWindow() override { return this; }
    void OpenShipment(std::optional<qint32> shipment) override;
    bool SelectOrder(const QString &customer, qint32 order) override;
    void NewShipment(qint32 order) override;
    void RefreshAfterOrderEntry(qint32 shipment) override;

    void FillOrder(qint32 order);
    void UpdateTotals();
    void RefreshGrid();
    void UpdateShipQuantities();
    void CreateCopyGrid();
    // The scanned batch: loaded into "This Shipment" and deleted by the next save.
    void SetBCShipLoaded(const ScannedShipments::Batch &batch);
    void LoadBCShip(const ScannedShipments::Batch &batch);

    enum class Mode { New, Viewing, Editing, Reversing };
    Mode mode() const { return m_mode; }
    std::optional<qint32> shipmentId() const { return m_shipmentId; }
    std::optional<qint32> orderId() const { return m_orderId; }
    bool isBCShipLoaded() const { return m_bcBatch.has_value(); }
    bool savesBeforeOrder() const { return m_saveBeforeOrder; }

    // Grid columns.
    enum {
        ColLine,
        ColItem,
        ColPartNo,
        ColCategory,
        ColOrdered,
        ColTotalShipped,
        ColThisShipment,
        ColPriceEach,
        ColPriceExt,
        ColCubesEach,
        ColCubesExt,
        ColWeightEach,
        ColWeightExt,
        ColID,
        ColDescription,
        ColCostEach,
        ColCostExt,
        ColCount
    };

    QGroupBox *Frame1;
    QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7;
    QComboBox *cmbCustomer;
    QComboBox *cmbOrder;
    QDateEdit *dtDate;
    QComboBox *cmbLocation;
    QComboBox *cmbShipMethod;
    QLineEdit *txtTrackNumber;
    QComboBox *cmbTerms;
    QTabWidget *SSTab1;
    QLabel *Label8, *Label9, *Label10, *Label11, *Label12, *Label13;
    QLineEdit *txtShipTo, *txtShipAddress1, *txtShipAddress2, *txtShipCity, *txtShipZip, *txtFOB;
    QComboBox *cmbShipState;
    QLabel *Label14, *Label15, *Label16, *Label17, *Label18;
    QLineEdit *txtBillTo, *txtBillAddress1, *txtBillAddress2, *txtBillCity, *txtBillZip;
    QComboBox *cmbBillState;
    QGroupBox *Frame2;
    MultiLineTextBox *txtMemo;
    QLabel *Label19, *Label20, *Label21, *Label22, *Label23;
    MoneyEdit *txtOrderFreight, *txtPrevFreight, *txtFreight, *txtOrderMisc, *txtPrevMisc, *txtMisc;
    QLabel *Label24, *Label25, *Label26, *Label27, *Label28, *Label29;
    QLineEdit *txtCubes, *txtWeight, *txtDiscount, *txtTax;
    MoneyEdit *txtSubtotal, *txtTotal;
    QGroupBox *Frame3;
    Grid *vsfgItems;
    Grid *vsfgItemsCopy;
    QPushButton *btnLoadBCShip, *btnOrder, *btnEdit, *btnReverse, *btnShipAll, *btnSave, *btnExit;

public slots:
    void btnSave_Click();
    void btnShipAll_Click();
    void btnEdit_Click();
    void btnReverse_Click();
    void btnOrder_Click();
    void btnLoadBCShip_Click();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    // The constructor's three steps: the controls from their tables, what the boxes do
    // (captions' room, wheel, type-ahead, lengths), and the handlers.
    void placeAllControls();
    void setUpBoxes();
    void connectHandlers();
    void customerChosen();
    void orderChosen();
    void ClearForm();
    void afterEditRule(int row);
    // The most the line of that grid row may ship in this shipment.
    qint64 leftToShip(int row) const;
    // True when that grid row can hold the quantity: the line and the shipment's totals with it.
    bool holds(int row, qint64 qty) const;
    bool saveShipment();
    // What the shipment bills with these quantities (row r at r - 1), as the save would store
    // it; nothing for amounts too large to hold.
    std::optional<ShipmentSave::Plan> planOf(const std::vector<qint64> &qty) const;
    ShipmentSave::Draft draftOf(const std::vector<qint64> &qty) const;
    // The stored shipment shown (and the one it reverses) as stored now.
    void loadStored();
    void OpenShipmentOrder();
    bool takeScannedBatch(const ScannedShipments::Batch &batch);
    void setMode(Mode mode);
    void showRow(int row, const ShipmentBilling::LineBill &bill);
    // A list's entry by its text, without the list's events (none chosen for an empty text).
    static void choose(QComboBox *box, const QString &text);
    static void showAddress(
        const db::Address &a, QLineEdit *name, QLineEdit *a1, QLineEdit *a2, QLineEdit *city, QComboBox *state, QLineEdit *zip);
    void resetMarkers();
    void showAmount(MoneyEdit *box, Money amount);
    QList<QWidget *> inputControls() const;
    QList<QWidget *> computedBoxes() const;

    Mode m_mode = Mode::New;
    bool m_newShipmentDone = false; // a stored shipment has been shown ("no")
    bool m_edit = false;
    bool m_reversed = false;
    bool m_saveBeforeOrder = false;
    bool m_locked = false;              // customer and order fixed by NewShipment
    std::optional<qint32> m_shipmentId; // the stored shipment shown or edited
    std::optional<qint32> m_orderId;
    QString m_location; // the order's location, or the stored shipment's
    std::optional<int> m_revision;
    // The stored shipment shown (then edited or reversed) and its change number as read: its
    // save is refused when another workstation saved that shipment since.
    std::optional<qint32> m_openedShipment;
    qint64 m_openedChangeNumber = 0;
    std::optional<ScannedShipments::Batch> m_bcBatch;
    std::vector<db::LoadedRow> m_bcRows; // the scanned rows loaded into the lines, for the save to delete
    // What a row stands for: an order line; an order line whose number the stored shipment
    // holds for another item (older data), which adds nothing; the stored shipment's line of an
    // item no order line holds, kept as stored. Only the first kind changes.
    enum class RowKind { OrderLine, NumberHeld, Kept };
    std::vector<Shipments::Line> m_lines; // row r is m_lines[r - 1]
    std::vector<RowKind> m_kinds;
    std::vector<qint64> m_qty;            // "This Shipment" of each row
    std::vector<qint64> m_saved;          // the snapshot's quantities (editing)
    // The stored shipment shown or edited, and the shipment a reversal takes back (the one
    // shown, once Reverse is chosen; a stored reversal's own).
    std::optional<Shipments::StoredBilling> m_own, m_reversedBilling;
    Money m_freight, m_misc;
    double m_discount = 0, m_tax = 0;
    bool m_closing = false;
};
