/*
 * Lists the active items of the chosen location with their on-hand quantity, takes a signed
 * adjustment per item, and saves the nonzero ones in one Adjustments::save. FillGrid fills the
 * grid and m_onHand together and drops any loaded count. A count picked in frmBCInventoryCount
 * goes through SetBCCountLoaded and then LoadBCCount, which adds count minus on-hand to each
 * counted row and records in m_count what the save needs. After a save the count mark is cleared,
 * and the form returns to today's date, no location and an empty grid.
 */
#include "inventory/frmInventoryAdjustment.h"
#include "admin/core/Locations.h"
#include "inventory/core/Adjustments.h"
#include "inventory/frmBCInventoryCount.h"
#include "platform/FormKit.h"
#include "platform/Grid.h"
#include "platform/MessageBox.h"
#include "platform/Ui.h"
#include "platform/core/Clock.h"
#include "platform/core/Format.h"
#include "platform/MainWindow.h"
#include "platform/TypeAhead.h"
#include "platform/core/AppState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSet>
#include <QSignalBlocker>

namespace {
// Background of the rows whose adjustment a loaded count changed.
const QColor kCountedRow(0, 100, 200);

// In the order of frmInventoryAdjustment's Col* numbers; rows are keyed by item number.
const QList<GridColumn> &columns()
{
    // Built once. Only the Adjustment column can be edited, and the ID column stays hidden.
    static const QList<GridColumn> table = {
        {.caption = QStringLiteral("Item")},
        {.caption = QStringLiteral("Qty On Hand")},
        {.caption = QStringLiteral("Adjustment"), .editable = true},
        {.caption = QStringLiteral("New Qty On Hand")},
        {.caption = QStringLiteral("ID"), .hidden = true},
        {.caption = QStringLiteral("Description")},
        {.caption = QStringLiteral("Category")},
        {.caption = QStringLiteral("Vendor")},
    };
    return table;
}
} // namespace

frmInventoryAdjustment::frmInventoryAdjustment(QWidget *parent) : ChildForm(parent)
{
    setObjectName(QStringLiteral("frmInventoryAdjustment"));
    setWindowTitle(QStringLiteral("Inventory Adjustment"));

    Label1 = placeControl<QLabel>(this, "Label1", 480, 240, 495, 255);
    Label1->setText(QStringLiteral("Date"));
    Label1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    dtDate = datePicker(this, "dtDate", 1080, 120, 1335, 375);
    Label2 = placeControl<QLabel>(this, "Label2", 2400, 120, 975, 255);
    Label2->setText(QStringLiteral("Location"));
    Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cmbLocation = placeControl<QComboBox>(this, "cmbLocation", 3480, 120, 2175, 315);
    ignoreWheel(cmbLocation);
    chkPrint = placeControl<QCheckBox>(this, "chkPrint", 5880, 120, 1695, 255);
    chkPrint->setText(QStringLiteral("Print Adjustments"));
    Label3 = placeControl<QLabel>(this, "Label3", 0, 600, 975, 255);
    Label3->setText(QStringLiteral("Description"));
    Label3->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txtAdjDesc = placeControl<MultiLineTextBox>(this, "txtAdjDesc", 1080, 600, 6495, 615);
    limitToColumn(txtAdjDesc, "Adjustments", "Notes");
    txtAdjDesc->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    selectAllOnFocus({txtAdjDesc});
    btnLoadBCInventoryCount = placeControl<QPushButton>(this, "btnLoadBCInventoryCount", 3000, 1320, 1455, 375);
    btnLoadBCInventoryCount->setText(QStringLiteral("Load BC Count"));
    btnSave = placeControl<QPushButton>(this, "btnSave", 4560, 1320, 1455, 375);
    btnSave->setText(QStringLiteral("Save"));
    btnExit = placeControl<QPushButton>(this, "btnExit", 6120, 1320, 1455, 375);
    btnExit->setText(QStringLiteral("Exit"));
    Frame2 = placeControl<QGroupBox>(this, "Frame2", 120, 1800, 7455, 4935);
    Frame2->setTitle(QStringLiteral("Items"));
    Label11 = placeControl<QLabel>(Frame2, "Label11", 120, 360, 975, 255);
    Label11->setText(QStringLiteral("Quick Search"));
    txtSearch = placeControl<QLineEdit>(Frame2, "txtSearch", 1200, 360, 1815, 285);
    vsfgItems = placeControl<Grid>(Frame2, "vsfgItems", 120, 720, 7215, 4095);
    makeRoomForCaption(Label1, dtDate);
    // The date (as wide as its text needs in this font) and the check box show their whole
    // text; the location caption, right-aligned, gives up the room the date takes.
    if (dtDate->geometry().right() + 5 > Label2->x()) {
        // Starts the caption 5 pixels after the date and keeps its right edge. With the date
        // ending at 160 and the caption at 225, the caption becomes x 165, width 61, and still
        // ends at 225.
        const int right = Label2->geometry().right();
        Label2->setGeometry(dtDate->geometry().right() + 5, Label2->y(), right - dtDate->geometry().right() - 4, Label2->height());
    }
    makeRoomForCaption(Label2, cmbLocation);
    if (chkPrint->sizeHint().width() > chkPrint->width())
        chkPrint->resize(chkPrint->sizeHint().width(), chkPrint->height());
    makeRoomForCaption(Label3, txtAdjDesc);
    makeRoomForCaption(Label11, txtSearch);
    // ColCount is the number of columns, 8, and must match the table in columns().
    vsfgItems->setCols(ColCount);
    vsfgItems->setFixedRows(1);
    vsfgItems->setColEditable(ColAdjustment, true);
    installTypeAhead(cmbLocation);

    // Each change of location rebuilds the grid for it; guarded catches what FillGrid throws.
    connect(cmbLocation, &QComboBox::currentIndexChanged, this, [this] { guarded([this] { FillGrid(); }); });
    // Quick search looks only in the item name column.
    connect(txtSearch, &QLineEdit::textChanged, this, [this](const QString &t) { vsfgItems->quickSearch(t, ColItem); });
    // Together with setColEditable, this keeps every column but Adjustment read-only.
    connect(vsfgItems, &Grid::beforeEdit, this, [](int, int col, bool &cancel) {
        if (col != ColAdjustment)
            cancel = true;
    });
    connect(vsfgItems, &Grid::afterEdit, this, [this](int row, int col) {
        if (col == ColAdjustment)
            afterEditRule(row);
    });
    connect(btnLoadBCInventoryCount, &QPushButton::clicked, this, &frmInventoryAdjustment::btnLoadBCInventoryCount_Click);
    connect(btnSave, &QPushButton::clicked, this, &frmInventoryAdjustment::btnSave_Click);
    connect(btnExit, &QPushButton::clicked, this, &ChildForm::closeForm);
}

void frmInventoryAdjustment::loadActions()
{
    // The outer window is the MDI subwindow when there is one, and it is sized in twips.
    placeTwips(0, 0);
    QWidget *outer = subWindow() ? static_cast<QWidget *>(subWindow()) : this;
    outer->resize(twips(7725), twips(6930));
    dtDate->setDate(Clock::today());
    guarded([this] {
        // FillGrid runs before the location list is filled, while no location is chosen, so it
        // shows only the header row.
        FillGrid();
        fillList(cmbLocation, Locations::names());
    });
}

void frmInventoryAdjustment::FillGrid()
{
    // Whatever was typed or loaded is dropped with the rows; a loaded count stays waiting
    // in its table for a later load.
    clearCountMark();
    // m_onHand is rebuilt with the rows, so afterEditRule looks up each item's on-hand as it is
    // listed now.
    m_onHand.clear();
    QList<GridRow> rows;
    const QString location = cmbLocation->currentText();
    // With no location chosen, the grid keeps just its header.
    if (!location.isEmpty()) {
        const std::vector<Adjustments::GridItem> items = Adjustments::activeItemsAt(location);
        const QString zero = QStringLiteral("0");
        rows.reserve(qsizetype(items.size()));
        m_onHand.reserve(qsizetype(items.size()));
        for (const Adjustments::GridItem &i : items) {
            // Each row is keyed by the item id, which LoadBCCount and SaveAdjustment read back
            // through rowKey.
            rows.append(
                {{i.name, QString::number(i.quantity), zero, zero, QString::number(i.id), i.description, i.category, i.vendor},
                    i.id});
            m_onHand.insert(i.id, i.quantity);
        }
    }
    fillGrid(vsfgItems, columns(), std::move(rows));
}

void frmInventoryAdjustment::afterEditRule(int row)
{
    // A readable adjustment is written back in its normalised form, and the new on-hand becomes
    // the listed on-hand plus it: on-hand 12 and "-3" give 9. Unreadable text puts 0 back in the
    // adjustment cell.
    const std::optional<qint32> adjustment = Adjustments::parseAdjustment(vsfgItems->textMatrix(row, ColAdjustment));
    if (adjustment) {
        vsfgItems->setTextMatrix(row, ColAdjustment, QString::number(*adjustment));
        vsfgItems->setTextMatrix(row, ColNewOnHand, QString::number(m_onHand.value(qint32(vsfgItems->rowKey(row))) + *adjustment));
    } else {
        vsfgItems->setTextMatrix(row, ColAdjustment, QStringLiteral("0"));
    }
    // Column widths follow the new texts.
    vsfgItems->autoSize();
}

void frmInventoryAdjustment::clearCountMark()
{
    // Allows another load, since btnLoadBCInventoryCount_Click refuses while m_BCCountLoaded is
    // true.
    m_BCCountLoaded = false;
    m_BCCountDate.clear();
    m_count = {};
}

void frmInventoryAdjustment::btnLoadBCInventoryCount_Click()
{
    // One count per adjustment: the mark is cleared only by a save, a refill of the grid or a
    // failed load. The answer to the OK/Cancel box is not read.
    if (m_BCCountLoaded) {
        Msg::show(QStringLiteral("You can only load one BC Inventory Count before saving the adjustment and creating a new one."),
            QStringLiteral("Cannot Load More Than One Count"), Msg::Buttons::OKCancel);
        return;
    }
    // Without a location the grid is empty: every counted item would be refused as inactive.
    if (cmbLocation->currentText().isEmpty()) {
        Msg::show(
            QStringLiteral("You must select a location before loading a BC Inventory Count."), QStringLiteral("Select Location"));
        return;
    }
    // Nothing opens when the main window is not up.
    if (!MainWindow::isUp())
        return;
    // This window stays disabled while the dialog is open, so there is only ever one.
    guarded([this] {
        auto *dialog = new frmBCInventoryCount;
        // setOwner disables this form until the dialog closes.
        dialog->setOwner(this);
        // The connection has this form as its context, so it ends if the form is destroyed first.
        connect(dialog, &frmBCInventoryCount::countChosen, this, [this](const QString &countDate) {
            guarded([this, countDate] {
                // The mark is set before the load so that LoadBCCount reads the chosen date.
                SetBCCountLoaded(countDate);
                LoadBCCount();
            });
        });
        MainWindow::addChild(dialog);
    });
}

void frmInventoryAdjustment::SetBCCountLoaded(const QString &countDate)
{
    m_BCCountLoaded = true;
    m_BCCountDate = countDate;
    m_count = {};
}

void frmInventoryAdjustment::LoadBCCount()
{
    std::vector<Adjustments::CountRow> rows;
    // A failed read clears the mark again, so another load is allowed, and rethrows for guarded to
    // report.
    try {
        rows = Adjustments::countRows(m_BCCountDate);
    } catch (...) {
        clearCountMark();
        throw;
    }
    QHash<qint64, int> gridRowOf;
    QSet<qint32> listed;
    // Row 0 is the header; each item row's key is its item id.
    for (int g = 1; g < vsfgItems->rows(); ++g) {
        gridRowOf.insert(vsfgItems->rowKey(g), g);
        listed.insert(qint32(vsfgItems->rowKey(g)));
    }
    // applyCount gets the counted rows and the ids of the listed items, and splits the rows into
    // those applied and those not applied.
    const Adjustments::CountApplied count = Adjustments::applyCount(rows, listed);
    // Not applied, so kept: once the item is active, a later load counts it.
    for (const Adjustments::CountRow &r : count.notApplied)
        Msg::show(QStringLiteral("The Item: %1 with scanned qty: %2 was NOT found in the grid. The item must be inactive. "
                                 "You must activate the item before ajusting its quantity.")
                      .arg(r.itemName, QString::number(r.qty)),
            QStringLiteral("Item Inactive"));
    m_count.rows = count.applied;
    // Several rows of one item are one count of it: their sum replaces the on-hand once.
    for (auto c = count.counted.cbegin(); c != count.counted.cend(); ++c) {
        // Records, for the save, the on-hand the adjustment is worked out against.
        m_count.onHand.insert(c.key(), m_onHand.value(c.key()));
        const int g = gridRowOf.value(c.key());
        // Adds the count's difference to whatever was already typed. Typed 2, counted 15 and
        // on-hand 12 give 2 + 15 - 12 = 5, and afterEditRule then shows a new on-hand of 17.
        const qint64 adjustment = leadingInteger(vsfgItems->textMatrix(g, ColAdjustment)) + c.value() - m_onHand.value(c.key());
        vsfgItems->setTextMatrix(g, ColAdjustment, QString::number(adjustment));
        afterEditRule(g);
        vsfgItems->setRowBackColor(g, kCountedRow);
    }
}

void frmInventoryAdjustment::btnSave_Click()
{
    guarded([this] { SaveAdjustment(); });
}

void frmInventoryAdjustment::SaveAdjustment()
{
    // Permission is checked before anything is read or saved.
    if (!permitted(QStringLiteral("Inventory Adjustment")))
        return;
    const QString description = txtAdjDesc->toPlainText();
    if (description.isEmpty()) {
        Msg::show(QStringLiteral("Description is a required fields"), QStringLiteral("Required Fields"));
        return;
    }
    const QString location = cmbLocation->currentText();
    QList<Adjustments::Line> lines;
    // Rows with a zero or unreadable adjustment are left out of the save and are hidden when
    // printing.
    QList<int> unchanged;
    for (int r = 1; r < vsfgItems->rows(); ++r) {
        const qint32 adjustment = Adjustments::parseAdjustment(vsfgItems->textMatrix(r, ColAdjustment)).value_or(0);
        if (adjustment == 0) {
            unchanged << r;
            continue;
        }
        // Each line carries the item id from the row key and the signed adjustment.
        lines << Adjustments::Line{qint32(vsfgItems->rowKey(r)), adjustment};
    }

    // The count is passed only while one is loaded. An exception here goes to guarded before the
    // mark is cleared, so the form keeps its rows and count for another try.
    Adjustments::save(dtDate->date(), location, description, lines, m_BCCountLoaded ? m_count : Adjustments::LoadedCount());
    clearCountMark();

    if (chkPrint->isChecked()) {
        // A printing failure is reported by its own guarded, so ResetForm still runs.
        guarded([&] {
            for (int r : std::as_const(unchanged))
                vsfgItems->setRowHiddenAt(r, true);
            // The title is today's short date, two spaces, a dash and the description.
            printGridWithDialog(
                vsfgItems, shortDate(Clock::today()) + QStringLiteral("  - ") + description, QPageLayout::Portrait);
        });
    }
    ResetForm();
}

void frmInventoryAdjustment::ResetForm()
{
    dtDate->setDate(Clock::today());
    {
        // The location is cleared with its signals blocked, so FillGrid runs once, explicitly,
        // with no location.
        const QSignalBlocker block(cmbLocation);
        cmbLocation->setCurrentIndex(-1);
    }
    txtAdjDesc->clear();
    FillGrid();
}

void frmInventoryAdjustment::showEvent(QShowEvent *event)
{
    ChildForm::showEvent(event);
    // Widening happens on the first show only.
    if (m_widened)
        return;
    m_widened = true;
    // Wide enough for the check box's caption in this font.
    const int missing = chkPrint->geometry().right() + twips(120) - width();
    QWidget *outer = subWindow() ? static_cast<QWidget *>(subWindow()) : this;
    if (missing > 0)
        outer->resize(outer->width() + missing, outer->height());
}

void frmInventoryAdjustment::resizeEvent(QResizeEvent *event)
{
    ChildForm::resizeEvent(event);
    QWidget *outer = subWindow() ? static_cast<QWidget *>(subWindow()) : this;
    // A minimized window keeps the sizes it had.
    if (outer->isMinimized())
        return;
    // In twips, from the window's outer size; nothing moves, the frame and grid stretch.
    const int w = outer->width() * 15, h = outer->height() * 15;
    // The frame is 300 twips narrower than the window and the grid 200 narrower than the frame. A
    // window 515 pixels wide gives 7725 twips, a frame of 7425 and a grid of 7225.
    if (w - 300 > 0) {
        Frame2->resize(twips(w - 300), Frame2->height());
        if (w - 300 - 200 > 0)
            vsfgItems->resize(twips(w - 300 - 200), vsfgItems->height());
    }
    // The frame is 2400 twips shorter than the window and the grid 750 shorter than the frame;
    // each size changes only while the result stays positive.
    if (h - 2400 > 0) {
        Frame2->resize(Frame2->width(), twips(h - 2400));
        if (h - 2400 - 750 > 0)
            vsfgItems->resize(vsfgItems->width(), twips(h - 2400 - 750));
    }
}
