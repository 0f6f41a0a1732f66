/*
 * Declares the Item Navigator form, its widgets as public pointers set by the constructor, and the
 * column numbers of its three grids.
 */
#pragma once
// Item Navigator: stock rows of the items with one total row per item, and the open sales
// order lines and open purchase orders of the current item.

#include "platform/ChildForm.h"

class Grid;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

class frmItemNavigator : public ChildForm {
    Q_OBJECT
public:
    explicit frmItemNavigator(QWidget *parent = nullptr);
    void loadActions() override;

    // Rebuild the items grid from the criteria, or fill one order grid for an item number.
    void UpdateItemGrid();
    void UpdateSalesOrderGrid(qint32 item);
    void UpdatePurchaseOrderGrid(qint32 item);

    QGroupBox *Frame1;
    QLabel *Label1;
    QComboBox *cmbLocation;
    QLabel *Label2;
    QComboBox *cmbPartNumber;
    QLabel *Label3;
    QLineEdit *txtPartNumber;
    QPushButton *btnPrintSO;
    QPushButton *btnFind;
    QPushButton *btnClear;
    QPushButton *btnExit;
    QGroupBox *Frame2;
    Grid *vsfgItems;
    QTabWidget *SSTab1;
    Grid *vsfgSalesOrders;
    Grid *vsfgPurchaseOrders;

    // Item grid columns.
    enum {
        // In the order of itemColumns; each name's position is the cell position UpdateItemGrid
        // writes.
        ColItem,
        ColDescription,
        ColFactoryCost,
        ColLandedCost,
        ColFOBPrice,
        ColWarehousePrice,
        ColLocation,
        ColOnHand,
        ColCommitted,
        ColOnOrder,
        ColAvail,
        ColCubes,
        ColWeight,
        ColSpokenFor2,
        // Hidden column holding the item number on every row.
        ColItemID,
        // Count of item columns, 15.
        ItemCols
    };
    // The hidden order-id column and the column count of salesOrderColumns.
    enum { SOColOrderID = 16, SOCols = 17 };
    // The PO number's column and the column count of purchaseOrderColumns.
    enum { POColPO = 0, POCols = 13 };

public slots:
    void btnFind_Click();
    void btnClear_Click();
    void btnPrintSO_Click();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ClearCriteria();
    void currentItemChanged(int row);
    void itemsDblClick();
    void salesOrdersDblClick();
    void purchaseOrdersDblClick();
    // The item number of an items grid row, read from its key.
    qint32 itemOfRow(int row) const;
};
