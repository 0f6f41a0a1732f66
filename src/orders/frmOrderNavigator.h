#pragma once
// Sales Order Navigator: orders found by customer, status, dates, reference, zone, state,
// sales rep and location, the lines of the current one, and the commands on them.

#include "orders/OrderSelection.h"
#include "platform/NavigatorForm.h"
#include "platform/Neighbours.h"
#include "orders/core/OrderSearchCriteria.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

#include "orders/core/OrderSearch.h"

class frmOrderNavigator : public NavigatorForm, public IOrderNavigator, public IOrderSelection {
    Q_OBJECT
public:
    explicit frmOrderNavigator(QWidget *parent = nullptr);
    ~frmOrderNavigator() override;

    // True from its load until it goes: order entry refreshes it when it closes, and the order
    // print window prints only while it is open.
    static inline bool OrderNavigatorOpen = false;

    void loadActions() override;
    QObject *neighbourWindow() override { return this; }

    // Searches with the criteria as they stand (Find, and order entry when it closes). After
    // order entry, with the criteria of the last search, only the orders written since are
    // read again.
    void UpdateGrids() override;
    // How many orders the last search read whole (the benchmarks and tests look).
    int rowsReadAtLastSearch() const { return m_rowsRead; }
    QList<qint32> selectedOrders() const override;

    QLabel *lblCustomer;
    QComboBox *cmbCustomer;
    QLabel *lblSalesRep;
    QComboBox *cmbSalesRep;
    QCheckBox *chkOrderDate;
    QDateEdit *dtStartDate;
    QLabel *lblTo;
    QDateEdit *dtEndDate;
    QLabel *lblLocation;
    QComboBox *cmbLocation;
    QLabel *lblOrderNumber;
    QLineEdit *txtOrderNumber;
    QCheckBox *chkShowPaid;
    QLabel *lblZone;
    QComboBox *cmbZone;
    QLabel *lblState;
    QComboBox *cmbState;
    QLabel *lblStatus;
    QListWidget *cmbStatus;
    QPushButton *btnFind;
    QPushButton *btnClear;
    QPushButton *btnCreatePO;
    QPushButton *btnNewShipment;
    QPushButton *btnPrintSearchShort;
    QPushButton *btnPrint;
    QPushButton *btnCopy;
    QPushButton *btnNewOrder;
    QPushButton *btnPrintSearch;
    QPushButton *btnExit;
    Grid *vsfgOrders;
    Grid *vsfgItems;

public slots:
    // Find searches in full (UpdateGrids may keep the rows of orders not written since).
    void btnFind_Click() override;
    void btnClear_Click() override;
    void btnCopy_Click();
    void btnCreatePO_Click();
    void btnNewShipment_Click();
    void btnNewOrder_Click();
    void btnPrint_Click();
    void btnPrintSearch_Click();
    void btnPrintSearchShort_Click();

protected:
    void closeActions() override;

private:
    void BindLists() override;
    void search(bool keepUnchanged);
    OrderSearch::Criteria criteria() const;
    OrderSearchCriteria printCriteria() const;
    QStringList tickedStatuses() const;
    void showLines(int row);
    void openOrder(bool copy);
    void warnIfInactive();
    qint32 orderOfRow(int row) const;

    std::vector<bool> m_customerInactive; // entry i of cmbCustomer
    std::vector<qint64> m_salesRepIds;    // entry i of cmbSalesRep
    // What the orders grid holds: the criteria and the moment of its search.
    std::unique_ptr<OrderSearch::Criteria> m_searched;
    OrderSearch::Mark m_mark;
    int m_rowsRead = 0;
};
