// The stock reports and the item listings: their windows, statements and pages.
#include "Fixture.h"
#include "ReportRecorder.h"
#include "SalesData.h"

#include "db/Database.h"
#include "inventory/core/ItemSearch.h"
#include "inventory/frmItemNavigator.h"
#include "platform/ChildForm.h"
#include "platform/Grid.h"
#include "platform/core/AppState.h"
#include "platform/report/ReportPainter.h"
#include "reports/Reports.h"
#include "reports/frmAvailableInventoryReport.h"
#include "reports/frmItemHistoryReport.h"
#include "reports/frmItemPriceListReport.h"
#include "reports/frmReorderReport.h"
#include "shell/MDI.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

using Msg::Answer;

namespace {
qint64 insert(const QString &sql, const QVariantList &binds = {})
{
    // Runs the statement with its positional binds and returns the key the database gave the new
    // row, so tests can link later rows to it.
    return db::lastInsertId(db::exec(sql, binds));
}

// Adds one Item row with a reorder point of 4 and returns its ID; with no category the bind is a
// null string, and the third argument 1 marks the item inactive, as with Bench, Never Stocked, Old
// and Arm Chair below.
qint64 item(const QString &name, const QString &category = QString(), int inactive = 0)
{
    return insert(QStringLiteral("INSERT INTO Item (Name, Category, Inactive, ReorderPoint) VALUES (?, ?, ?, 4)"),
        {name, category, inactive});
}

// Adds one ItemLocation row for the item at the named location, holding on hand, spoken-for
// (committed) and on-order counts; each call is one item at one location.
void stock(qint64 item, const QString &location, int quantity, int spokenFor, int onOrder)
{
    db::exec(QStringLiteral("INSERT INTO ItemLocation (Item, Location, Quantity, SpokenFor, OnOrder) VALUES (?, ?, ?, ?, ?)"),
        {item, location, quantity, spokenFor, onOrder});
}

// Encodes a solid red 12 by 12 image as PNG bytes in memory, giving the price list an ImageBlob to
// draw.
QByteArray png()
{
    QImage img(12, 12, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// Reads one field from every data row of the report, found by the layout's field index, as
// strings; this is what the query returned, not what was printed on the pages, so a null value
// comes back as an empty string here.
QStringList column(const report::ReportDocument &doc, const QString &field)
{
    QStringList out;
    const int f = doc.layout().fieldIndex(field);
    for (int r = 0; r < doc.data().rowCount(); ++r)
        out << doc.data().value(r, f).toString();
    return out;
}

using fx::itemTexts;

// Checks each row whose text is in the list and leaves the other rows as they are, so two calls
// add up to two ticked items rather than the second replacing the first.
void tick(QListWidget *list, const QStringList &texts)
{
    for (int i = 0; i < list->count(); ++i)
        if (texts.contains(list->item(i)->text()))
            list->item(i)->setCheckState(Qt::Checked);
}
} // namespace

// Every test gets a fresh TestDb from init, which cleanup drops, so no rows, grants or logins
// carry from one test to the next.
class tst_stockreports : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // Runs a menu command through the MDI shell, then looks up the window it opened by class name;
    // the result is null when the command opened nothing, for example after a permission refusal,
    // or when the window found is not a W, since qobject_cast returns null on a mismatch.
    template <class W> W *open(const char *command, const char *className)
    {
        m_db->mdi()->runCommand(QLatin1String(command));
        return qobject_cast<W *>(m_db->mdi()->findWindow(QLatin1String(className)));
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    // The three locations go in as A, B, C in that order; tests rely on it, taking index 0 as A
    // and index 2 as C in the lists, and finding "A" as the first entry.
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        for (const char *l : {"A", "B", "C"})
            db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {QLatin1String(l)});
    }
    // Dropping the database here is what lets the next init start empty.
    void cleanup() { m_db.reset(); }

    void itemHistoryWindow()
    {
        // Only Chair is chosen later; Bench is inactive, yet the item list still holds both,
        // giving the count of 2 checked below.
        const qint64 chair = item(QStringLiteral("Chair"));
        item(QStringLiteral("Bench"), QString(), 1);
        // The returned user ID is what receives the grant further down; until then this user holds
        // no report permission.
        const int user = fx::loginAs(QStringLiteral("User"));
        fx::ScriptedMessages msgs;
        fx::ReportRecorder rec;
        // The menu asks the permission first.
        msgs.expect(
            Answer::OK, QStringLiteral("You do not have permission to view this report."), QStringLiteral("Invalid Permission"));
        // The menu refuses before any window is made, so none is found after it.
        m_db->mdi()->runCommand(QStringLiteral("ItemHistoryReport"));
        QVERIFY(!m_db->mdi()->findWindow(QStringLiteral("frmItemHistoryReport")));

        // The window refuses on its own too, before looking at the choices.
        auto *w = new frmItemHistoryReport;
        // Adding the window straight to the shell skips the menu's check, which is what shows the
        // window checks the permission itself.
        m_db->mdi()->addChild(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Item History Report"));
        // Both lists start with nothing chosen, so OK cannot run the report until the user picks
        // an item and a location.
        QCOMPARE(w->cmbItem->currentIndex(), -1);
        QCOMPARE(w->cmbLocation->currentIndex(), -1);
        QCOMPARE(w->cmbItem->count(), 2); // inactive items too
        QVERIFY(w->cmbItemID->isHidden());
        msgs.expect(
            Answer::OK, QStringLiteral("You do not have permission to run this report."), QStringLiteral("Invalid Permission"));
        // The item is still unchosen here, yet the permission message comes rather than the
        // selection one, so permission is checked first; its icon is Exclamation.
        w->btnOK->click();
        QCOMPARE(msgs.seen().last().icon, Msg::Icon::Exclamation);

        // With the grant in place only the item is chosen, so the next click stops at the
        // selection check instead.
        fx::grant(user, QStringLiteral("Item History Report"));
        w->cmbItem->setCurrentIndex(w->cmbItem->findText(QStringLiteral("Chair")));
        msgs.expect(Answer::OK, QStringLiteral("You must select an Item and Location."), QStringLiteral("Invalid Selection"));
        w->btnOK->click();
        // The selection message carries no icon, and the window stays open with the item kept, so
        // the user can finish choosing.
        QCOMPARE(msgs.seen().last().icon, Msg::Icon::None);
        QVERIFY(m_db->mdi()->findWindow(QStringLiteral("frmItemHistoryReport")));
        QCOMPARE(w->cmbItem->currentText(), QStringLiteral("Chair"));

        // No movements: no rows, headed by the item and location.
        w->cmbLocation->setCurrentIndex(0);
        // Index 0 is location A; with both chosen the report runs, and the heading shows the item
        // and location joined by " - ".
        w->btnOK->click();
        // Only this click reached the report; the refused clicks before it recorded no run.
        QCOMPARE(rec.runs.size(), 1);
        QCOMPARE(rec.last().layout, QStringLiteral("crptItemHistoryReport"));
        QCOMPARE(rec.last().doc->data().rowCount(), 0);
        QCOMPARE(itemTexts(*rec.last().doc, QStringLiteral("SelectionText")), QStringList{QStringLiteral("Chair - A")});
        Q_UNUSED(chair);
    }

    // The item history's location list has no type-ahead; its item list and the reorder
    // report's location list search from the top as keys are typed.
    void listsSearchAsKeysAreTyped_data()
    {
        // Each row gives the menu command, the window's class, the combo box, the entry selected
        // before typing, and the entry expected afterwards.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("shown");
        QTest::newRow("history: item") << "ItemHistoryReport"
                                       << "frmItemHistoryReport"
                                       << "cmbItem"
                                       << "Chair"
                                       << "Chair";
        // The locations here are A, B, C and Annex; starting on A, the history window's location
        // list ends on Annex, while the reorder window's list in the next row stays on A.
        QTest::newRow("history: location") << "ItemHistoryReport"
                                           << "frmItemHistoryReport"
                                           << "cmbLocation"
                                           << "A"
                                           << "Annex";
        QTest::newRow("reorder: location") << "ReorderReport"
                                           << "frmReorderReport"
                                           << "cmbLocation"
                                           << "A"
                                           << "A";
    }

    // Chair and Chest share a first letter, and Annex shares A's, so the entry a typed key lands
    // on differs with the way the list searches.
    void listsSearchAsKeysAreTyped()
    {
        QFETCH(QString, command);
        QFETCH(QString, className);
        QFETCH(QString, list);
        QFETCH(QString, from);
        item(QStringLiteral("Chair"));
        item(QStringLiteral("Chest"));
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES ('Annex')"));
        // Admin opens both windows from the menu without a permission message.
        fx::loginAs(QStringLiteral("Admin"));
        m_db->mdi()->runCommand(command);
        ChildForm *w = m_db->mdi()->findWindow(className);
        QVERIFY(w);
        // QTEST compares the entry shown against the "shown" column of the current data row.
        QTEST(fx::typeFirstLetterAt(fx::find<QComboBox>(w, list), from), "shown");
    }

    // The item's four adjustments: two at A for this item, one at B and one for another ID; only
    // the first two belong in the report.
    void itemHistoryListsOneItemAtOneLocationWithTotals()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = item(QStringLiteral("Chair"));
        const QString add = QStringLiteral(
            "INSERT INTO Adjustments (EntryDate, Item, Location, AdjQty, AdjAcFor, AdjOrder, Notes, AdjBy) "
            "VALUES (?, ?, ?, ?, ?, ?, 'n', 'bob')");
        // The later-dated row goes in first, so the ascending order checked below comes from the
        // report and not from the order of insertion; Item is bound as text.
        db::exec(add, {QStringLiteral("2026-12-02"), QString::number(chair), QStringLiteral("A"), 5, 0, -5});
        db::exec(add, {QStringLiteral("2026-12-01"), QString::number(chair), QStringLiteral("A"), 0, 2, 0});
        db::exec(add, {QStringLiteral("2026-12-01"), QString::number(chair), QStringLiteral("B"), 9, 9, 9});
        // No item with this ID exists in the test, so the row stands for another item's movement
        // and must be left out.
        db::exec(add, {QStringLiteral("2026-12-01"), QString::number(chair + 1), QStringLiteral("A"), 9, 9, 9});
        fx::ReportRecorder rec;
        Reports::PrintItemHistory(qint32(chair), QStringLiteral("Chair"), QStringLiteral("A"));
        const auto &doc = *rec.last().doc;
        // Totals trace through the two A rows: AdjQty 5 plus 0 is 5, AdjAcFor 0 plus 2 is 2,
        // AdjOrder -5 plus 0 is -5.
        QCOMPARE(
            column(doc, QStringLiteral("EntryDate")), (QStringList{QStringLiteral("2026-12-01"), QStringLiteral("2026-12-02")}));
        QCOMPARE(itemTexts(doc, QStringLiteral("TotalAdjQty")), QStringList{QStringLiteral("5")});
        QCOMPARE(itemTexts(doc, QStringLiteral("TotalAdjAcFor")), QStringList{QStringLiteral("2")});
        QCOMPARE(itemTexts(doc, QStringLiteral("TotalAdjOrder")), QStringList{QStringLiteral("-5")});
        // The first page prints the date as month/day/year, not in the year-month-day form it is
        // stored in.
        QVERIFY(doc.pages().pages[0].texts().contains(QStringLiteral("12/01/2026")));
    }

    void reorderListsEveryItemWithTheLocationsFigures()
    {
        // A plain User with no grant still opens this window from the menu.
        fx::loginAs(QStringLiteral("User"));
        const qint64 table = item(QStringLiteral("Table"));
        item(QStringLiteral("Never Stocked"), QString(), 1);
        // Only the A row counts once A is chosen; B's 100s must not appear anywhere.
        stock(table, QStringLiteral("A"), 7, 3, 2);
        stock(table, QStringLiteral("B"), 100, 100, 100);
        fx::ScriptedMessages msgs;
        fx::ReportRecorder rec;
        auto *w = open<frmReorderReport>("ReorderReport", "frmReorderReport");
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Inventory Reorder Report"));
        msgs.expect(Answer::OK, QStringLiteral("You must select a location."), QStringLiteral("Invalid Selection"));
        w->btnOK->click();
        // Typing a lower-case "a" selects location A, so the key match ignores case.
        QTest::keyClicks(w->cmbLocation, QStringLiteral("a"));
        QCOMPARE(w->cmbLocation->currentText(), QStringLiteral("A"));
        w->btnOK->click();
        const auto &doc = *rec.last().doc;
        // Every item is listed, inactive and unstocked ones too, in name order; Never Stocked has
        // no row at A, so its Quantity is null in the data and printed empty.
        QCOMPARE(column(doc, QStringLiteral("Name")), (QStringList{QStringLiteral("Never Stocked"), QStringLiteral("Table")}));
        const int q = doc.layout().fieldIndex(QStringLiteral("Quantity"));
        QVERIFY(doc.data().value(0, q).isNull());
        QCOMPARE(doc.data().value(1, q).toInt(), 7);
        QCOMPARE(itemTexts(doc, QStringLiteral("Quantity")), (QStringList{QString(), QStringLiteral("7")}));
        // Table's Available of 4 matches 7 on hand less 3 spoken for with the 2 on order ignored,
        // the same rule that gives Sofa 9 below; the item without stock shows 0.
        QCOMPARE(itemTexts(doc, QStringLiteral("Available")), (QStringList{QStringLiteral("0"), QStringLiteral("4")}));
        QCOMPARE(itemTexts(doc, QStringLiteral("SelectionText")), QStringList{QStringLiteral("A")});
    }

    void availableInventory_data()
    {
        QTest::addColumn<bool>("byName");
        QTest::addColumn<bool>("showZero");
        QTest::addColumn<QStringList>("printed");
        // Inactive items first; the item with 5 on hand and 5 committed and the one without
        // stock rows are left out unless zero items are shown.
        QTest::newRow("by name") << true << false << QStringList{"Old", "Bed", "Sofa"};
        // By name the inactive Old comes first, then Bed, Empty, Even and Sofa alphabetically;
        // Empty has no stock rows and Even's 5 on hand less 5 committed makes 0, so both go only
        // when zero items are shown.
        QTest::newRow("by name, zero shown") << true << true << QStringList{"Old", "Bed", "Empty", "Even", "Sofa"};
        // By category, after Old, the A-Seating items (Even, Sofa) come before the Z-Beds items
        // (Bed, Empty).
        QTest::newRow("by category") << false << false << QStringList{"Old", "Sofa", "Bed"};
        QTest::newRow("by category, zero shown") << false << true << QStringList{"Old", "Even", "Sofa", "Bed", "Empty"};
    }

    void availableInventory()
    {
        QFETCH(bool, byName);
        QFETCH(bool, showZero);
        QFETCH(QStringList, printed);
        fx::loginAs(QStringLiteral("Admin"));
        // Sofa's figures at the ticked A and C add up to 10 on hand, 1 spoken for and 2 on order,
        // giving 9 available; its 50 at B must not count.
        const qint64 sofa = item(QStringLiteral("Sofa"), QStringLiteral("A-Seating"));
        const qint64 bed = item(QStringLiteral("Bed"), QStringLiteral("Z-Beds"));
        const qint64 even = item(QStringLiteral("Even"), QStringLiteral("A-Seating"));
        item(QStringLiteral("Empty"), QStringLiteral("Z-Beds"));
        const qint64 old = item(QStringLiteral("Old"), QStringLiteral("Z-Beds"), 1);
        stock(sofa, QStringLiteral("A"), 4, 1, 0);
        stock(sofa, QStringLiteral("C"), 6, 0, 2);
        stock(sofa, QStringLiteral("B"), 50, 0, 0); // not ticked
        stock(bed, QStringLiteral("C"), 1, 0, 0);
        stock(even, QStringLiteral("A"), 5, 5, 0);
        stock(old, QStringLiteral("A"), 2, 0, 0);
        fx::ScriptedMessages msgs;
        fx::ReportRecorder rec;
        auto *w = open<frmAvailableInventoryReport>("AvailableInventory", "frmAvailableInventoryReport");
        QVERIFY(w);
        // The window opens sorted by name with zero items hidden.
        QVERIFY(w->optName->isChecked());
        QVERIFY(!w->chkAvail->isChecked());
        msgs.expect(Answer::OK, QStringLiteral("You must select a location."), QStringLiteral("Invalid Selection"));
        w->btnOK->click();
        // With no location ticked the click only shows the message and runs nothing.
        QVERIFY(rec.runs.isEmpty());
        // Ticked C before A: the list order counts.
        w->lstLocation->item(2)->setCheckState(Qt::Checked);
        w->lstLocation->item(0)->setCheckState(Qt::Checked);
        (byName ? w->optName : w->optCat)->setChecked(true);
        w->chkAvail->setChecked(showZero);
        w->btnOK->click();
        const auto &doc = *rec.last().doc;
        QCOMPARE(itemTexts(doc, QStringLiteral("SelectionText")), QStringList{QStringLiteral("'A','C'")});
        QCOMPARE(itemTexts(doc, QStringLiteral("Name")), printed);
        const int s = printed.indexOf(QStringLiteral("Sofa"));
        QCOMPARE(itemTexts(doc, QStringLiteral("Quantity"))[s], QStringLiteral("10"));
        QCOMPARE(itemTexts(doc, QStringLiteral("SpokenFor"))[s], QStringLiteral("1"));
        QCOMPARE(itemTexts(doc, QStringLiteral("OnOrder"))[s], QStringLiteral("2"));
        QCOMPARE(itemTexts(doc, QStringLiteral("Available"))[s], QStringLiteral("9"));
    }

    void priceListPrintsTheTickedItemsByName()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 zed = item(QStringLiteral("Zed Lamp"));
        item(QStringLiteral("Mid Rug"));
        const qint64 arm = item(QStringLiteral("Arm Chair"), QString(), 1);
        db::exec(
            QStringLiteral("UPDATE Item SET ImageBlob = ?, WarehousePrice = 120.5, Height = '36 in' WHERE ID = ?"), {png(), zed});
        stock(zed, QStringLiteral("A"), 3, 3, 0);
        fx::ScriptedMessages msgs;
        fx::ReportRecorder rec;
        auto *w = open<frmItemPriceListReport>("ItemPriceList", "frmItemPriceListReport");
        QVERIFY(w);
        // The ID list exists but stays hidden; the user only sees the names.
        QVERIFY(w->lstID->isHidden());
        msgs.expect(Answer::OK, QStringLiteral("You must select an Item."), QStringLiteral("Invalid Selection"));
        w->btnOK->click();
        // Arm Chair is inactive and still offered; Mid Rug stays unticked and must not print.
        tick(w->lstItem, {QStringLiteral("Zed Lamp")});
        tick(w->lstItem, {QStringLiteral("Arm Chair")});
        w->btnOK->click();
        const auto &doc = *rec.last().doc;
        // Rows come in name order, Arm Chair before Zed Lamp, whatever order they were ticked in.
        QCOMPARE(column(doc, QStringLiteral("ID")), (QStringList{QString::number(arm), QString::number(zed)}));
        // Zed Lamp has 3 spoken for at A, yet the price list's SpokenFor reads 0 for both rows.
        QCOMPARE(column(doc, QStringLiteral("SpokenFor")), (QStringList{QStringLiteral("0"), QStringLiteral("0")}));
        QCOMPARE(doc.pages().itemsNamed(QStringLiteral("ImageBlob")).size(), size_t(1));
        // The price prints as dollars with two decimals, 120.5 becoming $120.50.
        QCOMPARE(itemTexts(doc, QStringLiteral("WarehousePrice"))[1], QStringLiteral("$120.50"));
        // The page head carries either the logo picture or the text put in its place, depending on
        // whether a logo file is present.
        QVERIFY(!doc.pages().itemsNamed(QStringLiteral("LogoText")).empty()
                || !doc.pages().itemsNamed(QStringLiteral("Logo")).empty());
    }

    // Each item printed "Warehouse Pri…" and its dimensions as "36 in x 80 in x 1…".
    void priceListCaptionsAndDimensionsWhole()
    {
        // The report runs directly for one item, with no window, so only the layout's text fitting
        // is under test.
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 door = item(QStringLiteral("Door"));
        db::exec(QStringLiteral("UPDATE Item SET Height = '36 in', Width = '80 in', Depth = '18 in', FOBPrice = 99.5, "
                                "WarehousePrice = 120.5 WHERE ID = ?"),
            {door});
        fx::ReportRecorder rec;
        Reports::PrintItemPriceList({qint32(door)});
        const report::ReportDocument &doc = *rec.last().doc;
        const QString family = doc.layout().fontFamily;
        // Each layout element paired with the text it must print; the dimensions are height, width
        // and depth joined with " x ".
        const std::pair<const char *, const char *> shown[] = {{"lblWarehousePrice", "Warehouse Price:"},
            {"lblFOBPrice", "FOB Price:"}, {"lblDimensions", "Dimensions:"}, {"Dimensions", "36 in x 80 in x 18 in"},
            {"WarehousePrice", "$120.50"}};
        for (const auto &[element, text] : shown) {
            const auto items = doc.pages().itemsNamed(QLatin1String(element));
            QCOMPARE(items.size(), size_t(1));
            const report::Item &it = *items.front();
            QCOMPARE(it.text, QLatin1String(text));
            // Whole, at its own size, inside its box.
            QCOMPARE(it.style.pointSize, doc.layout().element(QLatin1String(element))->style.pointSize);
            // Measured text must fit the item's box, with 0.01 allowed for rounding; the element's
            // name is the failure message.
            QVERIFY2(report::TextMeasure::width(family, it.style, it.text) <= it.rect.width() + 0.01, element);
        }
    }

    // The price list heads with logo.png from the program's folder when there is one, drawn
    // on the page; without it, with the company name in 16 pt bold in its place.
    void priceListLogo()
    {
        // The logo is looked for beside the program; if one is already there the test skips, so it
        // never overwrites or deletes a real file.
        const QString logoFile = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("logo.png"));
        if (QFile::exists(logoFile))
            QSKIP("the program folder has a logo.png of its own");
        fx::loginAs(QStringLiteral("Admin"));
        // The company name lives in shared application state and is what the price list prints
        // when no logo file exists.
        AppState::CompanySettings.Name = QStringLiteral("Varnock Furniture");
        const qint32 chair = qint32(item(QStringLiteral("Chair")));
        fx::ReportRecorder rec;
        const QColor green(0, 160, 0);

        // The colour drawn at the middle of the element's place on the first page.
        const auto drawnAt = [](const report::ReportDocument &doc, const QString &element) {
            const auto items = doc.pages().itemsNamed(element);
            if (items.size() != 1)
                return QColor();
            // The same scale multiplies the page size and the centre point, so the pixel read lies
            // where the element was drawn.
            const double scale = 2;
            QImage page((doc.pages().pageSize * scale).toSize(), QImage::Format_RGB32);
            page.fill(Qt::white);
            QPainter p(&page);
            report::paintPage(doc.pages(), doc.pages().pages[0], p, scale);
            p.end();
            return page.pixelColor((items[0]->rect.center() * scale).toPoint());
        };

        {
            // A solid green 80 by 20 logo is written, and the scope guard deletes it when the
            // block ends, so the second print runs with no logo file.
            QImage logo(80, 20, QImage::Format_RGB32);
            logo.fill(green);
            QVERIFY(logo.save(logoFile, "PNG"));
            const auto removeLogo = qScopeGuard([&] { QFile::remove(logoFile); });
            Reports::PrintItemPriceList({chair});
        }
        // The recorder still holds the first print here, made while the file existed.
        const report::ReportDocument &withLogo = *rec.last().doc;
        QVERIFY(withLogo.pages().itemsNamed(QStringLiteral("LogoText")).empty());
        // Green at the element's centre shows the logo picture was actually drawn, not only laid
        // out.
        QCOMPARE(drawnAt(withLogo, QStringLiteral("Logo")), green);

        // No logo file now, so the company name replaces the picture in 16 pt bold.
        Reports::PrintItemPriceList({chair});
        const report::ReportDocument &withoutLogo = *rec.last().doc;
        QVERIFY(withoutLogo.pages().itemsNamed(QStringLiteral("Logo")).empty());
        const auto name = withoutLogo.pages().itemsNamed(QStringLiteral("LogoText"));
        QCOMPARE(name.size(), size_t(1));
        QCOMPARE(name[0]->text, QStringLiteral("Varnock Furniture"));
        QCOMPARE(name[0]->style.pointSize, 16.0);
        QVERIFY(name[0]->style.bold);
    }

    void itemDetailLeavesOutInactiveItems()
    {
        fx::loginAs(QStringLiteral("Admin"));
        item(QStringLiteral("Shown"));
        item(QStringLiteral("Gone"), QString(), 1);
        // The row goes in without Inactive and is then set to NULL, so the flag is null whatever
        // default the column has; such items are left out just like Inactive = 1.
        db::exec(QStringLiteral("INSERT INTO Item (Name) VALUES ('No Flag')"));
        db::exec(QStringLiteral("UPDATE Item SET Inactive = NULL WHERE Name = 'No Flag'"));
        fx::ReportRecorder rec;
        // The ItemListing command prints the item detail layout with only active items.
        m_db->mdi()->runCommand(QStringLiteral("ItemListing"));
        QCOMPARE(rec.last().layout, QStringLiteral("crptItemDetailReport"));
        QCOMPARE(column(*rec.last().doc, QStringLiteral("Name")), QStringList{QStringLiteral("Shown")});
    }

    void itemSalesOrdersListTheNavigatorsLines()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = item(QStringLiteral("Chair"));
        // Each order's lines are added as order, line number, quantity ordered, item and quantity
        // shipped, so 5 ordered with 2 shipped leaves 3 open.
        const qint64 a = sales::addOrder(100);
        sales::addLine(a, 1, 5, chair, 2);
        // A line shipped in full is left out, so order a contributes one row.
        sales::addLine(a, 2, 3, chair, 3); // shipped in full
        const qint64 b = sales::addOrder(50, QStringLiteral("Void"));
        sales::addLine(b, 1, 2, chair, 4);     // over-shipped: open -2
        sales::addLine(b, 2, 9, chair + 1, 0); // another item
        fx::ReportRecorder rec;
        Reports::PrintItemSalesOrders(qint32(chair), QStringLiteral("Chair"));
        const auto &doc = *rec.last().doc;
        QCOMPARE(column(doc, QStringLiteral("ID")), (QStringList{QString::number(a), QString::number(b)}));
        QCOMPARE(column(doc, QStringLiteral("QtyOpen")), (QStringList{QStringLiteral("3"), QStringLiteral("-2")}));
        // The void order's line is listed, but its -2 counts nowhere in the open total.
        QCOMPARE(itemTexts(doc, QStringLiteral("TotalQtyOpen")), QStringList{QStringLiteral("3")});
        QCOMPARE(itemTexts(doc, QStringLiteral("SelectionText")), QStringList{QStringLiteral("Chair")});
        // The navigator's grid reads the same lines.
        QStringList grid;
        // The navigator's own query must give the same order IDs and open quantities, in the same
        // order, as the report.
        for (const ItemSearch::OpenOrderLine &l : ItemSearch::openSalesOrderLines(qint32(chair)))
            grid << QString::number(l.orderId) + QLatin1Char(':') + QString::number(l.qtyOpen);
        QCOMPARE(grid, (QStringList{QString::number(a) + QStringLiteral(":3"), QString::number(b) + QStringLiteral(":-2")}));
    }

    void openTotalLeavesOutVoidOrders_data()
    {
        // Each status gets an order with one line of 5 ordered and 1 shipped, so every line shows
        // 4 open.
        QTest::addColumn<QStringList>("statuses"); // one order of one line each, 4 open
        QTest::addColumn<QString>("total");
        // Lower-case "void" is also left out of the total, so three void orders give 0.
        QTest::newRow("only void orders: nothing open") << QStringList{"Void", "Void", "void"} << QStringLiteral("0");
        // Open and Partially Shipped both count: 4 plus 4 makes 8.
        QTest::newRow("void beside open and partly shipped")
            << QStringList{"Open", "Void", "Partially Shipped"} << QStringLiteral("8");
    }

    void openTotalLeavesOutVoidOrders()
    {
        QFETCH(QStringList, statuses);
        QFETCH(QString, total);
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = item(QStringLiteral("Chair"));
        for (const QString &status : statuses)
            sales::addLine(sales::addOrder(10, status), 1, 5, chair, 1);
        fx::ReportRecorder rec;
        Reports::PrintItemSalesOrders(qint32(chair), QStringLiteral("Chair"));
        const auto &doc = *rec.last().doc;
        // Every line is listed with its status; the void ones count nowhere.
        QCOMPARE(itemTexts(doc, QStringLiteral("Status")), statuses);
        QCOMPARE(itemTexts(doc, QStringLiteral("QtyOpen")), QStringList(statuses.size(), QStringLiteral("4")));
        QCOMPARE(itemTexts(doc, QStringLiteral("TotalQtyOpen")), QStringList{total});
    }

    void itemNavigatorPrintsSalesOrdersThroughTheRealProvider()
    {
        fx::loginAs(QStringLiteral("Admin"));
        const qint64 chair = item(QStringLiteral("Chair"));
        stock(chair, QStringLiteral("A"), 1, 0, 0);
        sales::addLine(sales::addOrder(10), 1, 4, chair, 1);
        fx::ReportRecorder rec;
        // Chair needs a stock row so the navigator's Find lists it.
        m_db->mdi()->runCommand(QStringLiteral("ItemNavigator"));
        auto *w = qobject_cast<frmItemNavigator *>(m_db->mdi()->findWindow(QStringLiteral("frmItemNavigator")));
        QVERIFY(w);
        w->btnFind->click();
        int row = -1; // the item's total row: its stock rows are collapsed under it
        // The search starts at row 1, skipping the grid's header row, and stops at the first row
        // whose item column reads Chair.
        for (int r = 1; r < w->vsfgItems->rows() && row < 0; ++r)
            if (w->vsfgItems->textMatrix(r, frmItemNavigator::ColItem) == QLatin1String("Chair"))
                row = r;
        // The row must be visible, since it is the one the user selects before printing.
        QVERIFY(row > 0 && !w->vsfgItems->isRowHiddenAt(row));
        w->vsfgItems->setRow(row);
        // Printing from the navigator uses its own layout; 4 ordered less 1 shipped leaves 3 open.
        w->btnPrintSO->click();
        QCOMPARE(rec.runs.size(), 1);
        QCOMPARE(rec.last().layout, QStringLiteral("crptItemNavSOReport"));
        QCOMPARE(column(*rec.last().doc, QStringLiteral("QtyOpen")), QStringList{QStringLiteral("3")});
    }
};

// QTEST_MAIN supplies main for this test object; the moc include is needed because the Q_OBJECT
// class is declared in this file.
QTEST_MAIN(tst_stockreports)
#include "tst_stockreports.moc"
