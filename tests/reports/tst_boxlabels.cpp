// Box labels of orders, purchase orders and chosen items, and the showroom tags: the work
// tables, the label windows and the label pages (barcodes read back from a rendered page).
#include "Fixture.h"
#include "ReportWindows.h"
#include "ReportRecorder.h"
#include "SalesData.h"

#include "db/Database.h"
#include "platform/ChildForm.h"
#include "platform/FileDialogs.h"
#include "platform/core/AppState.h"
#include "platform/report/ReportPainter.h"
#include "reports/BCMod.h"
#include "reports/core/BoxLabels.h"
#include "reports/frmItemInvTagReport.h"
#include "reports/frmPOBCLabels.h"
#include "reports/frmShipBCLabels.h"
#include "reports/Viewer.h"
#include "purchasing/frmVendorEntry.h"
#include "shell/MDI.h"
#include "platform/TypeAhead.h"

#include <QBuffer>
#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QTemporaryDir>

using Msg::Answer;

namespace {
// Runs the insert and returns the new row's ID.
qint64 insert(const QString &sql, const QVariantList &binds = {})
{
    return db::lastInsertId(db::exec(sql, binds));
}

// Width is always '20', Depth is NULL and Weight is 12.5. The vendor part number is "VP-" followed
// by the name, and Height is passed as text such as "36 in".
qint64 item(const QString &name, const QVariant &height = QString(), const QVariant &cubes = {}, int inactive = 0)
{
    return insert(QStringLiteral("INSERT INTO Item (Name, Description, VendorPartNumber, Height, Width, Depth, Cubes, Weight, "
                                 "Inactive) VALUES (?, ?, 'VP-' || ?, ?, '20', NULL, ?, 12.5, ?)"),
        {name, name + QStringLiteral(" desc"), name, height, cubes, inactive});
}

// Joins each row's columns with '|' in query order; a NULL comes out as an empty cell.
QStringList rows(const QString &sql)
{
    QStringList out;
    QSqlQuery q = db::exec(sql);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << q.value(i).toString();
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

qint64 count(const char *table)
{
    return db::scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)).toLongLong();
}

// Builds a small blue PNG for the tag image column.
QByteArray png()
{
    QImage img(10, 10, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

qint64 purchaseOrder(const QString &status)
{
    return insert(
        QStringLiteral("INSERT INTO PurchaseOrder (Vendor, Status, PODate) VALUES ('Maker', ?, '2026-10-05')"), {status});
}
} // namespace

class tst_boxlabels : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

private slots:
    void initTestCase() { fx::initTestCase(); }
    // Each test starts as Admin; tests that need a limited user log in again.
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        fx::loginAs(QStringLiteral("Admin"));
    }
    void cleanup() { m_db.reset(); }

    void orderLabelsOnePerOpenUnit()
    {
        // Apostrophes in the item name check that names pass into the work table unchanged.
        const qint64 table = item(QStringLiteral("O'Brien 6' Table"), QStringLiteral("36 in"));
        const qint64 o = sales::addOrder(10);
        db::exec(
            QStringLiteral("UPDATE Orders SET OrderNumber = 'PO-9', ShipTo = 'Dock', ShipToCity = 'Dayton' WHERE ID = ?"), {o});
        sales::addLine(o, 2, 5, table, 2, QStringLiteral("O'Brien 6' Table"));
        sales::addLine(o, 1, 3, table, 3, QStringLiteral("O'Brien 6' Table")); // fully shipped
        fx::ReportRecorder rec;
        BCMod::PrintOrderBoxLabels(qint32(o));
        // Height "36 in" becomes 36, while the NULL Depth and missing Cubes become 0.
        const QString row = QStringLiteral(
            "%1|2|2026-12-01|PO-9|Acme|Dock|Dayton|%2|O'Brien 6' Table|O'Brien 6' Table desc|36|20|0|0|12.5")
                                .arg(o)
                                .arg(table);
        QCOMPARE(rows(QStringLiteral("SELECT OrderID, OrderLineNumber, OrderDate, CustOrderNumber, CustomerName, ShipTo, "
                                     "ShipToCity, ItemID, ItemName, ItemDescription, Height, Width, Depth, Cubes, Weight "
                                     "FROM tmpItemBoxLabelRptShip")),
            (QStringList{row, row, row}));
        QCOMPARE(rec.last().layout, QStringLiteral("crptItemBoxLabelRptShip"));
        // One label per page, so three rows give three pages, each with the item's barcode and the
        // order number's barcode.
        QCOMPARE(rec.last().doc->pages().pageCount(), 3);
        const auto barcodes = rec.last().doc->pages().itemsNamed(QStringLiteral("ItemIDBarcode"));
        QCOMPARE(barcodes.size(), size_t(3));
        QCOMPARE(barcodes[0]->barcode, QString::number(table));
        QCOMPARE(rec.last().doc->pages().itemsNamed(QStringLiteral("DocumentNumberBarcode"))[0]->barcode, QString::number(o));

        // A second order's run leaves only its own rows.
        const qint64 other = sales::addOrder(5);
        sales::addLine(other, 1, 1, table, 0, QStringLiteral("X"));
        BCMod::PrintOrderBoxLabels(qint32(other));
        QCOMPARE(rows(QStringLiteral("SELECT OrderID FROM tmpItemBoxLabelRptShip")), QStringList{QString::number(other)});
    }

    void purchaseOrderLabelsUseTheLinesVendorPartNumber()
    {
        const qint64 chair = item(QStringLiteral("Chair"));
        const qint64 po = purchaseOrder(QStringLiteral("Open"));
        db::exec(QStringLiteral(
                     "INSERT INTO PurchaseOrderItems (PO, ItemNumber, Item, ItemName, VendorPartNumber, Quantity, Received) "
                     "VALUES (?, 1, ?, 'Chair', 'LINE-VP', 4, 1), (?, 2, ?, 'Chair', 'LINE-VP', 4, 4)"),
            {po, chair, po, chair});
        fx::ReportRecorder rec;
        BCMod::PrintPOBoxLabels(qint32(po));
        // The vendor part number comes from the PO line ("LINE-VP"), not from the item
        // ("VP-Chair").
        const QString row = QStringLiteral("%1|1|2026-10-05|%2|Chair|LINE-VP").arg(po).arg(chair);
        QCOMPARE(rows(QStringLiteral(
                     "SELECT PONumber, POLineNumber, PODate, ItemID, ItemName, VendorPartNumber FROM tmpItemBoxLabelRptPO")),
            (QStringList{row, row, row}));
        QCOMPARE(rec.last().layout, QStringLiteral("crptItemBoxLabelRptPO"));
        QCOMPARE(rec.last().doc->pages().pageCount(), 3);
    }

    void chosenItemQuantities_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<int>("shipStyle");
        QTest::addColumn<int>("poStyle");
        // These rows fit rounding half to even for the ship style (3.5→4, 2.5→2, 0.5→0) and
        // dropping the fraction for the PO style (3.5→3).
        QTest::newRow("3.5") << "3.5" << 4 << 3;
        QTest::newRow("2.5") << "2.5" << 2 << 2;
        QTest::newRow("0.5") << "0.5" << 0 << 0;
        // A leading number is read and the rest ignored; text with no number counts as 0.
        QTest::newRow("2 boxes") << "2 boxes" << 2 << 2;
        QTest::newRow("no number") << "x" << 0 << 0;
    }

    void chosenItemQuantities()
    {
        QFETCH(QString, quantity);
        QFETCH(int, shipStyle);
        QFETCH(int, poStyle);
        QCOMPARE(BoxLabels::shipStyleCount(quantity), qint64(shipStyle));
        QCOMPARE(BoxLabels::poStyleCount(quantity), qint64(poStyle));
    }

    void chosenItemsBothStyles()
    {
        // Items numbered 12, 40 and 7, chosen in that order.
        db::exec(QStringLiteral(
            "INSERT INTO Item (ID, Name, Height, Cubes, VendorPartNumber) VALUES "
            "(12, 'Mirror', '', NULL, 'M-1'), (40, 'Armoire', '36 in', 2.5, 'A-1'), (7, 'Table', NULL, 1, 'T-1')"));
        fx::ReportRecorder rec;
        // A quantity of 2 for three items gives six rows.
        BCMod::PrintItemBoxLabelsPO({12, 40, 7}, QStringLiteral("2"));
        QCOMPARE(rows(QStringLiteral("SELECT ItemName, Height, Cubes, PONumber, POLineNumber, PODate, VendorPartNumber "
                                     "FROM tmpItemBoxLabelRptPO"))
                     .size(),
            6);
        QStringList names;
        for (const report::Item *it : rec.last().doc->pages().itemsNamed(QStringLiteral("ItemName")))
            names << it->text;
        // Pages follow item name, not the order in which the items were chosen.
        QCOMPARE(names, (QStringList{"Armoire", "Armoire", "Mirror", "Mirror", "Table", "Table"}));
        // An empty or NULL Height and a NULL Cubes become 0, and the PO number and line are 0
        // because there is no purchase order.
        QCOMPARE(rows(QStringLiteral("SELECT DISTINCT ItemName, Height, Cubes, PONumber, POLineNumber, PODate, VendorPartNumber "
                                     "FROM tmpItemBoxLabelRptPO ORDER BY ItemName")),
            (QStringList{"Armoire|36|2.5|0|0|2026-12-13|A-1", "Mirror|0|0|0|0|2026-12-13|M-1", "Table|0|1|0|0|2026-12-13|T-1"}));
        // No order barcode on chosen-item labels.
        QVERIFY(rec.last().doc->pages().itemsNamed(QStringLiteral("DocumentNumberBarcode")).empty());

        // "3.5" rounds to 4 labels per item, giving 12 rows. The order fields hold 0 and NA, and
        // ShipTo is NULL.
        BCMod::PrintItemBoxLabelsShip({12, 40, 7}, QStringLiteral("3.5"));
        QCOMPARE(count("tmpItemBoxLabelRptShip"), 12);
        QCOMPARE(rows(QStringLiteral("SELECT DISTINCT OrderID, OrderLineNumber, OrderDate, CustOrderNumber, CustomerName, "
                                     "CASE WHEN ShipTo IS NULL THEN 1 ELSE 0 END FROM tmpItemBoxLabelRptShip")),
            QStringList{"0|0|2026-12-13|NA|NA|1"});
    }

    void tooManyLabelsAreRefusedAndWriteNothing()
    {
        const qint64 chair = item(QStringLiteral("Chair"));
        // A valid run leaves two rows, so the refused run can be seen to touch nothing.
        BCMod::PrintItemBoxLabelsPO({qint32(chair)}, QStringLiteral("2"));
        fx::ScriptedMessages msgs;
        fx::ReportRecorder rec;
        msgs.expect(
            Answer::OK, QStringLiteral("You cannot print more than 32767 labels at once."), QStringLiteral("Invalid Selection"));
        // One more than the 32767 limit is refused before any work: no report runs and the two
        // earlier rows remain.
        BCMod::PrintItemBoxLabelsPO({qint32(chair)}, QStringLiteral("32768"));
        QVERIFY(rec.runs.isEmpty());
        QCOMPARE(count("tmpItemBoxLabelRptPO"), 2);
    }

    void shipmentLabelWindow()
    {
        const qint64 chair = item(QStringLiteral("Chair"));
        const qint64 open = sales::addOrder(1);
        sales::addLine(open, 1, 3, chair, 0, QStringLiteral("Chair"));
        const qint64 partly = sales::addOrder(1, QStringLiteral("Partially Shipped"));
        sales::addOrder(1, QStringLiteral("Fully Shipped"));
        // A user with no permissions at all.
        const int user = fx::loginAs(QStringLiteral("User"), {}, QStringLiteral("clerk"));
        fx::ScriptedMessages msgs;
        fx::ReportRecorder rec;
        m_db->mdi()->runCommand(QStringLiteral("ShipmentBCLabels"));
        auto *w = qobject_cast<frmShipBCLabels *>(m_db->mdi()->findWindow(QStringLiteral("frmShipBCLabels")));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Shipment Barcode Labels"));
        // The fully shipped order is left out, and the most recent order is listed first.
        QCOMPARE(w->cmbOrders->count(), 2);
        QCOMPARE(w->cmbOrders->itemText(0), QString::number(partly));
        QCOMPARE(w->cmbOrders->currentIndex(), -1);
        // The permission comes before the empty choice.
        msgs.expect(
            Answer::OK, QStringLiteral("You do not have permission to run this report."), QStringLiteral("Invalid Permission"));
        w->btnOK->click();
        QCOMPARE(msgs.seen().last().icon, Msg::Icon::Exclamation);
        fx::grant(user, QStringLiteral("Order Entry"));
        msgs.expect(Answer::OK, QStringLiteral("You must select an Order."), QStringLiteral("Invalid Selection"));
        w->btnOK->click();
        // Index 1 is the open order; its three unshipped units give three pages.
        w->cmbOrders->setCurrentIndex(1);
        w->btnOK->click();
        QCOMPARE(rec.runs.size(), 1);
        QCOMPARE(rec.last().doc->pages().pageCount(), 3);
        QCOMPARE(rec.last().doc->pages().itemsNamed(QStringLiteral("ItemIDBarcode")).size(), size_t(3));
    }

    void purchaseOrderLabelWindow()
    {
        purchaseOrder(QStringLiteral("Closed"));
        const qint64 po = purchaseOrder(QStringLiteral("Open"));
        const int user = fx::loginAs(QStringLiteral("User"), {}, QStringLiteral("buyer"));
        fx::ScriptedMessages msgs;
        m_db->mdi()->runCommand(QStringLiteral("POBCLabels"));
        auto *w = qobject_cast<frmPOBCLabels *>(m_db->mdi()->findWindow(QStringLiteral("frmPOBCLabels")));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("PO Barcode Labels"));
        // Only the open purchase order is listed.
        QCOMPARE(w->cmbOrders->count(), 1);
        QCOMPARE(w->cmbOrders->itemText(0), QString::number(po));
        msgs.expect(
            Answer::OK, QStringLiteral("You do not have permission to run this report."), QStringLiteral("Invalid Permission"));
        w->btnOK->click();
        fx::grant(user, QStringLiteral("Purchase Order Entry"));
        msgs.expect(Answer::OK, QStringLiteral("You must select a Purchase Order."), QStringLiteral("Invalid Selection"));
        w->btnOK->click();
        // The window stays open after both refusals.
        QVERIFY(m_db->mdi()->findWindow(QStringLiteral("frmPOBCLabels")));
    }

    void itemLabelWindow()
    {
        item(QStringLiteral("Bed"));
        // The inactive item is listed too, which is why the count is 2.
        item(QStringLiteral("Old"), QString(), {}, 1);
        fx::ScriptedMessages msgs;
        fx::ReportRecorder rec;
        // The shell is shown and exposed so that moving the focus really sends the focus-out the
        // quantity box checks on.
        m_db->mdi()->show();
        m_db->mdi()->runCommand(QStringLiteral("BoxLabel"));
        auto *w = qobject_cast<frmItemInvTagReport *>(m_db->mdi()->findWindow(QStringLiteral("frmItemInvTagReport")));
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(m_db->mdi()));
        QCOMPARE(w->lstItem->count(), 2);
        QVERIFY(w->optPO->isChecked());
        w->btnSelectAll->click();
        QCOMPARE(w->lstItem->item(1)->checkState(), Qt::Checked);
        w->btnSelectNone->click();
        QCOMPARE(w->lstItem->item(0)->checkState(), Qt::Unchecked);

        // The quantity box warns when it loses the focus with no number, and keeps the text.
        w->txtQty->setFocus();
        QTest::keyClicks(w->txtQty, QStringLiteral("two"));
        msgs.expect(Answer::OK, QStringLiteral("You must enter a number in this field."), QStringLiteral("Invalid Entry"));
        w->btnSelectAll->setFocus();
        QCOMPARE(w->txtQty->text(), QStringLiteral("two"));
        QVERIFY(!msgs.pendingExpectations());

        w->btnSelectNone->click();
        w->txtQty->setText(QStringLiteral("2"));
        msgs.expect(
            Answer::OK, QStringLiteral("You must select an Item and specify a quantity."), QStringLiteral("Invalid Selection"));
        w->btnOK->click();
        w->lstItem->item(0)->setCheckState(Qt::Checked);
        w->optShip->setChecked(true);
        w->btnOK->click();
        QCOMPARE(rec.last().layout, QStringLiteral("crptItemBoxLabelRptShip"));
        // The ship style with quantity 2 for one item gives two rows.
        QCOMPARE(count("tmpItemBoxLabelRptShip"), 2);
    }

    // Labels previewed in the Report Viewer and exported to PDF leave nothing open: a vendor
    // saved afterwards is committed, another connection sees it and the labels, and can take
    // the write lock.
    void labelsExportedToPdfLeaveLaterSavesCommitted()
    {
        item(QStringLiteral("Bed"));
        fx::ScriptedMessages msgs;
        // The preview shows two labels, one per page.
        QVERIFY(fx::previewBoxLabels(m_db->mdi()));
        Viewer *viewer = Viewer::instance();
        QVERIFY(viewer);
        QCOMPARE(viewer->pageCount(), 2);

        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("labels.pdf"));
        // The save dialog is replaced by a handler returning the temporary path, and the previous
        // handler is restored right after.
        auto previous = FileDialogs::setSaveHandler(
            [&](QWidget *, const QString &, const QString &, const QString &) { return pdf; });
        QAction *exportPdf = nullptr;
        for (QAction *a : viewer->actions())
            if (a->text() == QLatin1String("Export PDF..."))
                exportPdf = a;
        QVERIFY(exportPdf);
        exportPdf->trigger();
        FileDialogs::setSaveHandler(previous);
        QVERIFY(QFileInfo(pdf).size() > 0);
        viewer->closeForm();
        // Deferred deletes are delivered at once, so the closed viewer is destroyed and its
        // instance becomes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Viewer::instance());

        m_db->mdi()->runCommand(QStringLiteral("VendorEntry"));
        auto *v = qobject_cast<frmVendorEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmVendorEntry")));
        QVERIFY(v);
        QTest::keyClicks(v->cmbName->lineEdit(), QStringLiteral("Zed Furniture"));
        v->btnSave->click();
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('|'))));
        // A vendor saved after the export leaves no transaction open.
        QVERIFY(!db::inTransaction());

        // Another workstation sees the vendor; on the server the label rows are this
        // workstation's own.
        QCOMPARE(fx::otherConnectionScalar(QStringLiteral("SELECT COUNT(*) FROM Vendor WHERE Name = 'Zed Furniture'")).toInt(), 1);
        if (fx::onServer())
            return;
        // Another workstation's view of the file: the work table's rows, and no lock held.
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other"));
            other.setDatabaseName(m_db->file());
            // A busy timeout of 0 makes BEGIN IMMEDIATE fail at once, rather than wait, if this
            // workstation still holds a write lock.
            other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=0"));
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Vendor WHERE Name = 'Zed Furniture'")) && q.next());
            QCOMPARE(q.value(0).toInt(), 1);
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM tmpItemBoxLabelRptShip")) && q.next());
            QCOMPARE(q.value(0).toInt(), 2);
            // The read statement is finished first so it does not hold the file while the lock is
            // taken.
            q.finish();
            QVERIFY2(q.exec(QStringLiteral("BEGIN IMMEDIATE")), qPrintable(q.lastError().text()));
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
        }
        // Called after the block so the QSqlDatabase and QSqlQuery objects are already gone.
        QSqlDatabase::removeDatabase(QStringLiteral("other"));
    }

    // Both number lists search from the top as keys are typed; "Ok" prints the chosen number's labels.
    void labelWindowsSearchAsKeysAreTyped()
    {
        const qint64 chair = item(QStringLiteral("Chair"));
        for (int id : {12, 15}) {
            db::exec(
                QStringLiteral("INSERT INTO Orders (ID, Customer, Status, OrderDate) VALUES (?, 'Acme', 'Open', '2026-12-01')"),
                {id});
            db::exec(QStringLiteral(
                         "INSERT INTO PurchaseOrder (PO, Vendor, Status, PODate) VALUES (?, 'Maker', 'Open', '2026-10-05')"),
                {id});
        }
        sales::addLine(12, 1, 2, chair, 0, QStringLiteral("Chair"));
        db::exec(QStringLiteral("INSERT INTO PurchaseOrderItems (PO, ItemNumber, Item, ItemName, Quantity, Received) "
                                "VALUES (12, 1, ?, 'Chair', 3, 0)"),
            {chair});
        AppState::CompanySettings.KeyPressDelay = 1;
        fx::ReportRecorder rec;
        for (const auto &[command, className] :
            {std::pair{"ShipmentBCLabels", "frmShipBCLabels"}, std::pair{"POBCLabels", "frmPOBCLabels"}}) {
            m_db->mdi()->runCommand(QLatin1String(command));
            ChildForm *w = m_db->mdi()->findWindow(QLatin1String(className));
            QVERIFY(w);
            auto *numbers = fx::find<QComboBox>(w, QStringLiteral("cmbOrders"));
            // The higher number is listed first.
            QCOMPARE(numbers->itemText(0), QStringLiteral("15"));
            QCOMPARE(fx::typeFirstLetterAt(numbers, QStringLiteral("15")), QStringLiteral("15")); // a plain list steps on to 12
            // The typed buffer is cleared so that "12" starts a fresh search.
            TypeAhead::resetTypeAhead();
            numbers->setCurrentIndex(-1);
            QTest::keyClicks(numbers, QStringLiteral("12"));
            QCOMPARE(numbers->currentText(), QStringLiteral("12"));
            fx::find<QPushButton>(w, QStringLiteral("btnOK"))->click();
        }
        QCOMPARE(rec.runs.size(), 2);
        QCOMPARE(rec.runs[0].layout, QStringLiteral("crptItemBoxLabelRptShip"));
        // Order 12 has two units, giving two pages; purchase order 12 has three unreceived units,
        // giving three.
        QCOMPARE(rec.runs[0].doc->pages().pageCount(), 2);
        QCOMPARE(rows(QStringLiteral("SELECT DISTINCT OrderID FROM tmpItemBoxLabelRptShip")), QStringList{QStringLiteral("12")});
        QCOMPARE(rec.runs[1].layout, QStringLiteral("crptItemBoxLabelRptPO"));
        QCOMPARE(rec.runs[1].doc->pages().pageCount(), 3);
        QCOMPARE(rows(QStringLiteral("SELECT DISTINCT PONumber FROM tmpItemBoxLabelRptPO")), QStringList{QStringLiteral("12")});
    }

    void labelBarcodeReadsBackFromTheRenderedPage()
    {
        db::exec(QStringLiteral("INSERT INTO Item (ID, Name) VALUES (4711, 'Chair')"));
        fx::ReportRecorder rec;
        BCMod::PrintItemBoxLabelsPO({4711}, QStringLiteral("1"));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("label.pdf"));
        // The page goes to a PDF, pdftoppm rasterises it to one PNG at 200 dpi, and zbarimg must
        // read the barcode back as the item ID. Both tools must be installed.
        QVERIFY(report::writePdf(rec.last().doc->pages(), QStringLiteral("Labels"), pdf));
        QProcess raster;
        raster.start(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                                                     QStringLiteral("-singlefile"), pdf, dir.filePath(QStringLiteral("label"))});
        QVERIFY(raster.waitForFinished(60000));
        QProcess zbar;
        zbar.start(QStringLiteral("zbarimg"),
            {QStringLiteral("--raw"), QStringLiteral("-q"), dir.filePath(QStringLiteral("label.png"))});
        QVERIFY(zbar.waitForFinished(60000));
        QCOMPARE(QString::fromUtf8(zbar.readAllStandardOutput()).trimmed(), QStringLiteral("4711"));
    }

    void showroomTags()
    {
        const qint64 b = item(QStringLiteral("B Sofa"));
        // Inactive set to 1 and Inactive left NULL both keep an item off the tags, and the
        // remaining tags are sorted by name.
        item(QStringLiteral("A Gone"), QString(), {}, 1);
        db::exec(QStringLiteral("INSERT INTO Item (Name, Inactive) VALUES ('C Blank', NULL)"));
        const qint64 a = item(QStringLiteral("A Chair"));
        db::exec(QStringLiteral("UPDATE Item SET ImageBlob = ?"), {png()});
        db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor) VALUES (?, 'Main', 4, 4)"), {a});
        fx::ReportRecorder rec;
        m_db->mdi()->runCommand(QStringLiteral("InventoryTags"));
        QCOMPARE(rec.last().layout, QStringLiteral("crptInventoryTags"));
        const auto &doc = *rec.last().doc;
        QCOMPARE(doc.pages().pageCount(), 2);
        QStringList names, spokenFor;
        for (const report::Item *it : doc.pages().itemsNamed(QStringLiteral("Name")))
            names << it->text;
        QCOMPARE(names, (QStringList{"A Chair", "B Sofa"}));
        for (int r = 0; r < doc.data().rowCount(); ++r)
            spokenFor << doc.data().value(r, doc.layout().fieldIndex(QStringLiteral("SpokenFor"))).toString();
        // The stored SpokenFor of 4 does not reach the tag data; both rows show 0.
        QCOMPARE(spokenFor, (QStringList{"0", "0"}));
        QCOMPARE(doc.pages().itemsNamed(QStringLiteral("ImageBlob")).size(), size_t(2));
        const auto codes = doc.pages().itemsNamed(QStringLiteral("ItemIDBarcode"));
        QCOMPARE(codes.size(), size_t(2));
        // The second tag is B Sofa's, so its barcode carries that ID.
        QCOMPARE(codes[1]->barcode, QString::number(b));
        // The tag page is wider than it is tall.
        QVERIFY(doc.layout().pageSizePoints().width() > doc.layout().pageSizePoints().height());
    }
};

QTEST_MAIN(tst_boxlabels)
#include "tst_boxlabels.moc"
