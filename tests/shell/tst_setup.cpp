// The Setup window: the first company row, required entries, the number boxes, the image
// directory, several rows, and the settings reloaded after a save.
#include "Fixture.h"

#include "db/Database.h"
#include "platform/core/Refusal.h"
#include "shell/MDI.h"
#include "shell/core/Company.h"
#include "shell/Startup.h"
#include "shell/frmCompanyInfo.h"
#include "shell/core/MainMod.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

using Msg::Answer;

// Qt Test class for the company Setup window (frmCompanyInfo). init gives every test function a
// new test database with three states in it, so rows() starts at 0. cleanup closes that database
// and tears down any main window that start-up built. Most tests log in, open the window through
// the MDI command, fill or edit its boxes, press Save or Return, and then check three things: the
// messages shown, the Company table, and AppState::CompanySettings.
class tst_setup : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // Runs the same command the menu runs and then asks the MDI for its frmCompanyInfo child.
    // showsAndRewritesOnlyTheFirstRow depends on a second call returning the window that is
    // already open, with what was typed still in it.
    frmCompanyInfo *open()
    {
        MDI::instance()->runCommand(QStringLiteral("CompanyInfo"));
        return MDI::instance()->child<frmCompanyInfo>(false);
    }
    // Looks the window up by name. Tests use this to tell a refused save, where the window stays
    // open, from a successful one, where it closes.
    bool isOpen() { return MDI::instance()->findWindow(QStringLiteral("frmCompanyInfo")) != nullptr; }
    // Puts CA, NJ and NY into State. The first start-up test expects the combo to list exactly
    // these three, and fillValid and the tests pick their state from them.
    static void addStates()
    {
        for (const char *s : {"CA", "NJ", "NY"})
            db::exec(QStringLiteral("INSERT INTO State (State) VALUES (?)"), {QLatin1String(s)});
    }
    // Fills every box that a save checks with values that pass: a name, NJ, a delay of 1.5 and 2
    // for each print quantity. Tests then overwrite a single box, so that at most one refusal can
    // come up.
    static void fillValid(frmCompanyInfo *w)
    {
        w->txtCompany->setText(QStringLiteral("Harbor Trading"));
        // findText returns -1 if NJ is missing, which would leave no state chosen. addStates must
        // therefore have run on this database first.
        w->cmbState->setCurrentIndex(w->cmbState->findText(QStringLiteral("NJ")));
        w->txtKeyPressDelay->setText(QStringLiteral("1.5"));
        for (QLineEdit *b : {w->txtSalesOrderPrintQty, w->txtInvoicePrintQty, w->txtPackingSlipPrintQty, w->txtPickTicketPrintQty})
            b->setText(QStringLiteral("2"));
    }
    // The window shows and rewrites the first row by ID. Tests read that row back to see what a
    // save wrote.
    static QSqlRecord company() { return db::firstRow(QStringLiteral("SELECT * FROM Company ORDER BY ID LIMIT 1")); }
    static int rows() { return db::scalar(QStringLiteral("SELECT COUNT(*) FROM Company")).toInt(); }

private slots:
    void initTestCase() { fx::initTestCase(); }
    // A new database for each test function keeps rows from earlier functions from counting. The
    // states must be added again because the new database starts without them.
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        addStates();
    }
    void cleanup()
    {
        // The test database is released before any start-up window is torn down.
        m_db.reset();
        // What start-up made by itself.
        if (MDI::instance())
            fx::tearDownStartup();
    }

    // Runs the whole start-up from a config file on a database that has no company row. Start-up
    // must open both Setup and login. The first save must insert one row, close the window and
    // reload the settings in AppState.
    void startUpOnEmptyCompanyOpensSetupAndFirstSaveAddsRow()
    {
        // Start-up proper, from a configuration file, on a database without a company.
        // Start-up makes its own main window.
        m_db.reset();
        m_db = std::make_unique<fx::TestDb>(false);
        QTemporaryDir dir;
        {
            QFile f(dir.filePath(QStringLiteral("config.txt")));
            QVERIFY(f.open(QIODevice::WriteOnly));
            // The config file holds three lines. The third is the connect text, which tells
            // start-up which database to open.
            f.write("Varnock\nDesktop\n" + m_db->connectText().toUtf8() + "\n");
        }
        addStates();
        MainMod::CreateAdministrator(QStringLiteral("Boss"), QStringLiteral("boss"), QStringLiteral("pw"));
        // The connection is closed so that Startup::Main opens the database itself, from the
        // config file alone.
        db::close();
        // Nothing is scripted, so the later check that seen() is empty shows no message box came
        // up during start-up or the save.
        fx::ScriptedMessages msgs;
        QCOMPARE(Startup::Main(dir.path(), dir.filePath(QStringLiteral("lock"))), -1);
        auto *w = MDI::instance()->child<frmCompanyInfo>(false);
        QVERIFY(w);
        QVERIFY(MDI::instance()->findWindow(QStringLiteral("frmLogin")));
        QVERIFY(w->txtCompany->text().isEmpty());
        QVERIFY(w->txtKeyPressDelay->text().isEmpty());
        QCOMPARE(w->cmbState->currentIndex(), -1);
        // The combo is filled from the State table with nothing chosen: three entries, matching
        // addStates.
        QCOMPARE(w->cmbState->count(), 3);

        // The save checks permission, so someone must be logged in before Save is pressed.
        fx::loginAs(QStringLiteral("Admin"));
        fillValid(w);
        w->txtImageDirectory->setText(QStringLiteral("/srv/varnock/pictures"));
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QVERIFY(!isOpen());
        QCOMPARE(rows(), 1);
        const QSqlRecord r = company();
        QCOMPARE(r.value(QStringLiteral("Name")).toString(), QStringLiteral("Harbor Trading"));
        QCOMPARE(r.value(QStringLiteral("State")).toString(), QStringLiteral("NJ"));
        // The save appends a '/': "/srv/varnock/pictures" is stored as "/srv/varnock/pictures/".
        QCOMPARE(r.value(QStringLiteral("ImageDirectory")).toString(), QStringLiteral("/srv/varnock/pictures/"));
        // Every text column holds a text, never a null.
        QVERIFY(!r.value(QStringLiteral("Address2")).isNull());
        // Phone was left blank and reads back as an empty string.
        QCOMPARE(r.value(QStringLiteral("Phone")).toString(), QString());
        // The save reloads the in-memory settings: the name, the delay parsed from "1.5", and the
        // invoice quantity 2.
        QCOMPARE(AppState::CompanySettings.Name, QStringLiteral("Harbor Trading"));
        QCOMPARE(AppState::CompanySettings.KeyPressDelay, 1.5);
        QCOMPARE(AppState::CompanySettings.InvoicePrintQty, 2);
    }

    // One row for each refusal: a user without the "Company Info" right, an empty name, and no
    // state. Each row carries the exact text and title of the message expected.
    void requiredAndPermission_data()
    {
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("no permission") << false << "Firm"
                                       << "NY"
                                       << "You do not have permission to save this record."
                                       << "Invalid Permission";
        QTest::newRow("no name") << true << ""
                                 << "NY"
                                 << "Name and State Required."
                                 << "Required Fields";
        QTest::newRow("no state") << true << "Firm"
                                  << ""
                                  << "Name and State Required."
                                  << "Required Fields";
    }
    // Logs in as a plain user, given or denied the "Company Info" right, and fills valid values
    // before blanking the name or state. The save must show exactly the scripted message, add no
    // row, leave the window open and keep the name as typed.
    void requiredAndPermission()
    {
        QFETCH(bool, permitted);
        QFETCH(QString, name);
        QFETCH(QString, state);
        QFETCH(QString, text);
        QFETCH(QString, title);
        fx::loginAs(QStringLiteral("User"), permitted ? QStringList{QStringLiteral("Company Info")} : QStringList{});
        fx::ScriptedMessages msgs;
        frmCompanyInfo *w = open();
        fillValid(w);
        w->txtCompany->setText(name);
        // For the "no state" row, findText("") matches no entry and returns -1, which clears the
        // selection.
        w->cmbState->setCurrentIndex(w->cmbState->findText(state));
        // The message box is answered OK when it appears. The size check below shows that no
        // second box followed.
        msgs.expect(Answer::OK, text, title);
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(rows(), 0);
        QVERIFY(isOpen());
        QCOMPARE(w->txtCompany->text(), name);
    }

    // Trailing separators on save: an empty entry stays empty, a missing '/' is added, one '/' is
    // kept, "//" becomes one '/', and a trailing backslash is kept with no '/' added.
    void imageDirectory_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("no separator") << "/srv/pics"
                                      << "/srv/pics/";
        QTest::newRow("one separator") << "/srv/pics/"
                                       << "/srv/pics/";
        QTest::newRow("two separators") << "/srv/pics//"
                                        << "/srv/pics/";
        QTest::newRow("backslash kept") << "pics\\"
                                        << "pics\\";
    }
    // Checks the stored column and the reloaded setting against the same expected text, so both go
    // through the same rule.
    void imageDirectory()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmCompanyInfo *w = open();
        fillValid(w);
        w->txtImageDirectory->setText(typed);
        w->btnSave->click();
        QCOMPARE(company().value(QStringLiteral("ImageDirectory")).toString(), stored);
        QCOMPARE(AppState::CompanySettings.ImageDirectory, stored);
    }

    // Checks made when focus leaves a box. A delay of 0.5 and a print quantity of 0 or empty each
    // bring one "Invalid Entry" message. A delay of 1 passes, and so does "2abc" at this point;
    // the save refuses "2abc" later.
    void numberBoxCheckedWhenLeft_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("delay 0.5") << "txtKeyPressDelay"
                                   << "0.5"
                                   << "Quantity must be greater than 0.";
        QTest::newRow("delay 1") << "txtKeyPressDelay"
                                 << "1"
                                 << "";
        QTest::newRow("print 0") << "txtInvoicePrintQty"
                                 << "0"
                                 << "Print quantity must be greater than 0.";
        QTest::newRow("print empty") << "txtPickTicketPrintQty"
                                     << ""
                                     << "Print quantity must be greater than 0.";
        QTest::newRow("print 2abc") << "txtSalesOrderPrintQty"
                                    << "2abc"
                                    << "";
    }
    // The main window is shown and made active first, because focus changes, and the leave checks
    // they trigger, only happen in an active window. Without this, setFocus would not move focus.
    void numberBoxCheckedWhenLeft()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        m_db->mdi()->show();
        QVERIFY(QTest::qWaitForWindowActive(m_db->mdi()));
        frmCompanyInfo *w = open();
        // Finds the box by the object name given in the data row.
        auto *b = fx::find<QLineEdit>(w, box);
        b->setFocus();
        b->setText(typed);
        if (!message.isEmpty())
            msgs.expect(Answer::OK, message, QStringLiteral("Invalid Entry"));
        // Moving focus to the company box makes the number box lose focus, which runs its check.
        w->txtCompany->setFocus();
        QCOMPARE(msgs.seen().size(), message.isEmpty() ? 0 : 1);
        // After a refusal focus is back in the box. In both cases the typed text is left
        // unchanged.
        QCOMPARE(b->hasFocus(), !message.isEmpty());
        QCOMPARE(b->text(), typed);
    }

    // Checks made on save, for entries the leave check let through or that never lost focus. Empty
    // or zero quantities, quantities outside 1 to 32767 (such as "2abc" or 40000), a delay of 0.5,
    // and a delay with trailing words are each refused with their own message.
    void saveRefusesWhatANumberColumnCannotHold_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty print qty") << "txtPackingSlipPrintQty"
                                         << ""
                                         << "Print quantity must be greater than 0.";
        QTest::newRow("print qty 0") << "txtSalesOrderPrintQty"
                                     << "0"
                                     << "Print quantity must be greater than 0.";
        QTest::newRow("letters after") << "txtInvoicePrintQty"
                                       << "2abc"
                                       << "Print quantity must be a whole number from 1 to 32767.";
        QTest::newRow("too many") << "txtInvoicePrintQty"
                                  << "40000"
                                  << "Print quantity must be a whole number from 1 to 32767.";
        QTest::newRow("empty delay") << "txtKeyPressDelay"
                                     << ""
                                     << "Quantity must be greater than 0.";
        QTest::newRow("delay 0.5") << "txtKeyPressDelay"
                                   << "0.5"
                                   << "Quantity must be greater than 0.";
        QTest::newRow("delay with text") << "txtKeyPressDelay"
                                         << "2 sec"
                                         << "Quantity must be a number of seconds.";
    }
    // Every row fills valid values, spoils one box, and presses Return in it. The refusal must
    // come up once, add no row, and leave the window open.
    void saveRefusesWhatANumberColumnCannotHold()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmCompanyInfo *w = open();
        fillValid(w);
        fx::find<QLineEdit>(w, box)->setText(typed);
        msgs.expect(Answer::OK, message, QStringLiteral("Invalid Entry"));
        // Return in a number box starts the save without the box losing focus, so only the save's
        // own check can catch the entry.
        QTest::keyClick(fx::find<QLineEdit>(w, box), Qt::Key_Return);
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(rows(), 0);
        QVERIFY(isOpen());
    }

    // Calls Company::save directly with texts that reach it without the window's checks. The save
    // rule must throw a Refusal for a pick ticket quantity of 0, with the window's text and title,
    // and must write no row.
    void saveRuleRefusesWhatTheWindowLetThrough()
    {
        Company::CompanyTexts c;
        c.address.name = QStringLiteral("Firm");
        c.KeyPressDelay = QStringLiteral("1");
        c.SalesOrderPrintQty = c.InvoicePrintQty = c.PackingSlipPrintQty = QStringLiteral("1");
        c.PickTicketPrintQty = QStringLiteral("0");
        try {
            Company::save(c, Company::load());
            // Reached only if save returns without throwing.
            QFAIL("a print quantity of 0 must be refused");
        } catch (const Refusal &r) {
            QCOMPARE(r.text(), QStringLiteral("Print quantity must be greater than 0."));
            QCOMPARE(r.title(), QStringLiteral("Invalid Entry"));
        }
        QCOMPARE(rows(), 0);
    }

    // Two rows are inserted. The first has a lower-case state, a null City, a logo and an image
    // directory. The window must show and save back only that first row, and the second row's City
    // must stay null.
    void showsAndRewritesOnlyTheFirstRow()
    {
        db::exec(
            QStringLiteral("INSERT INTO Company (Name, State, City, Phone, KeyPressDelay, SalesOrderPrintQty, InvoicePrintQty, "
                           "PackingSlipPrintQty, PickTicketPrintQty, Logo, ImageDirectory) "
                           "VALUES ('First', 'ny', NULL, '(555) 123-4567', 2, 1, 2, 3, 4, 'logo.bmp', '/pics/')"));
        db::exec(QStringLiteral("INSERT INTO Company (Name, State) VALUES ('Second', 'CA')"));
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmCompanyInfo *w = open();
        QCOMPARE(w->txtCompany->text(), QStringLiteral("First"));
        // The stored 'ny' is shown as the combo entry "NY".
        QCOMPARE(w->cmbState->currentText(), QStringLiteral("NY"));
        QVERIFY(w->txtCity->text().isEmpty());
        QCOMPARE(w->txtPhone->text(), QStringLiteral("(555) 123-4567"));
        QCOMPARE(w->txtKeyPressDelay->text(), QStringLiteral("2"));
        QCOMPARE(w->txtPickTicketPrintQty->text(), QStringLiteral("4"));
        QCOMPARE(w->txtLogo->text(), QStringLiteral("logo.bmp"));
        // The logo box is hidden but still loaded, and the save writes its text back, as the Logo
        // check below shows.
        QVERIFY(!w->txtLogo->isVisibleTo(w));

        // File > Setup again re-uses the window with what was typed.
        w->txtCity->setText(QStringLiteral("Hoboken"));
        // The second open returns the same window without reloading it, so the city typed before
        // is still there.
        QCOMPARE(open(), w);
        QCOMPARE(w->txtCity->text(), QStringLiteral("Hoboken"));

        // An emptied Fax box is stored as an empty string.
        w->txtFax->setText(QString());
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(rows(), 2);
        const QSqlRecord r = company();
        QCOMPARE(r.value(QStringLiteral("City")).toString(), QStringLiteral("Hoboken"));
        // The state is written back as "NY", the text the combo shows, not the stored 'ny'.
        QCOMPARE(r.value(QStringLiteral("State")).toString(), QStringLiteral("NY"));
        QCOMPARE(r.value(QStringLiteral("Phone")).toString(), QStringLiteral("(555) 123-4567"));
        QCOMPARE(r.value(QStringLiteral("Fax")).toString(), QString());
        QCOMPARE(r.value(QStringLiteral("Logo")).toString(), QStringLiteral("logo.bmp"));
        QCOMPARE(r.value(QStringLiteral("ImageDirectory")).toString(), QStringLiteral("/pics/"));
        // The second row is untouched: its City is still null.
        QVERIFY(db::scalar(QStringLiteral("SELECT City FROM Company WHERE Name = 'Second'")).isNull());
    }

    // A number the mask cannot show is saved back as stored unless its box is edited.
    void unchangedSaveKeepsPhoneAndFax_data()
    {
        // Stored numbers in forms other than the mask's, one already in the mask's form, and one
        // partly typed with underscores next to an empty fax. Each must come back unchanged from a
        // save with no edits.
        QTest::addColumn<QString>("phone");
        QTest::addColumn<QString>("fax");
        QTest::newRow("dashes and spaces") << "555-123-4567"
                                           << "+1 555 987 6543";
        QTest::newRow("as the mask shows") << "(555) 123-4567"
                                           << "(555) 987-6543";
        QTest::newRow("partly typed") << "(555) ___-1234"
                                      << "";
    }
    // displayText shows the stored phone exactly as stored. A save without edits must write both
    // phone and fax back byte for byte.
    void unchangedSaveKeepsPhoneAndFax()
    {
        QFETCH(QString, phone);
        QFETCH(QString, fax);
        db::exec(
            QStringLiteral("INSERT INTO Company (Name, State, Phone, Fax, KeyPressDelay, SalesOrderPrintQty, InvoicePrintQty, "
                           "PackingSlipPrintQty, PickTicketPrintQty) VALUES ('Firm', 'NY', ?, ?, 1, 1, 1, 1, 1)"),
            {phone, fax});
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmCompanyInfo *w = open();
        QCOMPARE(w->txtPhone->displayText(), phone);
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        const QSqlRecord r = company();
        QCOMPARE(r.value(QStringLiteral("Phone")).toString(), phone);
        QCOMPARE(r.value(QStringLiteral("Fax")).toString(), fax);
    }

    // Two kinds of edit. The phone is emptied and retyped as digits: "2125550100" is shown and
    // saved as "(212) 555-0100". The fax text in its stored form gets " x2" appended and is saved
    // with the addition.
    void editedPhoneIsSavedAsTyped()
    {
        db::exec(
            QStringLiteral("INSERT INTO Company (Name, State, Phone, Fax, KeyPressDelay, SalesOrderPrintQty, InvoicePrintQty, "
                           "PackingSlipPrintQty, PickTicketPrintQty) VALUES ('Firm', 'NY', '555-123-4567', "
                           "'+1 555 987 6543', 1, 1, 1, 1, 1)"));
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmCompanyInfo *w = open();
        // Emptying the box brings the mask back for the number typed next.
        w->txtPhone->selectAll();
        // Deleting the whole selection empties the box. An empty box takes the mask again, so the
        // digits typed next are formatted.
        QTest::keyClick(w->txtPhone, Qt::Key_Backspace);
        QTest::keyClicks(w->txtPhone, QStringLiteral("2125550100"));
        QCOMPARE(w->txtPhone->text(), QStringLiteral("(212) 555-0100"));
        // An edit of the stored text itself is kept as edited.
        w->txtFax->end(false);
        QTest::keyClicks(w->txtFax, QStringLiteral(" x2"));
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        const QSqlRecord r = company();
        QCOMPARE(r.value(QStringLiteral("Phone")).toString(), QStringLiteral("(212) 555-0100"));
        QCOMPARE(r.value(QStringLiteral("Fax")).toString(), QStringLiteral("+1 555 987 6543 x2"));
    }

    // The logged-in user has their own sales order quantity, 7, and it outranks the company's. The
    // save writes 9 to Company, but AppState keeps 7. The invoice quantity and the name take the
    // new values, and the current user stays the same.
    void saveWhileLoggedInKeepsTheUsersOwnCounts()
    {
        db::exec(QStringLiteral("INSERT INTO Company (Name, State, KeyPressDelay, SalesOrderPrintQty, InvoicePrintQty, "
                                "PackingSlipPrintQty, PickTicketPrintQty) VALUES ('Firm', 'NY', 1, 2, 3, 4, 5)"));
        const int id = fx::loginAs(QStringLiteral("User"), {QStringLiteral("Company Info")});
        // User is quoted because it is a reserved word in SQL.
        db::exec(QStringLiteral("UPDATE \"User\" SET SalesOrderPrintQty = 7 WHERE ID = ?"), {id});
        // The user's counts as they stand after logging in.
        MainMod::ApplyLogin({id, QStringLiteral("tester"), QStringLiteral("User")});
        // After ApplyLogin the user's 7 replaces the company's 2 in the settings.
        QCOMPARE(AppState::CompanySettings.SalesOrderPrintQty, 7);

        fx::ScriptedMessages msgs;
        frmCompanyInfo *w = open();
        w->txtCompany->setText(QStringLiteral("Firm Renamed"));
        w->txtInvoicePrintQty->setText(QStringLiteral("6"));
        w->txtSalesOrderPrintQty->setText(QStringLiteral("9"));
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(db::scalar(QStringLiteral("SELECT SalesOrderPrintQty FROM Company")).toInt(), 9);
        QCOMPARE(AppState::CompanySettings.Name, QStringLiteral("Firm Renamed"));
        QCOMPARE(AppState::CompanySettings.SalesOrderPrintQty, 7);
        QCOMPARE(AppState::CompanySettings.InvoicePrintQty, 6);
        QCOMPARE(AppState::CurrentUser.ID, id);
    }
};

QTEST_MAIN(tst_setup)
#include "tst_setup.moc"
