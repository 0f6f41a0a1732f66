#pragma once
// Inventory Adjustment: signed corrections of the on-hand quantities of one location, typed
// or loaded from a scanned inventory count, posted in one save.

#include "inventory/core/Adjustments.h"
#include "platform/ChildForm.h"

#include <QHash>
#include <QList>
#include <vector>

class Grid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class MultiLineTextBox;
class QPushButton;

class frmInventoryAdjustment : public ChildForm {
    Q_OBJECT
public:
    explicit frmInventoryAdjustment(QWidget *parent = nullptr);
    void loadActions() override;

    // Called by the count dialog, in this order.
    void SetBCCountLoaded(const QString &countDate);
    void LoadBCCount();

    bool isBCCountLoaded() const { return m_BCCountLoaded; }

    QLabel *Label1;
    QDateEdit *dtDate;
    QLabel *Label2;
    QComboBox *cmbLocation;
    QCheckBox *chkPrint;
    QLabel *Label3;
    MultiLineTextBox *txtAdjDesc;
    QPushButton *btnLoadBCInventoryCount;
    QPushButton *btnSave;
    QPushButton *btnExit;
    QGroupBox *Frame2;
    QLabel *Label11;
    QLineEdit *txtSearch;
    Grid *vsfgItems;

    // Grid columns.
    enum { ColItem, ColOnHand, ColAdjustment, ColNewOnHand, ColID, ColDescription, ColCategory, ColVendor, ColCount };

public slots:
    void btnLoadBCInventoryCount_Click();
    void btnSave_Click();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void FillGrid();
    void afterEditRule(int row);
    void SaveAdjustment();
    void ResetForm();
    void clearCountMark();

    bool m_widened = false;
    bool m_BCCountLoaded = false;
    QString m_BCCountDate;
    // The count rows the load applied (the save deletes these only) and the on-hand each
    // counted item's adjustment was worked out against.
    Adjustments::LoadedCount m_count;
    QHash<qint32, qint64> m_onHand; // per listed item, its on-hand at the location when listed
};
