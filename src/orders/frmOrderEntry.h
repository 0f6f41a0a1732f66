#pragma once
// Sales Order Entry: one sales order, its customer's defaults, its lines priced by sale type
// or by the customer's own prices, and its totals. The lines live in an OrderLines model that
// vsfgItems shows and the save reads.

#include "orders/core/ContainerLine.h"
#include "orders/core/OrderLines.h"
#include "orders/core/OrderSave.h"
#include "platform/ChildForm.h"
#include "platform/core/Money.h"
#include "platform/Neighbours.h"

class Grid;
class MoneyEdit;
class MultiLineTextBox;
class PhoneEdit;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

class frmOrderEntry : public ChildForm, public IOrderEntry {
    Q_OBJECT
public:
    explicit frmOrderEntry(QWidget *parent = nullptr);
    void loadActions() override;

    // Set by the sales order navigator's copy command just before it opens an order here: the
    // next OpenOrder shows the order as a new one. OpenOrder, closing and start-up clear it.
    static inline bool CopyingOrder = false;

    // ---- IOrderEntry
    QObject *neighbourWindow() override { return this; }
    void OpenOrder(qint32 orderId) override;
    void BindItems() override;
    void BindCustomers() override;
    void setCustomerText(const QString &name) override;
    QString salesTypeText() const override;
    void setItemText(const QString &name) override;
    void setShipNum(qint32 shipment) override;
    void UpdateTotals() override;
    bool showsStoredOrder() const override;
    void MakeContainerOrder(const std::vector<ContainerLine> &lines) override;
    bool LoadRequisition(qint32 requisition) override;
    void SetBCOrderLoaded(const QString &orderNumber, const QString &orderDate, const QString &saleType) override;
    void LoadBCOrd() override;
    void setFormEnabled(bool enabled) override;

    // ---- The order as a whole: save, re-open, snapshot
    void SaveOrder();
    void ReopenOrder();
    void SnapshotItems();

    // ---- Other operations of the window
    void BindKits();
    void RefreshGrid();
    void ClearForm();
    void CheckOrderNumber();
    void ClearLineItem();
    // The lines, the snapshot of the stored lines (vsfgCopy) and the removed stored lines
    // (vsfgDeleteItems).
    OrderLines &lineModel() { return m_lines; }
    const OrderLines &lineModel() const { return m_lines; }
    // Shows the model's lines in vsfgItems again (after the model was changed from outside).
    void showLines();

    // ---- Tab "Order Information"
    QTabWidget *tbsInfo;
    QComboBox *cmbCustomer;
    QLineEdit *txtOrderNumber;
    QComboBox *cmbTerms;
    QComboBox *cmbSalesRep;
    QComboBox *cmbSalesType;
    QComboBox *cmbProductCategory;
    QDateEdit *dtOrderDate;
    QComboBox *cmbLocationOE;
    QComboBox *cmbShipMethod;
    QLineEdit *txtReqShipDate;
    QLineEdit *txtReqDeliveryDate;
    QLineEdit *txtFOB;
    QLineEdit *txtShipDate;
    QLineEdit *txtETA;
    QLabel *lblStatus;
    QLabel *lblID;
    // ---- Tabs "Billing Information", "Shipping Information", "Memo "
    // The contact boxes take the phone mask as the phone boxes do.
    QLineEdit *txtBillTo, *txtBillAddress1, *txtBillAddress2, *txtBillCity, *txtBillZip;
    QComboBox *cmbBillState;
    PhoneEdit *txtBillContact, *txtBillPhone, *txtBillFax;
    QLineEdit *txtShipTo, *txtShipAddress1, *txtShipAddress2, *txtShipCity, *txtShipZip;
    QComboBox *cmbShipState;
    PhoneEdit *txtShipContact, *txtShipPhone, *txtShipFax;
    MultiLineTextBox *txtMemo;
    // ---- Frame "Bill": the line entry and the lines
    QGroupBox *fraBill;
    QLabel *lblItem;
    QComboBox *cmbItem;
    QComboBox *cmbKit;
    QLineEdit *txtQty;
    QLineEdit *lblQtyAvail;
    MoneyEdit *txtPriceEach;
    MoneyEdit *lblPriceExt;
    QLineEdit *lblCubesExt;
    QLineEdit *lblWeightExt;
    QLineEdit *txtDescription;
    QPushButton *btnInsert;
    QPushButton *btnRemove;
    QPushButton *btnClear;
    Grid *vsfgItems;
    // ---- Frame "Order Total"
    QGroupBox *fraOrderTotal;
    QLineEdit *txtTotalCubes;
    QLineEdit *txtTotalWeight;
    QLineEdit *txtDiscountPercent;
    QLineEdit *txtTaxPercent;
    MoneyEdit *lblSubTotal;
    MoneyEdit *txtFreight;
    MoneyEdit *txtMisc;
    MoneyEdit *lblTotal;
    // ---- Frame "Payment"
    QGroupBox *fraPayment;
    MoneyEdit *txtPayment;
    QComboBox *cmbPaymentType;
    QLineEdit *txtCheckNumber;
    MoneyEdit *txtOrderBalance;
    QCheckBox *chkDirectSale;
    // ---- Buttons
    QPushButton *btnLoadBCOrder;
    QPushButton *btnCloseOrder;
    QPushButton *btnAddItem;
    QPushButton *btnVoid;
    QPushButton *btnOpenOrder;
    QPushButton *btnSaveShip;
    QPushButton *btnSave;
    QPushButton *btnExit;
    // ---- Hidden state
    QLineEdit *txtDownPaymentID;
    QLineEdit *txtShipNum;
    QLineEdit *txtAddedFromPO;
    QCheckBox *chkPriceHistory;
    QCheckBox *chkShip;
    QLineEdit *txtLocationOE;
    QComboBox *cmbSalesRepID;
    QLineEdit *txtItemID;
    QLineEdit *txtCostEach;
    QLineEdit *txtCostExt;
    QLineEdit *txtCategory;
    QLineEdit *txtVendorPartNumber;
    QLineEdit *txtShipped;
    QLineEdit *txtCubesEach;
    QLineEdit *txtWeightEach;
    QLineEdit *txtTotalCost;

    // ---- Values held beside the controls
    bool BCOrderLoaded = false; // a scanned batch is loaded and not yet saved
    QString BCOrderNumber, BCOrderDate, BCSaleType; // the batch named last
    Money OriginalPrice;

public slots:
    void btnInsert_Click();
    void btnRemove_Click();
    void btnClear_Click();
    void btnAddItem_Click();
    void chkDirectSale_Click();
    void btnSave_Click();
    void btnSaveShip_Click();
    void btnOpenOrder_Click();
    void btnCloseOrder_Click();
    void btnVoid_Click();
    void btnLoadBCOrder_Click();

protected:
    void closeActions() override;

private:
    void buildOrderTab(QWidget *tab);
    void buildAddressTab(QWidget *tab, bool bill);
    void buildLineEntry();
    void buildTotals();
    void buildButtons();
    void connectHandlers();
    void connectOrderCommands();
    void fillLists();

    // The choices, run once however the list's entry was chosen.
    void customerChosen();
    // True when the stored order stays with its customer (a down payment of it waits): said, and
    // the customer shown before is put back.
    bool keepsItsCustomer();
    void itemChosen(bool fromTextChange = false);
    void loadChosenItem();
    void ShowQtyAvailable();
    void LoadCustomerPrice();
    void SavePriceChange();
    void cmbItem_LostFocus();
    void cmbKit_LostFocus();
    void rowSelected(int row);
    // The line's values in the entry fields, the hidden ones with them.
    void showLine(const OrderLine &line);
    void computeExtensions(bool priceOnly);
    void insertKit();
    bool insertItemLine();
    void lockSalesType();

    // The box checks when the focus leaves.
    void checkTotalBox(QLineEdit *box, const QString &title, const QString &resetValue);
    void checkPayment();
    void checkPriceEach();

    // The line in the entry fields as the grid takes it.
    OrderLine lineFromEntry() const;
    void showRow(int index);
    void chooseRep(qint32 repId, const QString &repName);

    // The order as the save takes it from the controls.
    OrderSave::Draft draft() const;
    // Every scanned batch loaded since the order was opened, and the rows of them that became
    // lines: the save deletes exactly these rows.
    std::vector<OrderSave::ScanBatch> m_bcBatches;
    std::vector<ScannedOrders::AppliedRow> m_bcScannedRows;
    // A window re-used for another order starts as a freshly loaded one.
    void resetForOpen();
    // The named controls of the window, for the view-only state and the re-open.
    QList<QWidget *> namedControls() const;
    void applyViewOnly();
    void applyHeaderLock();
    void applyPaymentLock();

    OrderLines m_lines;
    bool m_insideKit = false;
    bool m_weightsHidden = false; // a container order made by purchase order entry
    bool m_paymentMoved = false;  // the stored down payment is already a payment on an invoice
    QString m_storedCustomer;     // the customer of the stored order as opened
    QString m_customerShown;      // the customer chosen last, whose defaults the boxes hold
    // Orders.EditNumber of the stored order as opened: the save is refused when another
    // workstation changed what this window shows and writes since.
    qint64 m_openedEditNumber = 0;
};
