#pragma once
// The Customer Price History window: one customer's own item prices beside the items' prices;
// rows are added, edited and removed in the grid, and the save stores what changed.

#include "customers/core/RetainedPrices.h"
#include "platform/ChildForm.h"

#include <vector>

class Grid;
class QComboBox;
class QLabel;
class QPushButton;

class frmCustomerPriceHistory : public ChildForm {
    Q_OBJECT
public:
    explicit frmCustomerPriceHistory(QWidget *parent = nullptr);
    void loadActions() override;

    QLabel *lblCustomer;
    QComboBox *cmbCustomer;
    Grid *vsfgItems;
    QLabel *lblItem;
    QComboBox *cmbItem;
    QPushButton *btnAdd;
    QPushButton *btnDelete;
    QPushButton *btnSave;
    QPushButton *btnExit;

public slots:
    void cmbCustomer_Click();
    void btnAdd_Click();
    void btnDelete_Click();
    void btnSave_Click();
    void btnExit_Click();

private:
    void LoadGrid();
    void ClearForm();
    void SavePrices();

    // The customer's rows as the grid was filled: the save stores only what differs from them.
    std::vector<RetainedPrices::PriceRow> m_loaded;
};
