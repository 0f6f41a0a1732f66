#pragma once
// The Item Entry window: the item list with its quick search above, one item's record with
// its picture, prices and stock per location below.

#include "inventory/core/Items.h"
#include "platform/ChildForm.h"
#include "platform/Neighbours.h"

#include <QImage>
#include <optional>

class Grid;
class MoneyEdit;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class MultiLineTextBox;
class QPushButton;
class QTabWidget;

class frmItemEntry : public ChildForm, public IItemEntry {
    Q_OBJECT
public:
    explicit frmItemEntry(QWidget *parent = nullptr);
    void loadActions() override;

    // Shows the item whose number is in txtItemID; where it cannot be read or there is none, the
    // boxes stay as they are and the window holds no item (txtItemID "0").
    void FillForm();
    // Empties the record for a new item.
    void ClearForm();
    void UpdateItemGrid();
    void UpdateLocationGrid();
    void SaveItem();

    // What order entry and purchase order entry use (platform/Neighbours.h).
    QObject *neighbourWindow() override { return this; }
    void handBackTo(IOrderEntry *opener) override;
    void handBackTo(IPurchaseOrderEntry *opener) override;
    void lockVendor(const QString &vendor) override;

    // The item list.
    QGroupBox *fItems;
    QLabel *Label19;
    QLineEdit *txtSearch;
    QPushButton *btnRefresh;
    QCheckBox *chkShowInactives;
    Grid *vsfgItems;

    QTabWidget *SSTab1;
    // Details.
    QLineEdit *txtItem;
    QComboBox *cmbCategory;
    QComboBox *cmbVendor;
    QLineEdit *txtVendorPart;
    QLineEdit *txtImage;
    QPushButton *btnSelect;
    QLineEdit *txtWidth;
    QLineEdit *txtHeight;
    QLineEdit *txtDepth;
    MultiLineTextBox *txtDescription;
    QGroupBox *fraImage;
    QLabel *ImageBox1;
    // Pricing/Inventory.
    QGroupBox *fraCostPrice;
    MoneyEdit *txtFactoryCost;
    MoneyEdit *txtLandedCost;
    MoneyEdit *txtPrevLandedCost;
    MoneyEdit *txtFOBPrice;
    MoneyEdit *txtWarehousePrice;
    QLineEdit *txtWeight;
    QLineEdit *txtCubes;
    QCheckBox *chkHideCosts;
    QGroupBox *fraInventory;
    Grid *vsfgLocations;
    QLineEdit *txtReorderPoint;
    QLineEdit *txtBinLocation;
    // The button row.
    QPushButton *btnNew;
    QCheckBox *chkInactive;
    QPushButton *btnSave;
    QPushButton *btnDelete;
    QPushButton *btnCopy;
    QPushButton *btnExit;
    // Hidden state.
    QLineEdit *txtItemID;
    QLineEdit *txtLoadedImage;
    QLineEdit *txtSelectedImage;

public slots:
    void btnNew_Click();
    void btnSave_Click();
    void btnDelete_Click();
    void btnCopy_Click();
    void btnExit_Click();
    void btnSelect_Click();
    void btnRefresh_Click();
    void txtSearch_Change();
    void vsfgItems_AfterRowColChange();
    void chkHideCosts_Click();
    void txtItem_LostFocus();

protected:
    void closeActions() override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // The constructor's three steps: the controls from their tables, what the boxes and grids
    // do, and the handlers.
    void placeAllControls();
    void setUpBoxes();
    void connectHandlers();
    void Form_Resize();
    void clearBoxes();
    void showPicture(const QImage &image);
    void guardNoQuotes(QLineEdit *box, const QString &what);
    bool readBoxes(Items::ItemFields &fields);
    void handBackOrClear(const QString &storedName);

    // The chosen picture at width 800, waiting for the save (null when none is pending).
    QImage m_picture;
    // The stored item as the boxes were filled: the save is refused when it changed since.
    std::optional<Items::Item> m_loaded;
    // The openers a save hands the new item back to, while they are open.
    NeighbourHandle<IOrderEntry> m_orderOpener;
    NeighbourHandle<IPurchaseOrderEntry> m_purchaseOrderOpener;
};
