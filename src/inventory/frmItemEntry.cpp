/*
 * Maintains items: a list of items above, their details and their prices, measures and stock in
 * two tabs below, and a row of buttons. Choosing a list row clears the form and fills it through
 * Items::find. The hidden txtItemID holds the shown item's id, 0 for a new one, and m_loaded holds
 * what was read, which Items::save receives. Saving checks the boxes and prepares a newly chosen
 * picture before the database is touched, then puts the picture's file in place afterwards. It
 * then hands the saved name back to the order or purchase order window that opened this one, or
 * clears the form.
 */
#include "inventory/frmItemEntry.h"
#include "admin/core/ReferenceLists.h"
#include "inventory/core/Items.h"
#include "db/Database.h"
#include "db/UniqueNames.h"
#include "platform/FileDialogs.h"
#include "platform/ControlTable.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MessageBox.h"
#include "platform/MoneyEdit.h"
#include "platform/Picture.h"
#include "platform/Ui.h"
#include "platform/core/Format.h"
#include "platform/core/NumberText.h"
#include "purchasing/core/Vendors.h"
#include "platform/TypeAhead.h"
#include "platform/core/AppState.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <limits>

namespace {

// Places are fixed in twips, but a text's width depends on the window's font: a caption
// that needs more room than its place grows to the right.
void fitCaption(QWidget *w)
{
    // Only widens, to the caption's size hint; a caption that already fits is left as it is.
    const int need = w->sizeHint().width();
    if (need > w->width())
        w->resize(need, w->height());
}

// Pixels and twips of the window's geometry.
int tw(int px)
{
    // 15 twips per pixel: 620 pixels are 9300 twips.
    return px * 15;
}

void setButtonFace(QWidget *w)
{
    // The box's background takes the button colour.
    QPalette p = w->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    w->setPalette(p);
}

// The item list; rows are keyed by item number.
const QList<GridColumn> &entryItemColumns()
{
    // The static table is built on the first call only. These 15 columns are in the order in which
    // UpdateItemGrid writes each row's cells, and column 1, the item name, is the one quick search
    // looks in.
    const QString money = QStringLiteral("$#,###.##"), measure = QStringLiteral("#,###.##");
    static const QList<GridColumn> table = {
        {.caption = QStringLiteral("ID")},
        {.caption = QStringLiteral("Item")},
        {.caption = QStringLiteral("Description")},
        {.caption = QStringLiteral("Status")},
        {.caption = QStringLiteral("Category")},
        {.caption = QStringLiteral("Vendor")},
        {.caption = QStringLiteral("Vendor Part No.")},
        {.caption = QStringLiteral("Factory Cost"), .format = money},
        {.caption = QStringLiteral("Landed Cost"), .format = money},
        {.caption = QStringLiteral("Prev. Landed Cost"), .format = money},
        {.caption = QStringLiteral("FOB Price"), .format = money},
        {.caption = QStringLiteral("Warehouse Price"), .format = money},
        {.caption = QStringLiteral("Weight"), .format = measure},
        {.caption = QStringLiteral("Cubes"), .format = measure},
        {.caption = QStringLiteral("Reorder Point")},
    };
    return table;
}

const QList<GridColumn> &stockColumns()
{
    // Columns 1 to 4 are the ones UpdateLocationGrid sums.
    static const QList<GridColumn> table = {
        {.caption = QStringLiteral("Location")},
        {.caption = QStringLiteral("Quantity")},
        {.caption = QStringLiteral("Spoken For")},
        {.caption = QStringLiteral("Avail.")},
        {.caption = QStringLiteral("On Order")},
    };
    return table;
}

QString wholeCell(const std::optional<qint64> &v)
{
    // No value shows as an empty cell, not as 0.
    return v ? QString::number(*v) : QString();
}

const QString kImageFilter = QStringLiteral(
    "Bitmap Files (*.bmp) (*.bmp);;"
    "JPEG Files (*.jpg, *.jpeg) (*.jpg *.jpeg);;"
    "PCX Files (*.pcx) (*.pcx);;"
    "PNG Files (*.png) (*.png);;"
    "GIF Files (*.gif) (*.gif);;"
    "Wireless Bitmap Files (*.wbm, *.wbmp) (*.wbm *.wbmp);;"
    "Adobe Photoshop Files (*.psd) (*.psd);;"
    "TIFF Files (*.tif, *.tiff) (*.tif *.tiff);;"
    "All Image Files (*.bmp *.jpg *.jpeg *.pcx *.png *.gif *.wbm *.wbmp *.psd *.tif *.tiff)");
// The same text as the filter list's last entry, given to the file dialog together with the list.
const QString kAllImageFiles = QStringLiteral(
    "All Image Files (*.bmp *.jpg *.jpeg *.pcx *.png *.gif *.wbm *.wbmp *.psd *.tif *.tiff)");

bool isPlainFileName(const QString &name)
{
    // A name with a slash, a backslash or ".." is refused, so it cannot reach outside the items
    // folder.
    return !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QLatin1String(".."));
}

// Where a stored picture is read from: the "items" folder under the image directory.
QString storedPicturePath(const QString &fileName)
{
    // There is no path without a plain file name and an image directory. Backslashes become
    // slashes, and a slash is added at the end when missing: a directory of Pics\Shared and a.jpg
    // give Pics/Shared/items/a.jpg.
    if (fileName.isEmpty() || !isPlainFileName(fileName))
        return {};
    QString dir = AppState::CompanySettings.ImageDirectory.trimmed();
    dir.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (dir.isEmpty())
        return {};
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    return dir + QStringLiteral("items/") + fileName;
}

// The answer to a cost or price box whose text it cannot hold.
QString unheldAmountText(MoneyEdit::Reading r, const QString &caption)
{
    // TooLarge gets MoneyEdit's own text; every other reading is answered as not a number.
    return r == MoneyEdit::Reading::TooLarge ? MoneyEdit::tooLargeText(caption) : caption + QStringLiteral(" must be a number.");
}

} // namespace

frmItemEntry::frmItemEntry(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmItemEntry"));
    setWindowTitle(QStringLiteral("Item Entry/Edit"));
    // The controls must exist before setUpBoxes sizes and limits them and connectHandlers wires
    // them.
    placeAllControls();
    setUpBoxes();
    connectHandlers();
}

void frmItemEntry::placeAllControls()
{
    using R = ControlRow;
    // The item list.
    placeControls(this, {{&fItems, "fItems", {120, 0, 9015, 3855}, "Items"}});
    placeControls(fItems, {
        {{&Label19, "Label19", "Quick Search", {360, 360, 975}}, &txtSearch, "txtSearch", {1440, 360, 1695, 285}},
        {&btnRefresh, "btnRefresh", {3240, 360, 855, 255}, "Refresh"},
        {&chkShowInactives, "chkShowInactives", {4320, 360, 1815, 255}, "Show Inactives"},
        {&vsfgItems, "vsfgItems", {120, 720, 8775, 3015}},
    });

    placeControls(this, {{&SSTab1, "SSTab1", {120, 3960, 9015, 3975}}});
    // Details is page 0 and Pricing/Inventory is page 1, which readBoxes brings forward when it
    // refuses a number.
    QWidget *details = addPage(SSTab1, "tabDetails", QStringLiteral("Details"));
    QWidget *pricing = addPage(SSTab1, "tabPricing", QStringLiteral("Pricing/Inventory"));

    // Details.
    placeControls(details, {
        {{"lblItem", "Item Name", {120, 180, 1095}}, &txtItem, "txtItem", {1320, 150, 3000, 285}},
        {{"lblCategory", "Category", {120, 540, 1095}}, &cmbCategory, "cmbCategory", {1320, 510, 3000, 315}},
        {{"lblVendor", "Vendor", {120, 900, 1095}}, &cmbVendor, "cmbVendor", {1320, 870, 3000, 315}},
        {{"lblVendorPart", "Vendor No.", {120, 1260, 1095}}, &txtVendorPart, "txtVendorPart", {1320, 1230, 3000, 285}},
        {{"lblImage", "Image", {120, 1620, 1095}}, &txtImage, "txtImage", {1320, 1590, 2160, 285}},
        {&btnSelect, "btnSelect", {3540, 1590, 780, 285}, "Select"},
        {{"lblDimensions", "W x H x D", {120, 1980, 1095}}, &txtWidth, "txtWidth", {1320, 1950, 960, 285}},
        {&txtHeight, "txtHeight", {2340, 1950, 960, 285}},
        {&txtDepth, "txtDepth", {3360, 1950, 960, 285}},
        {{"lblDescription", "Description", {120, 2340, 1095}}, &txtDescription, "txtDescription", {1320, 2310, 3000, 1080}},
        {&fraImage, "fraImage", {4560, 60, 4260, 3420}, "Image"},
    });
    placeControls(fraImage, {{&ImageBox1, "ImageBox1", {120, 300, 4020, 3000}}});

    // Pricing/Inventory.
    placeControls(pricing, {{&fraCostPrice, "fraCostPrice", {120, 60, 3240, 3420}, "Cost/Price"}});
    placeControls(fraCostPrice, {
        {{"lblFactoryCost", "Factory Cost", {120, 330, 1635}}, &txtFactoryCost, "txtFactoryCost", {1800, 300, 1320, 285}},
        {{"lblLandedCost", "Landed Cost", {120, 690, 1635}}, &txtLandedCost, "txtLandedCost", {1800, 660, 1320, 285}},
        {{"lblPrevLandedCost", "Prev. Landed Cost", {120, 1050, 1635}},
            &txtPrevLandedCost, "txtPrevLandedCost", {1800, 1020, 1320, 285}},
        {{"lblFOBPrice", "FOB Price", {120, 1410, 1635}}, &txtFOBPrice, "txtFOBPrice", {1800, 1380, 1320, 285}},
        {{"lblWarehousePrice", "Warehouse Price", {120, 1770, 1635}},
            &txtWarehousePrice, "txtWarehousePrice", {1800, 1740, 1320, 285}},
        {{"lblWeight", "Weight", {120, 2130, 1635}}, &txtWeight, "txtWeight", {1800, 2100, 1320, 285}},
        {{"lblCubes", "Cubes", {120, 2490, 1635}}, &txtCubes, "txtCubes", {1800, 2460, 1320, 285}},
        {&chkHideCosts, "chkHideCosts", {720, 2880, 1695, 255}, "Hide Item Costs"},
    });
    placeControls(pricing, {{&fraInventory, "fraInventory", {3480, 60, 5415, 3420}, "Inventory"}});
    placeControls(fraInventory, {
        {&vsfgLocations, "vsfgLocations", {120, 360, 5175, 2055}},
        {{"lblReorderPoint", "Reorder Point", {120, 2550, 1335}}, &txtReorderPoint, "txtReorderPoint", {1500, 2520, 1200, 285}},
        {{"lblBinLocation", "Bin Location", {120, 2910, 1335}}, &txtBinLocation, "txtBinLocation", {1500, 2880, 3000, 285}},
    });

    // The button row below the tab control, and the numbers and picture paths the window keeps.
    placeControls(this, {
        {&btnNew, "btnNew", {120, 8010, 1095, 375}, "New"},
        {&chkInactive, "chkInactive", {1440, 8010, 1095, 375}, "Inactive"},
        {&btnSave, "btnSave", {4200, 8010, 1095, 375}, "Save"},
        {&btnDelete, "btnDelete", {5400, 8010, 1095, 375}, "Delete"},
        {&btnCopy, "btnCopy", {6600, 8010, 1095, 375}, "Copy"},
        {&btnExit, "btnExit", {7920, 8010, 1095, 375}, "Exit"},
        R::hidden(&txtItemID, "txtItemID", "0"),
        R::hidden(&txtLoadedImage, "txtLoadedImage", ""),
        R::hidden(&txtSelectedImage, "txtSelectedImage", ""),
    });
}

void frmItemEntry::setUpBoxes()
{
    // Grows to the left here: the search box follows it closely.
    if (Label19->sizeHint().width() > Label19->width()) {
        // The right edge stays where it is and the left edge moves out, but never left of 120
        // twips.
        const int right = Label19->geometry().right();
        Label19->setGeometry(std::max(twips(120), right - Label19->sizeHint().width()), Label19->y(), Label19->sizeHint().width(),
            Label19->height());
    }
    for (QCheckBox *c : {chkShowInactives, chkHideCosts, chkInactive})
        fitCaption(c);
    vsfgItems->setSelectionMode(Grid::Selection::ByRow);
    vsfgItems->setFixedRows(1);
    ImageBox1->setAlignment(Qt::AlignCenter);
    vsfgLocations->setFixedRows(1);
    vsfgLocations->setSubtotalPosition(Grid::SubtotalPosition::Below);
    // The text boxes take the length limits of their Item columns.
    const std::pair<QWidget *, const char *> columns[] = {{txtItem, "Name"}, {txtVendorPart, "VendorPartNumber"},
        {txtWidth, "Width"}, {txtHeight, "Height"}, {txtDepth, "Depth"}, {txtDescription, "Description"},
        {txtBinLocation, "BinLocation"}};
    for (const auto &[box, column] : columns)
        limitToColumn(box, "Item", column);
    selectAllOnFocus({txtItem, txtVendorPart, txtFactoryCost, txtLandedCost, txtPrevLandedCost, txtFOBPrice, txtWarehousePrice,
        txtWeight, txtCubes, txtReorderPoint, txtHeight, txtWidth, txtDepth, txtBinLocation});
    // Costs and prices of one unit keep the money type's four decimals (a landed cost carries
    // its share of a purchase order's freight), and show them.
    for (MoneyEdit *box : {txtFactoryCost, txtLandedCost, txtPrevLandedCost, txtFOBPrice, txtWarehousePrice})
        box->setKeeps(MoneyEdit::Keeps::UnitDecimals);
    // The description box gets its select-all through eventFilter rather than through the
    // selectAllOnFocus list.
    txtDescription->installEventFilter(this);
    installTypeAhead(cmbCategory);
    installTypeAhead(cmbVendor);
}

void frmItemEntry::connectHandlers()
{
    connect(btnNew, &QPushButton::clicked, this, &frmItemEntry::btnNew_Click);
    connect(btnSave, &QPushButton::clicked, this, &frmItemEntry::btnSave_Click);
    connect(btnDelete, &QPushButton::clicked, this, &frmItemEntry::btnDelete_Click);
    connect(btnCopy, &QPushButton::clicked, this, &frmItemEntry::btnCopy_Click);
    connect(btnExit, &QPushButton::clicked, this, &frmItemEntry::btnExit_Click);
    connect(btnSelect, &QPushButton::clicked, this, &frmItemEntry::btnSelect_Click);
    connect(btnRefresh, &QPushButton::clicked, this, &frmItemEntry::btnRefresh_Click);
    connect(txtSearch, &QLineEdit::textChanged, this, &frmItemEntry::txtSearch_Change);
    connect(vsfgItems, &Grid::rowColChanged, this, &frmItemEntry::vsfgItems_AfterRowColChange);
    connect(chkHideCosts, &QCheckBox::toggled, this, &frmItemEntry::chkHideCosts_Click);
    // The dimension and cubes boxes are checked on every change, so a quote is removed as soon as
    // it is typed.
    connect(txtWidth, &QLineEdit::textChanged, this, [this] { guardNoQuotes(txtWidth, QStringLiteral("dimensions")); });
    connect(txtHeight, &QLineEdit::textChanged, this, [this] { guardNoQuotes(txtHeight, QStringLiteral("dimensions")); });
    connect(txtDepth, &QLineEdit::textChanged, this, [this] { guardNoQuotes(txtDepth, QStringLiteral("dimensions")); });
    connect(txtCubes, &QLineEdit::textChanged, this, [this] { guardNoQuotes(txtCubes, QStringLiteral("cubes")); });
    // The name is checked for duplicates as the box is left.
    onFocusLeave(txtItem, [this] { guarded([this] { txtItem_LostFocus(); }); });
    // The captions double as the names used in the messages.
    const std::pair<MoneyEdit *, const char *> amounts[] = {{txtFactoryCost, "Factory Cost"}, {txtLandedCost, "Landed Cost"},
        {txtPrevLandedCost, "Prev. Landed Cost"}, {txtFOBPrice, "FOB Price"}, {txtWarehousePrice, "Warehouse Price"}};
    for (const auto &[box, caption] : amounts)
        onFocusLeave(box, [this, box, caption] {
            // What the box cannot hold is answered as it is left, as the save would answer it.
            box->settleOrAnswer(QLatin1String(caption), QStringLiteral("Invalid Input"),
                unheldAmountText(MoneyEdit::Reading::NotANumber, QLatin1String(caption)));
        });
}

void frmItemEntry::loadActions()
{
    guarded([this] {
        // Sized and placed only when the form sits in an MDI subwindow.
        if (QMdiSubWindow *sub = subWindow()) {
            sub->resize(twips(9330), twips(9045));
            placeTwips(0, 0);
        }
        HourglassGuard hourglass;
        // setChecked emits toggled only when the state changes, so the handler is also called
        // directly. The cost boxes are then hidden whether or not the box was already checked.
        chkHideCosts->setChecked(true);
        chkHideCosts_Click();
        // Prev. Landed Cost gets the look of a button face.
        setButtonFace(txtPrevLandedCost);
        // The list frame 300 narrower than the window, the list 250 narrower than the frame.
        const int width = tw(subWindow() ? subWindow()->width() : this->width());
        // A 620-pixel window gives 9300 twips and a frame of 9000.
        fItems->resize(twips(width - 300), fItems->height());
        vsfgItems->resize(fItems->width() - twips(250), vsfgItems->height());

        fillList(cmbCategory, ReferenceLists::names(ReferenceLists::List::Category));
        fillList(cmbVendor, Vendors::names());

        // The item list reads the vendor box's state and text, so it is filled after the vendor
        // list.
        UpdateItemGrid();
        UpdateLocationGrid();
        Form_Resize();
    });
}

void frmItemEntry::closeActions()
{
    // The flags are cleared so that a later opening is not taken as coming from an order or a
    // purchase order.
    Neighbours::ItemEntryFromOrder = false;
    Neighbours::ItemEntryFromPurchaseOrder = false;
}

bool frmItemEntry::eventFilter(QObject *watched, QEvent *event)
{
    // selectAll is queued to run after the focus event has been handled, rather than inside it.
    if (watched == txtDescription && event->type() == QEvent::FocusIn)
        QTimer::singleShot(0, txtDescription, &QPlainTextEdit::selectAll);
    return ChildForm::eventFilter(watched, event);
}

void frmItemEntry::resizeEvent(QResizeEvent *event)
{
    ChildForm::resizeEvent(event);
    // Every resize lays the controls out again.
    Form_Resize();
}

void frmItemEntry::Form_Resize()
{
    const QSize outer = subWindow() ? subWindow()->size() : size();
    const int W = tw(outer.width());
    const int H = tw(outer.height());
    // R reserves the tab control, the button row and 675 twips more. With a 9045-twip window, a
    // 3975-twip tab control and 375-twip buttons, R is 5025 and the list frame gets 4020.
    const int R = tw(SSTab1->height()) + tw(btnNew->height()) + 675;
    fItems->resize(twips(W - 300), fItems->height());
    if (H > R)
        fItems->resize(fItems->width(), twips(H - R));
    // The grid is 850 twips shorter than the frame, but only when the frame is taller than that:
    // 4020 gives 3170.
    if (tw(fItems->height()) > 850)
        vsfgItems->resize(vsfgItems->width(), twips(tw(fItems->height()) - 850));
    vsfgItems->resize(twips(tw(fItems->width()) - 250), vsfgItems->height());
    // The tab control sits 100 twips below the frame, and the buttons sit 50 below the tab
    // control; only their vertical place changes.
    SSTab1->move(SSTab1->x(), fItems->y() + fItems->height() + twips(100));
    const int top = SSTab1->y() + SSTab1->height() + twips(50);
    for (QWidget *w : std::initializer_list<QWidget *>{btnNew, chkInactive, btnSave, btnDelete, btnCopy, btnExit})
        w->move(w->x(), top);
}

// ---- the item list --------------------------------------------------------------------------

void frmItemEntry::UpdateItemGrid()
{
    HourglassGuard hourglass;
    // A disabled vendor box, locked by lockVendor, lists only that vendor's items. Otherwise Show
    // Inactives decides between all items and active ones.
    Items::ListMode mode = Items::ListMode::Active;
    if (!cmbVendor->isEnabledTo(this))
        mode = Items::ListMode::Vendor;
    else if (chkShowInactives->isChecked())
        mode = Items::ListMode::All;
    // The rows go straight into the grid, their texts as the database's UTF-8.
    GridFill fill(vsfgItems, entryItemColumns());
    GridRowText texts[2]; // this row's and the row before's
    // current picks the buffer for this row, while the other one still holds the row above.
    int current = 0;
    Items::ListItem before;
    bool first = true;
    const QColor red(240, 0, 0);
    Items::list(mode, cmbVendor->currentText(), [&](const Items::ListItem &i) {
        GridRowText &text = texts[current];
        const GridRowText &above = texts[1 - current];
        // The buffers swap each row: row 1 fills texts[0], row 2 fills texts[1] with texts[0]
        // above, and row 3 fills texts[0] again.
        current = 1 - current;
        // Items of one kind follow each other by name and share their prices and measures:
        // the text of the row before is taken over.
        auto amount = [&](const std::optional<Money> &now, const std::optional<Money> &was) {
            // An equal value, including two empty ones, copies the cell above in the same column,
            // text.count(). The first row has nothing above it.
            if (!first && now == was)
                text.cellOf(above, text.count());
            else
                text.amount(now);
        };
        auto measure = [&](const std::optional<double> &now, const std::optional<double> &was) {
            if (!first && now == was)
                text.cellOf(above, text.count());
            else
                text.measure(now);
        };
        text.clear();
        // Cells are appended in the order of entryItemColumns.
        text.number(i.id).text(i.name).text(i.description);
        text.text(i.inactive ? QUtf8StringView("Inactive") : QUtf8StringView("Active"));
        text.text(i.category).text(i.vendor).text(i.vendorPartNumber);
        amount(i.factoryCost, before.factoryCost);
        amount(i.landedCost, before.landedCost);
        amount(i.landedCostPrev, before.landedCostPrev);
        amount(i.fobPrice, before.fobPrice);
        amount(i.warehousePrice, before.warehousePrice);
        measure(i.weight, before.weight);
        measure(i.cubes, before.cubes);
        // No reorder point leaves the cell empty.
        if (i.reorderPoint)
            text.number(*i.reorderPoint);
        else
            text.empty();
        // before is updated only after the row's cells are written, so the comparisons use the row
        // above.
        before.factoryCost = i.factoryCost;
        before.landedCost = i.landedCost;
        before.landedCostPrev = i.landedCostPrev;
        before.fobPrice = i.fobPrice;
        before.warehousePrice = i.warehousePrice;
        before.weight = i.weight;
        before.cubes = i.cubes;
        first = false;
        // Active rows carry just their key; inactive ones also get red text.
        if (!i.inactive) {
            fill.add(text, i.id);
            return;
        }
        GridRow looks;
        looks.key = i.id;
        looks.foreColor = red;
        fill.add(text, std::move(looks));
    });
    fill.finish();
}

void frmItemEntry::txtSearch_Change()
{
    // Column 1 is the item name.
    vsfgItems->quickSearch(txtSearch->text(), 1);
}

void frmItemEntry::btnRefresh_Click()
{
    guarded([this] {
        // The search text is applied again after the refill, so the list stays filtered as it was.
        UpdateItemGrid();
        txtSearch_Change();
    });
}

void frmItemEntry::vsfgItems_AfterRowColChange()
{
    guarded([this] {
        // The form is cleared first, so a header row or no selection leaves it empty with id 0.
        ClearForm();
        const int row = vsfgItems->rowSel();
        if (row <= 0)
            return;
        // FillForm reads the id from the hidden box.
        txtItemID->setText(QString::number(vsfgItems->rowKey(row)));
        showPicture({});
        FillForm();
    });
}

// ---- the stock grid -------------------------------------------------------------------------

void frmItemEntry::UpdateLocationGrid()
{
    HourglassGuard hourglass;
    QList<GridRow> rows;
    // The id comes from the hidden box, which is 0 after ClearForm.
    for (const Items::StockRow &s : Items::stockRows(txtItemID->text().trimmed().toInt())) {
        // An empty figure counts as 0.
        const qint64 available = s.quantity.value_or(0) - s.spokenFor.value_or(0);
        // A quantity of 5 and no spoken-for figure give 5 available, while their own cells show 5
        // and nothing.
        rows.append({{cellText(s.location), wholeCell(s.quantity), wholeCell(s.spokenFor), QString::number(available),
            wholeCell(s.onOrder)}});
    }
    fillGrid(vsfgLocations, stockColumns(), std::move(rows), GridFit::KeepWidths);
    Grid::SubtotalStyle total;
    total.format = QStringLiteral("0");
    // A sum of columns 1 to 4, shown without decimals. With the SubtotalPosition::Below set in
    // setUpBoxes, it is the last row, and that row is then coloured.
    vsfgLocations->subtotal(Grid::SubtotalKind::Sum, -1, {1, 2, 3, 4}, total);
    vsfgLocations->setRowBackColor(vsfgLocations->rows() - 1, 0, 4, QColor(230, 250, 230));
    vsfgLocations->autoSize(0, 4);
}

void frmItemEntry::chkHideCosts_Click()
{
    const bool hide = chkHideCosts->isChecked();
    // Only the three costs hide; the prices stay visible.
    for (QWidget *w : std::initializer_list<QWidget *>{txtFactoryCost, txtLandedCost, txtPrevLandedCost})
        w->setVisible(!hide);
}

// ---- the record -----------------------------------------------------------------------------

void frmItemEntry::showPicture(const QImage &image)
{
    if (image.isNull()) {
        ImageBox1->clear();
        return;
    }
    // Scaled to the box, keeping its aspect ratio.
    ImageBox1->setPixmap(QPixmap::fromImage(image.scaled(ImageBox1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void frmItemEntry::clearBoxes()
{
    // txtItemID and m_loaded are left to the caller.
    txtItem->clear();
    cmbCategory->setCurrentIndex(-1);
    // While purchase order entry has locked the vendor box, its vendor stays: the window
    // is there to add an item of that vendor.
    if (cmbVendor->isEnabledTo(this))
        cmbVendor->setCurrentIndex(-1);
    txtVendorPart->clear();
    txtImage->clear();
    txtDescription->clear();
    for (QLineEdit *box : std::initializer_list<QLineEdit *>{
             txtFactoryCost, txtLandedCost, txtPrevLandedCost, txtFOBPrice, txtWarehousePrice, txtWeight, txtCubes})
        box->clear();
    txtReorderPoint->clear();
    chkInactive->setChecked(false);
    txtWidth->clear();
    txtHeight->clear();
    txtDepth->clear();
    m_picture = QImage();
    showPicture({});
    txtBinLocation->clear();
    txtLoadedImage->clear();
    txtSelectedImage->clear();
    // The name box opens again; FillForm closes it for a stored item.
    txtItem->setEnabled(true);
}

void frmItemEntry::ClearForm()
{
    // With m_loaded empty and the id 0, the next save adds a new item.
    m_loaded.reset();
    txtItemID->setText(QStringLiteral("0"));
    clearBoxes();
    // The stock grid is rebuilt for item 0.
    UpdateLocationGrid();
}

void frmItemEntry::FillForm()
{
    const qint32 id = txtItemID->text().trimmed().toInt();
    // The window holds the item only once it is read: after a read that fails, or finds none,
    // Save adds a new item and Delete deletes nothing.
    m_loaded.reset();
    txtItemID->setText(QStringLiteral("0"));
    const std::optional<Items::Item> found = Items::find(id);
    // When nothing is found, the boxes are not touched and the id stays 0.
    if (!found)
        return;
    const Items::Item &item = *found;
    // The boxes are cleared only once an item is found.
    clearBoxes();
    txtItemID->setText(QString::number(id));
    m_loaded = found;
    // The fill helpers skip absent or empty values, leaving those boxes empty.
    auto fillText = [](const QString &text, QLineEdit *box) {
        if (!text.isEmpty())
            box->setText(text);
    };
    auto fillAmount = [](const std::optional<Money> &m, QLineEdit *box) {
        if (m)
            box->setText(m->toPlainText());
    };
    auto fillMeasure = [](const std::optional<double> &v, QLineEdit *box) {
        if (v)
            box->setText(plainNumber(*v));
    };
    fillText(item.name, txtItem);
    if (!item.category.isEmpty())
        chooseStoredEntry(cmbCategory, item.category);
    if (!item.vendor.isEmpty())
        chooseStoredEntry(cmbVendor, item.vendor);
    fillText(item.vendorPartNumber, txtVendorPart);
    if (!item.description.isEmpty())
        txtDescription->setPlainText(item.description);
    fillAmount(item.factoryCost, txtFactoryCost);
    fillAmount(item.landedCost, txtLandedCost);
    fillAmount(item.landedCostPrev, txtPrevLandedCost);
    fillAmount(item.fobPrice, txtFOBPrice);
    fillAmount(item.warehousePrice, txtWarehousePrice);
    fillMeasure(item.weight, txtWeight);
    fillMeasure(item.cubes, txtCubes);
    if (item.reorderPoint)
        txtReorderPoint->setText(QString::number(*item.reorderPoint));
    fillText(item.width, txtWidth);
    fillText(item.height, txtHeight);
    fillText(item.depth, txtDepth);
    fillText(item.binLocation, txtBinLocation);
    chkInactive->setChecked(item.inactive);

    // The picture shows only with its thumbnail stored and its file present.
    if (item.hasThumbnail) {
        txtImage->setText(item.image);
        txtLoadedImage->setText(item.image);
        txtSelectedImage->setText(item.image);
        const QString path = storedPicturePath(item.image);
        if (!path.isEmpty() && QFileInfo(path).isFile())
            showPicture(Picture::scaledToWidth(Picture::loadImage(path), 280));
    }
    // A stored item's name is not edited here; Copy opens the box again.
    txtItem->setEnabled(false);
    UpdateLocationGrid();
}

void frmItemEntry::btnNew_Click()
{
    guarded([this] { ClearForm(); });
}

void frmItemEntry::btnCopy_Click()
{
    // The shown details stay. Only the id and the name are cleared and the name box opens, so a
    // similar item can be entered under a new name.
    txtItemID->setText(QStringLiteral("0"));
    txtItem->clear();
    txtItem->setEnabled(true);
}

void frmItemEntry::btnExit_Click()
{
    closeForm();
}

void frmItemEntry::lockVendor(const QString &vendor)
{
    // An empty vendor leaves nothing chosen.
    if (vendor.isEmpty())
        cmbVendor->setCurrentIndex(-1);
    else
        chooseStoredEntry(cmbVendor, vendor);
    // The disabled box switches UpdateItemGrid to this vendor's items and stops clearBoxes from
    // clearing it.
    cmbVendor->setEnabled(false);
    setButtonFace(cmbVendor);
}

void frmItemEntry::txtItem_LostFocus()
{
    if (txtItem->text().isEmpty())
        return;
    // This check passes no id, unlike SaveItem's. The name box is enabled only for an item not yet
    // stored, or after Copy.
    if (Items::nameExists(txtItem->text())) {
        Msg::show(QLatin1String(Items::kNameExists), QLatin1String(Items::kNameExistsTitle));
        txtItem->clear();
    }
    // When the name is kept, its stored form fills an empty vendor part number.
    const QString name = db::uniquenames::asSaved(txtItem->text());
    if (!name.isEmpty() && txtVendorPart->text().isEmpty())
        txtVendorPart->setText(name);
}

void frmItemEntry::guardNoQuotes(QLineEdit *box, const QString &what)
{
    const QString text = box->text();
    QString message;
    // Apostrophes are checked before double quotes, so one message is shown per change.
    if (text.contains(QLatin1Char('\'')))
        message = QStringLiteral("You cannot use apostrophe in %1").arg(what);
    else if (text.contains(QLatin1Char('"')))
        message = QStringLiteral("You cannot use quotations in %1").arg(what);
    else
        return;
    // Pasting 5'2 gives a message and leaves 5', then another message leaves 5.
    Msg::show(message, QStringLiteral("Invalid Input"));
    // The shortened text is checked again by this same handler.
    box->setText(text.left(text.size() - 1));
    // The cursor goes back to the end of the text.
    box->setCursorPosition(int(box->text().size()));
}

void frmItemEntry::btnSelect_Click()
{
    const QString chosen = FileDialogs::getOpenFileName(this, QStringLiteral("Select Image"), kImageFilter, kAllImageFiles);
    const QString before = txtImage->text();
    txtImage->setText(chosen);
    if (chosen.isEmpty())
        return;
    const QImage image = Picture::loadImage(chosen);
    // An unreadable file puts the earlier name back and leaves the selection as it was.
    if (image.isNull()) {
        Msg::show(QStringLiteral("The file \"%1\" cannot be read as a picture.").arg(chosen), QStringLiteral("Select Image"));
        txtImage->setText(before);
        return;
    }
    // The full path goes to txtSelectedImage. The image box shows the part after the last slash or
    // backslash: pics\a.png gives a.png, and a name with neither is kept whole, since cut is then
    // -1.
    txtSelectedImage->setText(chosen);
    const qsizetype cut = std::max(chosen.lastIndexOf(QLatin1Char('\\')), chosen.lastIndexOf(QLatin1Char('/')));
    txtImage->setText(chosen.mid(cut + 1));
    // Kept at a width of 800 for the save, which encodes and thumbnails this copy.
    m_picture = Picture::scaledToWidth(image, 800);
    showPicture(m_picture);
}

// ---- save and delete ------------------------------------------------------------------------

// Reads the number boxes; a box that is not a number refuses the save with a message.
bool frmItemEntry::readBoxes(Items::ItemFields &f)
{
    // refuse shows the message, brings the Pricing/Inventory page forward and puts the focus back
    // in the box. It returns false for the caller to return.
    auto refuse = [this](QWidget *box, const QString &text) {
        Msg::show(text, QStringLiteral("Invalid Input"));
        SSTab1->setCurrentIndex(1);
        returnFocus(box);
        return false;
    };
    struct AmountBox {
        MoneyEdit *box;
        const char *caption;
        std::optional<Money> *target;
    };
    const AmountBox amounts[] = {{txtFactoryCost, "Factory Cost", &f.factoryCost}, {txtLandedCost, "Landed Cost", &f.landedCost},
        {txtPrevLandedCost, "Prev. Landed Cost", &f.landedCostPrev}, {txtFOBPrice, "FOB Price", &f.fobPrice},
        {txtWarehousePrice, "Warehouse Price", &f.warehousePrice}};
    for (const AmountBox &a : amounts) {
        const MoneyEdit::Reading r = a.box->reading();
        // An empty box leaves its field unset.
        if (r == MoneyEdit::Reading::Empty)
            continue;
        if (r != MoneyEdit::Reading::Held)
            return refuse(a.box, unheldAmountText(r, QLatin1String(a.caption)));
        *a.target = a.box->amount();
    }
    struct MeasureBox {
        QLineEdit *box;
        const char *caption;
        std::optional<double> *target;
    };
    const MeasureBox measures[] = {{txtWeight, "Weight", &f.weight}, {txtCubes, "Cubes", &f.cubes}};
    for (const MeasureBox &m : measures) {
        if (m.box->text().isEmpty())
            continue;
        const auto value = NumberText::readMeasure(m.box->text());
        // A failed read is answered as too large when the text goes beyond kLargestMeasure, and
        // otherwise as not a number.
        if (!value && NumberText::tooLarge(m.box->text(), NumberText::kLargestMeasure))
            return refuse(m.box, NumberText::tooLargeMeasureText(QLatin1String(m.caption)));
        if (!value)
            return refuse(m.box, QStringLiteral("%1 must be a number.").arg(QLatin1String(m.caption)));
        *m.target = *value;
    }
    if (!txtReorderPoint->text().isEmpty()) {
        const auto value = NumberText::readWhole(txtReorderPoint->text());
        // The same split for the reorder point, against the range of qint32: "3000000000" gets the
        // range message and "abc" the whole-number one.
        if (!value && NumberText::tooLarge(txtReorderPoint->text(), double(std::numeric_limits<qint32>::max())))
            return refuse(
                txtReorderPoint, QStringLiteral("Reorder Point must be a whole number from -2,147,483,648 to 2,147,483,647."));
        if (!value)
            return refuse(txtReorderPoint, QStringLiteral("Reorder Point must be a whole number."));
        f.reorderPoint = *value;
    }
    // Fields read before a refusal are not undone; SaveItem drops f when false comes back.
    return true;
}

void frmItemEntry::btnSave_Click()
{
    guarded([this] { SaveItem(); });
}

void frmItemEntry::SaveItem()
{
    // The checks run in this order: permission, required fields, number boxes, the name against
    // other items, the image name, then the picture.
    if (!permitted(QStringLiteral("Item Entry")))
        return;
    // The required-field check uses the name as it will be stored.
    const QString name = db::uniquenames::asSaved(txtItem->text());
    if (name.isEmpty() || cmbCategory->currentText().isEmpty() || cmbVendor->currentText().isEmpty()) {
        Msg::show(QStringLiteral("Name, Category, and Vendor are required."), QStringLiteral("Required Fields"));
        return;
    }
    Items::ItemFields f;
    // 0 for an item not yet stored.
    f.id = txtItemID->text().trimmed().toInt();
    if (!readBoxes(f))
        return;
    // The name box may still hold a name that was not checked on leaving it.
    if (Items::nameExists(name, f.id)) {
        Msg::show(QLatin1String(Items::kNameExists), QLatin1String(Items::kNameExistsTitle));
        txtItem->clear();
        return;
    }
    const QString imageName = txtImage->text();
    // Only a plain file name is stored; a name with a folder in it is refused.
    if (!imageName.isEmpty() && !isPlainFileName(imageName)) {
        Msg::show(QStringLiteral("The image \"%1\" must be a plain file name, without a folder.").arg(imageName),
            QStringLiteral("Invalid Image"));
        return;
    }

    // A picture chosen since the item was shown: check where it goes and encode it first,
    // so that nothing is stored when it cannot be written.
    const bool newPicture = txtSelectedImage->text() != txtLoadedImage->text() && !m_picture.isNull();
    // picturePath and pictureBytes are filled only for a new picture.
    QString picturePath;
    QByteArray pictureBytes;
    if (newPicture) {
        // The target under the image directory is checked before the picture is encoded.
        const Picture::PathResult target = Picture::itemsPicturePath(AppState::CompanySettings.ImageDirectory, imageName);
        if (!target.ok) {
            Msg::show(target.error + QStringLiteral("\n\nThe item was not saved."), QStringLiteral("Invalid Image"));
            return;
        }
        // The format comes from the image name's suffix, lower-cased, so a.PNG is written as png.
        // A suffix QImageWriter cannot write refuses the save.
        const QByteArray format = QFileInfo(imageName).suffix().toLower().toLatin1();
        if (format.isEmpty() || !QImageWriter::supportedImageFormats().contains(format)) {
            Msg::show(QStringLiteral("A picture cannot be saved as \"%1\": choose a file of another picture type.\n\n"
                                     "The item was not saved.")
                          .arg(imageName),
                QStringLiteral("Invalid Image"));
            return;
        }
        QBuffer buffer(&pictureBytes);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, format);
        // The quality setting matters only to formats that use it.
        writer.setQuality(75);
        if (!writer.write(m_picture)) {
            Msg::show(QStringLiteral("The picture could not be prepared: %1\n\nThe item was not saved.").arg(writer.errorString()),
                QStringLiteral("Invalid Image"));
            return;
        }
        // The path is kept only after the picture has been encoded.
        picturePath = target.path;
        // The record's stored thumbnail comes from Picture::thumbnailPng with 150.
        f.imageBlob = Picture::thumbnailPng(m_picture, 150);
    }

    f.name = name;
    f.category = cmbCategory->currentText();
    f.vendor = cmbVendor->currentText();
    f.inactive = chkInactive->isChecked();
    f.binLocation = txtBinLocation->text();
    // enteredBy is the logged-in user's name.
    f.enteredBy = AppState::CurrentUser.Username;
    // Empty boxes become absent values, not empty texts.
    auto optionalText = [](const QString &text) { return text.isEmpty() ? std::nullopt : std::optional<QString>(text); };
    f.vendorPartNumber = optionalText(txtVendorPart->text());
    f.image = optionalText(imageName);
    f.description = optionalText(txtDescription->toPlainText());
    f.height = optionalText(txtHeight->text());
    f.width = optionalText(txtWidth->text());
    f.depth = optionalText(txtDepth->text());

    // As stored: an older name keeps the blanks around it, which would make it another item's.
    QString stored;
    {
        HourglassGuard hourglass;
        // Written beside its place before the save (no file is written while it holds the
        // database), moved there only after the commit: a save that fails or is killed leaves
        // the old picture with the old row.
        Picture::PendingFile picture;
        QString error;
        // A file that cannot be written throws before Items::save, so nothing is stored; guarded
        // reports it.
        if (newPicture && !picture.write(picturePath, pictureBytes, &error))
            throw db::Error(QStringLiteral("The picture could not be saved as \"%1\": %2").arg(picturePath, error));
        // The stored name comes back from the save and is what an opener receives.
        stored = Items::save(f, m_loaded).name;
        // After the commit, a failed move only warns: the item stays saved.
        if (!picture.moveIntoPlace(&error))
            Msg::show(QStringLiteral("The item was saved, but its picture could not be put in place as \"%1\": %2")
                          .arg(picturePath, error),
                QStringLiteral("Invalid Image"));
    }
    handBackOrClear(stored);
}

void frmItemEntry::handBackTo(IOrderEntry *opener)
{
    // handBackOrClear reads the handle back through get().
    m_orderOpener = NeighbourHandle<IOrderEntry>(opener);
}

void frmItemEntry::handBackTo(IPurchaseOrderEntry *opener)
{
    m_purchaseOrderOpener = NeighbourHandle<IPurchaseOrderEntry>(opener);
}

void frmItemEntry::handBackOrClear(const QString &storedName)
{
    // Only to an opener that is still open; otherwise this is a plain save.
    if (Neighbours::ItemEntryFromOrder) {
        // The opener's item list is rebound, and the new name is put in only when its sales type
        // box has text.
        if (IOrderEntry *order = m_orderOpener.get()) {
            order->BindItems();
            if (!order->salesTypeText().isEmpty())
                order->setItemText(storedName);
            closeForm();
            return;
        }
    }
    if (Neighbours::ItemEntryFromPurchaseOrder) {
        if (IPurchaseOrderEntry *po = m_purchaseOrderOpener.get()) {
            // A purchase order takes the name without that condition.
            po->BindItems();
            po->setItemText(storedName);
            closeForm();
            return;
        }
    }
    // Otherwise the form is cleared for the next item.
    ClearForm();
}

void frmItemEntry::btnDelete_Click()
{
    guarded([this] {
        const QString idText = txtItemID->text().trimmed();
        // With no stored item shown, nothing is deleted.
        if (idText.isEmpty() || idText == QLatin1String("0"))
            return;
        if (!permitted(QStringLiteral("Item Entry")))
            return;
        if (Msg::show(QStringLiteral("Are you sure you want to delete the selected Item: ") + txtItem->text(),
                QStringLiteral("Delete Confirmation"), Msg::Buttons::YesNo)
            != Msg::Answer::Yes)
            return;
        const qint32 id = idText.toInt();
        // An item used in any transaction is kept.
        if (Items::isUsed(id)) {
            Msg::show(QStringLiteral("This Item has been used in a previous transaction. It cannot be deleted."),
                QStringLiteral("Cannot Delete Item"));
            return;
        }
        Items::remove(id);
        // The list is refilled so the deleted item disappears, and the form then clears.
        UpdateItemGrid();
        ClearForm();
    });
}
