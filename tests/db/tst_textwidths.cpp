// Text column widths: the boxes of the windows stop at their column's width, and a save
// refuses a longer text that reaches it another way, writing nothing.
#include "Fixture.h"

#include "admin/core/Locations.h"
#include "admin/core/ReferenceLists.h"
#include "admin/core/Terms.h"
#include "admin/core/Users.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "inventory/core/Items.h"
#include "purchasing/core/PurchaseOrderSave.h"
#include "purchasing/core/PurchaseOrders.h"
#include "shell/MDI.h"
#include "shell/core/Company.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

// One save per row: what it stores the text into, and where the first text is read back.
struct SaveCase {
    const char *name;
    const char *table;
    // Row name shown in the test output for this case.
    int width;
    // Stores one text into the column under test; each row's lambda fills the other fields the
    // save needs with fixed values, so only the text's length decides whether the save is refused.
    void (*save)(const QString &text);
    // Query for the text stored by the first save; rows without it check only the row count.
    const char *readBack = nullptr; // the stored text of the first save, when checked
};

// Each row is run twice by savesRefuseLongerText: once with width characters, which must be
// stored, then with width + 1, which must be refused.
const SaveCase kSaves[] = {
    {"user name", "User", 50,
        [](const QString &text) {
            Users::Save s;
            s.address.name = text;
            s.address.state = QStringLiteral("NY");
            s.type = QStringLiteral("User");
            s.webPermission = QStringLiteral("None");
            // The name is the text itself, so the refused second save carries a different name (51
            // 'b's) from the stored first one (50 'a's).
            Users::save(s, Users::shown(s.address.name));
        }},
    {"user address", "User", 50,
        [](const QString &text) {
            Users::Save s;
            // A fixed name makes both saves address the same user, so readBack finds the first
            // text in the Dana row.
            s.address.name = QStringLiteral("Dana");
            s.address.address1 = text;
            s.address.state = QStringLiteral("NY");
            s.type = QStringLiteral("User");
            s.webPermission = QStringLiteral("None");
            Users::save(s, Users::shown(s.address.name));
        },
        "SELECT Address1 FROM \"User\" WHERE Name = 'Dana'"},
    {"location city", "Location", 50,
        [](const QString &text) {
            Locations::LocationRecord l;
            // The name follows the text's length, e.g. "Main 50" for the first save and "Main 51"
            // for the second, so the two saves name different locations.
            l.address.name = QStringLiteral("Main %1").arg(text.size());
            l.address.city = text;
            Locations::save(l, Locations::find(l.address.name));
        }},
    {"company footer", "Company", 250,
        [](const QString &text) {
            Company::CompanyTexts c;
            c.address.name = QStringLiteral("Firm");
            c.address.state = QStringLiteral("NY");
            c.KeyPressDelay = QStringLiteral("1");
            c.SalesOrderPrintQty = c.InvoicePrintQty = c.PackingSlipPrintQty = c.PickTicketPrintQty = QStringLiteral("1");
            c.InvoiceFooter = text;
            // The readBack query has no WHERE clause, so it reads the footer from whichever
            // Company row the first save wrote.
            Company::save(c, Company::load());
        },
        "SELECT InvoiceFooter FROM Company"},
    {"category", "Category", 50, [](const QString &text) { ReferenceLists::add(ReferenceLists::List::Category, text); }},
    {"term description", "Term", 255,
        [](const QString &text) {
            Terms::TermInput t;
            // As with locations, "Net 255" and "Net 256" keep the two saves apart by name.
            t.Name = QStringLiteral("Net %1").arg(text.size());
            t.Description = text;
            t.DueDays = 30;
            Terms::save(t, Terms::find(t.Name));
        }},
    {"item bin location", "Item", 100,
        [](const QString &text) {
            Items::ItemFields f;
            // The first save names "Widget 100", the second "Widget 101".
            f.name = QStringLiteral("Widget %1").arg(text.size());
            f.category = QStringLiteral("Parts");
            f.vendor = QStringLiteral("Acme");
            f.binLocation = text;
            Items::save(f, std::nullopt);
        }},
    {"purchase order track number", "PurchaseOrder", 250,
        [](const QString &text) {
            PurchaseOrderLine line;
            line.number = 1;
            line.itemName = QStringLiteral("Chair");
            line.quantity = 1;
            PurchaseOrderLines lines;
            lines.load({line}, false);
            PurchaseOrderSave::Draft r;
            r.header.vendor = QStringLiteral("Acme");
            r.header.location = QStringLiteral("Main");
            r.header.poDate = r.header.shipDate = QDate(2026, 12, 13);
            // The count is taken on the PurchaseOrder table, so a refused save must leave no
            // header row behind.
            r.header.trackNumber = text;
            r.lines = &lines;
            PurchaseOrderSave::save(r);
        }},
};

} // namespace

class tst_textwidths : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    static int count(const char *table)
    {
        // The table name goes through db::ident before it is put into the SQL, since names such as
        // User are quoted, as the readBack query for User shows.
        return db::scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(db::ident(QLatin1String(table)))).toInt();
    }
    // Reads a box's text by its widget kind; any other kind gives an empty string, which fails the
    // width comparison.
    static QString boxText(QWidget *box)
    {
        if (auto *l = qobject_cast<QLineEdit *>(box))
            return l->text();
        if (auto *c = qobject_cast<QComboBox *>(box))
            return c->currentText();
        if (auto *p = qobject_cast<QPlainTextEdit *>(box))
            return p->toPlainText();
        return {};
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        // Each test function, and each data row, gets its own fresh database.
        m_db = std::make_unique<fx::TestDb>();
        // The vendor an item and a purchase order are stored under.
        db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Acme')"));
    }
    void cleanup()
    {
        // The database goes first, then pending events are handled, so nothing queued by this row
        // is left for the next one.
        m_db.reset();
        QApplication::processEvents();
    }

    // One text of each save at its column's width is stored whole; one character more is
    // refused before anything is written.
    void savesRefuseLongerText_data()
    {
        QTest::addColumn<int>("index");
        for (int i = 0; i < int(std::size(kSaves)); ++i)
            QTest::newRow(kSaves[i].name) << i;
    }
    void savesRefuseLongerText()
    {
        QFETCH(int, index);
        const SaveCase &c = kSaves[index];
        // E.g. 50 'a's for the user name, which must be stored.
        c.save(QString(c.width, QLatin1Char('a')));
        // The row count after the accepted save; the refused save must leave it unchanged.
        const int stored = count(c.table);
        QVERIFY(stored > 0);

        bool refused = false;
        try {
            // 'b' keeps the longer text apart from the stored one, e.g. 51 'b's against 50 'a's.
            c.save(QString(c.width + 1, QLatin1Char('b')));
        } catch (const db::TextTooLong &e) {
            refused = true;
            // The refusal must name the limit, e.g. "50" for the user name.
            QVERIFY2(e.message().contains(QString::number(c.width)), qPrintable(e.message()));
        }
        QVERIFY(refused);
        // An unchanged count shows that the refused save wrote no row.
        QCOMPARE(count(c.table), stored);
        // The text of the first save stands as it was.
        if (c.readBack)
            QCOMPARE(db::scalar(QLatin1String(c.readBack)).toString().size(), c.width);
    }

    // Typing more than a column takes into its box leaves the box at the column's width.
    void boxesStopAtTheColumnWidth_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("width");
        const auto row = [](const char *command, const char *window, const char *box, int width) {
            // Rows are named "window box", e.g. "frmUserEntry cmbName".
            QTest::addRow("%s %s", window, box) << command << window << box << width;
        };
        row("UserEntry", "frmUserEntry", "cmbName", 50);
        row("UserEntry", "frmUserEntry", "txtUsername", 50);
        row("UserEntry", "frmUserEntry", "txtAddress1", 50);
        row("UserEntry", "frmUserEntry", "txtZip", 50);
        row("UserEntry", "frmUserEntry", "txtEmail", 50);
        row("CompanyInfo", "frmCompanyInfo", "txtCompany", 50);
        row("CompanyInfo", "frmCompanyInfo", "txtTaxID", 50);
        row("CompanyInfo", "frmCompanyInfo", "txtImageDirectory", 250);
        row("CompanyInfo", "frmCompanyInfo", "txtAcknowledgementFooter", 250);
        row("CompanyInfo", "frmCompanyInfo", "txtEmailNotification", 250);
        row("LocationEntry", "frmLocationEntry", "cmbName", 50);
        row("LocationEntry", "frmLocationEntry", "txtCity", 50);
        row("LocationEntry", "frmLocationEntry", "txtDescription", 255);
        row("TermsEntry", "frmTermsEntry", "cmbName", 50);
        row("TermsEntry", "frmTermsEntry", "txtDescription", 255);
        row("CategoryEntry", "frmCategoryEntry", "cmbCategory", 50);
        row("ZoneEntry", "frmZoneEntry", "cmbName", 50);
        row("ItemEntry", "frmItemEntry", "txtItem", 50);
        row("ItemEntry", "frmItemEntry", "txtVendorPart", 50);
        row("ItemEntry", "frmItemEntry", "txtDepth", 50);
        row("ItemEntry", "frmItemEntry", "txtDescription", 255);
        row("ItemEntry", "frmItemEntry", "txtBinLocation", 100);
        row("AdjustInventory", "frmInventoryAdjustment", "txtAdjDesc", 255);
        row("PurchaseOrderEntry", "frmPurchaseOrderEntry", "txtETA", 50);
        row("PurchaseOrderEntry", "frmPurchaseOrderEntry", "txtTrackNumber", 250);
        row("PurchaseOrderEntry", "frmPurchaseOrderEntry", "txtAddress2", 50);
        row("PurchaseOrderEntry", "frmPurchaseOrderEntry", "txtZip", 50);
        row("PurchaseOrderEntry", "frmPurchaseOrderEntry", "txtMemo", 200);
    }
    void boxesStopAtTheColumnWidth()
    {
        QFETCH(QString, command);
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(int, width);
        // Logging in as Admin before the command is run.
        fx::loginAs(QStringLiteral("Admin"));
        // Collects any message the window shows; none may appear while typing.
        fx::ScriptedMessages msgs;
        m_db->mdi()->runCommand(command);
        QWidget *w = m_db->mdi()->findWindow(window);
        QVERIFY(w);
        QWidget *b = fx::find<QWidget>(w, box);
        QVERIFY(b);
        // Types five characters past the width, e.g. 55 for a 50-character column.
        QTest::keyClicks(b, QString(width + 5, QLatin1Char('x')));
        // Only the first width characters may stay in the box.
        QCOMPARE(boxText(b), QString(width, QLatin1Char('x')));
        QVERIFY(msgs.seen().isEmpty());
    }
};

QTEST_MAIN(tst_textwidths)
#include "tst_textwidths.moc"
