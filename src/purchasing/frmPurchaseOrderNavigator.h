#pragma once
// Purchase Order Navigator: stored purchase orders by vendor, status, date range and part of
// the number, the lines of the chosen one, and the commands that open, copy and print it.

#include "platform/NavigatorForm.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

class frmPurchaseOrderNavigator : public NavigatorForm {
    Q_OBJECT
public:
    explicit frmPurchaseOrderNavigator(QWidget *parent = nullptr);

    // True from its load until it closes: purchase order entry refreshes it when it closes.
    static inline bool PurchaseOrderNavigatorOpen = false;

    void loadActions() override;

    QComboBox *cmbVendor;
    QLineEdit *txtPONumber;
    QComboBox *cmbStatus;
    QCheckBox *chkPODate;
    QDateEdit *dtStartDate;
    QDateEdit *dtEndDate;
    QPushButton *cmdPrintRed;
    QPushButton *btnPrint;
    QPushButton *btnPrintBC;
    QPushButton *btnCopy;
    QPushButton *btnNewPO;
    QPushButton *btnFind;
    QPushButton *btnClear;
    QPushButton *btnExit;
    Grid *vsfgOrders;
    Grid *vsfgItems;

    enum {
        ColPO,
        ColVendor,
        ColPODate,
        ColShipDate,
        ColETA,
        ColTrack,
        ColStatus,
        ColTotal,
        ColLocation,
        ColCubes,
        ColWeight,
        OrderCols
    };

public slots:
    // Runs the search with the criteria shown; purchase order entry calls it when it closes.
    void UpdateGrids() override;
    void btnClear_Click() override;
    void btnNewPO_Click();
    void btnCopy_Click();
    void btnPrint_Click();
    void cmdPrintRed_Click();
    void btnPrintBC_Click();

protected:
    void closeActions() override;

private:
    void BindLists() override;
    void vsfgOrders_AfterRowColChange(int newRow);
    void vsfgOrders_DblClick();
    void openPurchaseOrder(bool copy);
    void printPurchaseOrder(bool hidePrices);
    // The purchase order of that row; 0 for the header row or no row.
    qint32 purchaseOrderOfRow(int row) const;
};
