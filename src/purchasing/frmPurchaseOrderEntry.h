#pragma once
// Purchase Order Entry/Receipt: one purchase order with its vendor, ship-to location, lines and
// received quantities; the save stores it, records the receipt and posts stock and on order.

#include "platform/ChildForm.h"
#include "purchasing/core/PurchaseOrderLines.h"
#include "purchasing/core/PurchaseOrderSave.h"
#include "purchasing/core/PurchaseOrders.h"
#include "platform/Neighbours.h"

class Grid;
class MoneyEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class frmPurchaseOrderEntry : public ChildForm, public IPurchaseOrderEntry {
    Q_OBJECT
public:
    explicit frmPurchaseOrderEntry(QWidget *parent = nullptr);

    // Set by the purchase order navigator's copy command just before it opens a purchase order
    // here: the next OpenPurchaseOrder shows it as a new one. That, closing and start-up clear it.
    static inline bool CopyingPurchaseOrder = false;

    void loadActions() override;

    // ---- operations other windows call
    QObject *neighbourWindow() override { return this; }
    // Shows a stored purchase order for editing, or a new copy of it while
    // frmPurchaseOrderEntry::CopyingPurchaseOrder is set. A number that finds nothing changes nothing.
    void OpenPurchaseOrder(qint32 po) override;
    // The sales order's lines after the lines shown; the grid is locked until a vendor is chosen.
    void CopySalesOrder(qint32 order) override;
    // Refills the item list with the chosen vendor's items.
    void BindItems() override;
    // Chooses the item in cmbItem as the user would and looks it up (Item Entry's hand-back).
    void setItemText(const QString &name) override;
    void BindVendors();
    // Chooses the vendor as the user would (the vendor window's hand-back, after BindVendors).
    void chooseVendor(const QString &name);
    // Vendor Entry's hand-back: the list refilled, the vendor chosen only on a new purchase order.
    void takeNewVendor(const QString &name) override;
    void BindKits();
    // Shows the lines held in the grid and the totals.
    void RefreshGrid();
    void CalcTotals();
    void ClearLineItem();
    void ClearForm();
    void ClearShipAddress();
    void FillShipAddress();
    // The re-open question; true when answered Yes (the status shown is then "Open").
    bool ReopenOrder();
    void LoadBCReceipts();
    const PurchaseOrderLines &lines() const { return m_lines; }
    bool isBCReceiptsLoaded() const { return m_BCReceiptsLoaded; }
    QString originalLocation() const { return m_originalLocation; }

    // Grid columns.
    enum {
        ColNumber,
        ColItem,
        ColPartNo,
        ColQty,
        ColReceived,
        ColPriceEach,
        ColPriceExt,
        ColCubesEach,
        ColCubesExt,
        ColWeightEach,
        ColWeightExt,
        ColID,
        ColCount
    };

    static const QString kAddNewItem;
    static const QString kAddNewVendor;

    // PO Details.
    QGroupBox *fraPODetails;
    QComboBox *cmbVendor;
    QDateEdit *dtPODate;
    QDateEdit *dtShipDate;
    QLineEdit *txtETA;
    QLineEdit *txtTrackNumber;
    QLineEdit *txtPONumber;
    QLabel *lblStatus;
    QPushButton *btnLoadBC;
    QCheckBox *chkSalesOrder;
    QLineEdit *txtOrgPO; // the number as loaded; hidden
    // Ship Address.
    QGroupBox *fraShipAddress;
    QComboBox *cmbLocation;
    QLineEdit *txtAddress1;
    QLineEdit *txtAddress2;
    QLineEdit *txtCity;
    QComboBox *cmbState;
    QLineEdit *txtZip;
    // Lines.
    QGroupBox *fraLine;
    QLabel *lblItem;
    QComboBox *cmbItem;
    QComboBox *cmbKit;
    QLineEdit *txtQty;
    MoneyEdit *txtPriceEach;
    MoneyEdit *lblPriceExt;
    QLineEdit *lblCubesExt;
    QLineEdit *lblWeightExt;
    QPushButton *btnInsert;
    QPushButton *btnRemove;
    QPushButton *btnClear;
    Grid *vsfgItems;
    // Totals.
    QLineEdit *txtTotalCubes;
    QLineEdit *txtTotalWeight;
    MoneyEdit *lblSubTotal;
    MoneyEdit *txtFreight;
    MoneyEdit *txtMisc;
    MoneyEdit *lblTotal;
    QLineEdit *txtMemo;
    // Bottom row.
    QPushButton *btnAddItem;
    QPushButton *btnClose;
    QPushButton *btnOpenOrder;
    QPushButton *btnVoidOrder;
    QPushButton *btnReceive;
    QPushButton *btnSave;
    QPushButton *btnExit;

public slots:
    void btnInsert_Click();
    void btnRemove_Click();
    void btnClear_Click();
    void btnAddItem_Click();
    void btnClose_Click();
    void btnOpenOrder_Click();
    void btnVoidOrder_Click();
    void btnReceive_Click();
    void btnLoadBC_Click();
    void btnSave_Click();

protected:
    void closeActions() override;

private:
    // The constructor's three steps: the controls from their tables, what the boxes do, and
    // the handlers.
    void placeAllControls();
    void setUpBoxes();
    void connectHandlers();
    // The container sales order made from this purchase order at the end of the save, in
    // sales order entry, when "Create Sales Order" is ticked.
    void CreateSalesOrder();
    void cmbVendor_Click();
    void vendorChosen();
    void cmbLocation_Click();
    void chooseLocation(const QString &name);
    void cmbItem_Click();
    void cmbItem_LostFocus();
    void txtQty_Change();
    void txtPriceEach_LostFocus();
    void amountLeft(MoneyEdit *box, const QString &caption);
    void refuseQuantityTooLarge();
    void vsfgItems_BeforeEdit(int row, int col, bool &cancel);
    void vsfgItems_AfterEdit(int row, int col);
    void vsfgItems_AfterRowColChange(int newRow);
    // The line's values in the entry fields (the hidden ones with them).
    void showLine(const PurchaseOrderLine &line);
    void openItemEntry();
    bool SavePurchaseOrder();
    void setLocked(bool locked);
    void writeRow(int r);
    void focusItemList();
    QString chosenVendor() const; // empty while "(Add New Vendor)" or nothing is chosen
    QString chosenItem() const;   // empty while "(Add New Item)" or nothing is chosen
    bool isStored() const { return m_po != 0; }
    bool isStoredBefore() const;

    PurchaseOrderLines m_lines;
    qint32 m_po = 0;            // txtPONumber's number
    PurchaseOrderLine m_entry;  // the hidden values of the line entry (item number, part no., each-values, received)
    int m_loadedLine = 0;       // lblItem's number
    QString m_originalLocation; // the location as loaded
    qint64 m_openedChangeNumber = 0; // PurchaseOrder.ChangeNumber as loaded
    QString m_currentLocation;  // the location chosen before the current choice
    bool m_BCReceiptsLoaded = false;
    // The scan rows Load BC applied, each with its line: the save deletes those whose line it saves.
    std::vector<PurchaseOrderSave::AppliedScan> m_appliedScans;
    bool m_locked = false; // a "Void" purchase order was loaded
};
