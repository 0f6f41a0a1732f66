#include "inventory/frmItemNavigator.h"
#include "admin/core/Locations.h"
#include "inventory/core/ItemSearch.h"
#include "inventory/frmItemEntry.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/Ui.h"
#include "platform/core/Format.h"
#include "shell/MDI.h"
#include "shell/Neighbours.h"
#include "shell/TypeAhead.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTabWidget>
#include <cmath>

namespace {
const QString kMoney = QStringLiteral("$#,###.##");

// Stored dates show as the short date; free-text date columns show as stored.
QString dateText(const QVariant &v)
{
    const QDate d = fromIsoDate(v);
    return d.isValid() ? shortDate(d) : cellText(v);
}

QString availText(const QString &onHand, const QString &committed)
{
    return plainNumber(leadingNumber(onHand) - leadingNumber(committed));
}
} // namespace

frmItemNavigator::frmItemNavigator(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmItemNavigator"));
    setWindowTitle(QStringLiteral("Item Navigator"));

    Frame1 = placeControl<QGroupBox>(this, "Frame1", 120, 120, 8655, 1575);
    Frame1->setTitle(QStringLiteral("Search Criteria"));
    Label1 = placeControl<QLabel>(Frame1, "Label1", 240, 360, 1335, 255);
    Label1->setText(QStringLiteral("Item Location"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbLocation = placeControl<QComboBox>(Frame1, "cmbLocation", 1680, 360, 2535, 315);
    Label2 = placeControl<QLabel>(Frame1, "Label2", 120, 720, 1455, 255);
    Label2->setText(QStringLiteral("Select Part Number"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbPartNumber = placeControl<QComboBox>(Frame1, "cmbPartNumber", 1680, 720, 2535, 315);
    Label3 = placeControl<QLabel>(Frame1, "Label3", 120, 1080, 1455, 255);
    Label3->setText(QStringLiteral("Search Part Number"));
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtPartNumber = placeControl<QLineEdit>(Frame1, "txtPartNumber", 1680, 1080, 2535, 285);
    makeRoomForCaption(Label1, cmbLocation);
    makeRoomForCaption(Label2, cmbPartNumber);
    makeRoomForCaption(Label3, txtPartNumber);
    // The three criteria boxes keep one left edge.
    const int boxLeft = std::max({cmbLocation->x(), cmbPartNumber->x(), txtPartNumber->x()});
    for (QWidget *box : {static_cast<QWidget *>(cmbLocation), static_cast<QWidget *>(cmbPartNumber),
                         static_cast<QWidget *>(txtPartNumber)})
        box->setGeometry(boxLeft, box->y(), box->x() + box->width() - boxLeft, box->height());
    btnPrintSO = placeControl<QPushButton>(Frame1, "btnPrintSO", 7320, 600, 1095, 375);
    btnPrintSO->setText(QStringLiteral("Print SO's"));
    btnFind = placeControl<QPushButton>(Frame1, "btnFind", 4920, 1080, 1095, 375);
    btnFind->setText(QStringLiteral("Find"));
    btnClear = placeControl<QPushButton>(Frame1, "btnClear", 6120, 1080, 1095, 375);
    btnClear->setText(QStringLiteral("Clear"));
    btnExit = placeControl<QPushButton>(Frame1, "btnExit", 7320, 1080, 1095, 375);
    btnExit->setText(QStringLiteral("Exit"));

    Frame2 = placeControl<QGroupBox>(this, "Frame2", 120, 1800, 8655, 1935);
    Frame2->setTitle(QStringLiteral("Items"));
    vsfgItems = placeControl<Grid>(Frame2, "vsfgItems", 120, 240, 8415, 1575);

    SSTab1 = placeControl<QTabWidget>(this, "SSTab1", 120, 3840, 8655, 2175);
    auto *salesTab = new QWidget;
    salesTab->setObjectName(QStringLiteral("SSTab1Tab0"));
    auto *purchaseTab = new QWidget;
    purchaseTab->setObjectName(QStringLiteral("SSTab1Tab1"));
    SSTab1->addTab(salesTab, QStringLiteral("Sales Orders"));
    SSTab1->addTab(purchaseTab, QStringLiteral("Purchase Orders "));
    // Inside the tab pages, below the tab strip.
    vsfgSalesOrders = placeControl<Grid>(salesTab, "vsfgSalesOrders", 105, 105, 8415, 1575);
    vsfgPurchaseOrders = placeControl<Grid>(purchaseTab, "vsfgPurchaseOrders", 105, 105, 8415, 1575);
    SSTab1->setCurrentIndex(0);
    installTypeAhead(cmbLocation);
    installTypeAhead(cmbPartNumber);

    connect(btnFind, &QPushButton::clicked, this, &frmItemNavigator::btnFind_Click);
    connect(btnClear, &QPushButton::clicked, this, &frmItemNavigator::btnClear_Click);
    connect(btnPrintSO, &QPushButton::clicked, this, &frmItemNavigator::btnPrintSO_Click);
    connect(btnExit, &QPushButton::clicked, this, &ChildForm::closeForm);
    connect(vsfgItems, &Grid::rowColChanged, this,
            [this](int, int, int newRow, int) { guarded([this, newRow] { currentItemChanged(newRow); }); });
    connect(vsfgItems, &Grid::dblClick, this, [this] { guarded([this] { itemsDblClick(); }); });
    connect(vsfgSalesOrders, &Grid::dblClick, this, [this] { guarded([this] { salesOrdersDblClick(); }); });
    connect(vsfgPurchaseOrders, &Grid::dblClick, this, [this] { guarded([this] { purchaseOrdersDblClick(); }); });
}

void frmItemNavigator::loadActions()
{
    placeTwips(0, 0);
    const int mainHeight = MDI::instance() ? MDI::instance()->height() : twips(10215);
    QWidget *outer = subWindow() ? static_cast<QWidget *>(subWindow()) : this;
    outer->resize(twips(9000), int(mainHeight * 0.9));
    HourglassGuard hourglass;
    guarded([this] {
        const QSignalBlocker b1(cmbLocation), b2(cmbPartNumber);
        cmbLocation->addItems(Locations::names());
        cmbLocation->setCurrentIndex(-1);
        cmbPartNumber->addItems(ItemSearch::itemNames());
        cmbPartNumber->setCurrentIndex(-1);
    });
    vsfgItems->setRows(0);
    vsfgSalesOrders->setRows(0);
    vsfgPurchaseOrders->setRows(0);
}

void frmItemNavigator::btnFind_Click()
{
    guarded([this] { UpdateItemGrid(); });
}

void frmItemNavigator::UpdateItemGrid()
{
    HourglassGuard hourglass;
    vsfgItems->setUpdatesEnabled(false);
    struct ResumePainting {
        Grid *g;
        ~ResumePainting() { g->setUpdatesEnabled(true); }
    } resume{vsfgItems};

    ItemSearch::Criteria criteria;
    criteria.location = cmbLocation->currentText();
    criteria.itemName = cmbPartNumber->currentText();
    criteria.nameContains = txtPartNumber->text();
    // Qty Avail of the stock rows comes with them; the total rows get theirs below.
    QList<QStringList> rows;
    qint32 lastItem = -1;
    QString itemText;
    QHash<qint64, QString> availTexts;
    ItemSearch::search(criteria, [&](const ItemSearch::StockRow &r) {
        if (r.itemId != lastItem) {
            lastItem = r.itemId;
            itemText = QString::number(r.itemId);
        }
        auto avail = availTexts.constFind(r.available);
        if (avail == availTexts.cend())
            avail = availTexts.insert(r.available, QString::number(r.available));
        rows.append({r.name, r.description, r.factoryCost, r.landedCost, r.fobPrice, r.warehousePrice, r.location, r.quantity,
                     r.spokenFor, r.onOrder, *avail, r.cubes, r.weight, r.spokenFor, itemText});
    });
    vsfgItems->setRows(0);
    vsfgItems->setCols(ItemCols);
    vsfgItems->setFixedRows(1);
    vsfgItems->addItem(QStringLiteral("Item\tDescription\tFactory Cost\tLanded Cost\tFOB Price\tWarehouse Price\tLocation\t"
                                      "Qty On Hand\tQty Committed\tQty On Order\tQty Avail\tCubes\tWeight\t\t"));
    vsfgItems->addRows(rows);

    vsfgItems->setColHidden(ColSpokenFor2, true);
    vsfgItems->setColHidden(ColItemID, true);
    for (int c = ColFactoryCost; c <= ColWarehousePrice; ++c)
        vsfgItems->setColFormat(c, kMoney);

    // One total row per item above its stock rows. A total row carries the item's number
    // (what an average over the group's number column gives, as every row of the group holds
    // the same one), so it knows its item, and its own Qty Avail.
    Grid::SubtotalStyle totals;
    totals.format = QStringLiteral("0");
    totals.backColor = QColor(238, 238, 238);
    totals.bold = true;
    vsfgItems->subtotal(Grid::SubtotalKind::Sum, ColItem, {ColOnHand, ColCommitted, ColOnOrder}, totals);
    for (int r = 1; r < vsfgItems->rows(); ++r) {
        if (!vsfgItems->isSubtotal(r))
            continue;
        vsfgItems->setTextMatrix(r, ColItemID, vsfgItems->textMatrix(r + 1, ColItemID));
        vsfgItems->setTextMatrix(r, ColAvail,
                                 availText(vsfgItems->textMatrix(r, ColOnHand), vsfgItems->textMatrix(r, ColCommitted)));
    }
    vsfgItems->setOutlineBar(true);
    vsfgItems->setOutlineCollapsed(true);
    vsfgItems->autoSize();

    vsfgSalesOrders->setRows(0);
    vsfgPurchaseOrders->setRows(0);
}

qint32 frmItemNavigator::itemOfRow(int row) const
{
    return vsfgItems->textMatrix(row, ColItemID).toInt();
}

void frmItemNavigator::currentItemChanged(int row)
{
    if (row <= 0)
        return;
    UpdateSalesOrderGrid(itemOfRow(row));
    UpdatePurchaseOrderGrid(itemOfRow(row));
}

void frmItemNavigator::UpdateSalesOrderGrid(qint32 item)
{
    HourglassGuard hourglass;
    const std::vector<QSqlRecord> found = ItemSearch::openSalesOrderLines(item);
    Grid *g = vsfgSalesOrders;
    g->setRows(0);
    g->setCols(SOCols);
    g->setFixedRows(1);
    g->addItem(QStringLiteral("Order\tCustomer\tPhone\tOrder Date\tShip Date\tETA\tQty Open\tStatus\tSales Type\tSales Rep\tTerm\t"
                              "Subtotal\tFreight\tMisc\tTotal\tMemo\t"));
    QStringList lines;
    for (const QSqlRecord &r : found) {
        const auto v = [&r](const char *name) { return cellText(r.value(QLatin1String(name))); };
        lines << QStringList{v("OrderNumber"), v("Customer"), v("BillToPhone"), dateText(r.value(QStringLiteral("OrderDate"))),
                             v("ShipDate"), v("ETA"), v("QtyOpen"), v("Status"), v("SalesType"), v("SalesRep"), v("Terms"),
                             v("SubTotal"), v("Freight"), v("Miscellaneous"), v("Total"), v("Memo"), v("ID")}
                     .join(QLatin1Char('\t'));
    }
    g->addItems(lines);
    g->setColHidden(15, true);
    g->setColHidden(SOColOrderID, true);
    for (int c = 11; c <= 14; ++c)
        g->setColFormat(c, kMoney);
    g->autoSize();
}

void frmItemNavigator::UpdatePurchaseOrderGrid(qint32 item)
{
    HourglassGuard hourglass;
    const std::vector<QSqlRecord> found = ItemSearch::openPurchaseOrders(item);
    Grid *g = vsfgPurchaseOrders;
    g->setRows(0);
    g->setCols(POCols);
    g->setFixedRows(1);
    g->addItem(QStringLiteral("PO\tVendor\tOrder Date\tShip Date\tETA\tStatus\tShip Location\tSubtotal\tFreight\tMiscellaneous\t"
                              "Total\tTotal Cubes\tTotal Weight"));
    QStringList lines;
    for (const QSqlRecord &r : found) {
        const auto v = [&r](const char *name) { return cellText(r.value(QLatin1String(name))); };
        lines << QStringList{v("PO"), v("Vendor"), dateText(r.value(QStringLiteral("PODate"))),
                             dateText(r.value(QStringLiteral("ShipDate"))), v("ETA"), v("Status"), v("ShipToLocation"),
                             v("Subtotal"), v("Freight"), v("Misc"), v("Total"), v("TotalCubes"), v("TotalWeight")}
                     .join(QLatin1Char('\t'));
    }
    g->addItems(lines);
    for (int c = 7; c <= 10; ++c)
        g->setColFormat(c, kMoney);
    g->autoSize();
}

void frmItemNavigator::itemsDblClick()
{
    const int row = vsfgItems->rowSel();
    if (row <= 0 || vsfgItems->textMatrix(row, ColItemID).isEmpty())
        return;
    // Shown as if opened from the menu: no window flag is set.
    MDI *mdi = MDI::instance();
    if (!mdi)
        return;
    auto *item = qobject_cast<frmItemEntry *>(mdi->openWindow(QStringLiteral("frmItemEntry")));
    if (!item)
        return;
    item->txtItemID->setText(QString::number(itemOfRow(row)));
    item->FillForm();
}

void frmItemNavigator::salesOrdersDblClick()
{
    const int row = vsfgSalesOrders->rowSel();
    const qint32 order = row > 0 ? vsfgSalesOrders->textMatrix(row, SOColOrderID).toInt() : 0;
    if (IOrderEntry *entry = Neighbours::orderEntry())
        entry->OpenOrder(order);
}

void frmItemNavigator::purchaseOrdersDblClick()
{
    const int row = vsfgPurchaseOrders->rowSel();
    const qint32 po = row > 0 ? vsfgPurchaseOrders->textMatrix(row, POColPO).toInt() : 0;
    if (IPurchaseOrderEntry *entry = Neighbours::purchaseOrderEntry())
        entry->OpenPurchaseOrder(po);
}

void frmItemNavigator::btnPrintSO_Click()
{
    guarded([this] {
        const int row = vsfgItems->row();
        if (row <= 0)
            return;
        if (IReports *reports = Neighbours::reports())
            reports->PrintItemSalesOrders(itemOfRow(row), vsfgItems->textMatrix(row, ColItem));
    });
}

void frmItemNavigator::btnClear_Click()
{
    ClearCriteria();
}

void frmItemNavigator::ClearCriteria()
{
    vsfgItems->setRows(0);
    vsfgSalesOrders->setRows(0);
    vsfgPurchaseOrders->setRows(0);
    cmbLocation->setCurrentIndex(-1);
    cmbPartNumber->setCurrentIndex(-1);
    txtPartNumber->clear();
}

void frmItemNavigator::resizeEvent(QResizeEvent *event)
{
    ChildForm::resizeEvent(event);
    QWidget *outer = subWindow() ? static_cast<QWidget *>(subWindow()) : this;
    if (outer->isMinimized())
        return;
    // In twips, from the window's outer size: the spare height below the criteria is split
    // between the item frame and the tabs; the criteria frame keeps its size.
    const int w = outer->width() * 15, h = outer->height() * 15;
    constexpr int criteriaHeight = 1575;
    const int half = int(std::nearbyint((h - (criteriaHeight + 200)) / 2.0));
    const auto tw = [](const QWidget *wd) { return wd->width() * 15; };
    const auto th = [](const QWidget *wd) { return wd->height() * 15; };

    Frame2->resize(twips(std::max(0, w - 325)), Frame2->height());
    vsfgItems->resize(twips(std::max(0, tw(Frame2) - 250)), vsfgItems->height());
    if (half > 400)
        Frame2->resize(Frame2->width(), twips(half - 400));
    if (th(Frame2) > 375)
        vsfgItems->resize(vsfgItems->width(), twips(th(Frame2) - 375));
    SSTab1->move(SSTab1->x(), Frame2->y() + Frame2->height() + twips(100));
    if (half > 250)
        SSTab1->resize(SSTab1->width(), twips(half - 250));
    SSTab1->resize(Frame2->width(), SSTab1->height());
    vsfgSalesOrders->resize(twips(std::max(0, tw(SSTab1) - 250)), vsfgSalesOrders->height());
    if (th(SSTab1) > 600)
        vsfgSalesOrders->resize(vsfgSalesOrders->width(), twips(th(SSTab1) - 600));
    if (tw(SSTab1) > 250)
        vsfgPurchaseOrders->resize(twips(tw(SSTab1) - 250), vsfgPurchaseOrders->height());
    vsfgPurchaseOrders->resize(vsfgPurchaseOrders->width(), vsfgSalesOrders->height());
}
