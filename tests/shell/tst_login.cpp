// Logging in and out, the copy counts, and the permission check.
#include "Fixture.h"

#include "admin/core/Users.h"
#include "admin/frmUserEntry.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "db/UniqueNames.h"
#include "platform/core/Refusal.h"
#include "shell/MDI.h"
#include "shell/frmFirstAdmin.h"
#include "shell/frmLogin.h"
#include "shell/core/MainMod.h"
#include "platform/core/Passwords.h"
#include "reports/core/ListingQueries.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPushButton>

using Msg::Answer;

class tst_login : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // Shows the login window through the MDI and hands back the frmLogin child it then holds, so
    // each test drives the same window a user would see; callers use it without a null check.
    frmLogin *openLogin()
    {
        m_db->mdi()->showLogin();
        return m_db->mdi()->child<frmLogin>(false);
    }
    // Fills both boxes and clicks Login, so the window's own checks run (empty boxes, trimming,
    // refusal boxes), exactly as typed; any box it raises goes to the fx::ScriptedMessages in
    // scope.
    void typeAndLogin(frmLogin *w, const QString &user, const QString &pass)
    {
        w->txtUsername->setText(user);
        w->txtPassword->setText(pass);
        w->btnLogin->click();
    }
    // Deletes every Company row before inserting, so exactly one row holds the four counts; the
    // arguments bind in column order: sales order, invoice, packing slip, pick ticket.
    void setCompanyCounts(int so, int inv, int ps, int pt)
    {
        db::exec(QStringLiteral("DELETE FROM Company"));
        db::exec(
            QStringLiteral(
                "INSERT INTO Company (Name, State, SalesOrderPrintQty, InvoicePrintQty, PackingSlipPrintQty, PickTicketPrintQty) "
                "VALUES ('Firm', 'NY', ?, ?, ?, ?)"),
            {so, inv, ps, pt});
    }

private slots:
    // Qt calls init and cleanup around every test function and every data row, so each row starts
    // on a new fx::TestDb with no users from the row before.
    void initTestCase() { fx::initTestCase(); }
    void init() { m_db = std::make_unique<fx::TestDb>(); }
    void cleanup() { m_db.reset(); }

    // `emptied` says whether the refusal clears both boxes: only refusals that got past the
    // empty-box checks do, while an empty-box refusal keeps what was typed in the other box.
    void refusals_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("emptied");
        QTest::newRow("no user") << ""
                                 << "pw"
                                 << "You must enter a username"
                                 << "Invalid Username" << false;
        QTest::newRow("no password") << "ann"
                                     << ""
                                     << "You must enter a password"
                                     << "Invalid Password" << false;
        QTest::newRow("wrong password") << "ann"
                                        << "nope"
                                        << "Your username and/or password is invalid."
                                        << "Invalid Username/Password" << true;
        // Three blanks are not an empty username to the first check, yet match no login, so they
        // are refused with the invalid-login words and the boxes emptied.
        QTest::newRow("blank user") << "   "
                                    << "pw"
                                    << "Your username and/or password is invalid."
                                    << "Invalid Username/Password" << true;
        // Quotes in either box must match no row, and not every row: the refusal is the ordinary
        // invalid-login one.
        QTest::newRow("injection in user") << "' OR '1'='1"
                                           << "x"
                                           << "Your username and/or password is invalid."
                                           << "Invalid Username/Password" << true;
        QTest::newRow("injection in password") << "ann"
                                               << "' OR '1'='1"
                                               << "Your username and/or password is invalid."
                                               << "Invalid Username/Password" << true;
        QTest::newRow("apostrophe") << "o'brien"
                                    << "it's"
                                    << "Your username and/or password is invalid."
                                    << "Invalid Username/Password" << true;
    }
    // Only Ann (login ann, password Secret1) exists; every row expects exactly one exclamation
    // box, nobody logged in (ID 0) and Log Off still disabled.
    void refusals()
    {
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(QString, text);
        QFETCH(QString, title);
        QFETCH(bool, emptied);
        fx::addUser(QStringLiteral("Ann"), QStringLiteral("ann"), QStringLiteral("Secret1"), QStringLiteral("User"));
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, text, title);
        frmLogin *w = openLogin();
        typeAndLogin(w, user, pass);
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(int(msgs.seen().first().icon), int(Msg::Icon::Exclamation));
        QCOMPARE(AppState::CurrentUser.ID, 0);
        // A box reads empty afterwards either because the refusal emptied it or because it was
        // typed empty, hence the `||`.
        QCOMPARE(w->txtUsername->text().isEmpty(), emptied || user.isEmpty());
        QCOMPARE(w->txtPassword->text().isEmpty(), emptied || pass.isEmpty());
        QVERIFY(!m_db->mdi()->commandAction(QStringLiteral("LogOff"))->isEnabled());
    }

    // Both boxes are trimmed and compared without letter case: "  ANN.SMITH " with " sECRET1"
    // finds the row stored as Ann.Smith with password Secret1, and the session keeps the login as
    // stored, not as typed.
    void loginIgnoresLetterCaseAndStoresUserAsStored()
    {
        const int id = fx::addUser(
            QStringLiteral("Ann"), QStringLiteral("Ann.Smith"), QStringLiteral("Secret1"), QStringLiteral("Sales Rep"));
        fx::ScriptedMessages msgs;
        frmLogin *w = openLogin();
        typeAndLogin(w, QStringLiteral("  ANN.SMITH "), QStringLiteral(" sECRET1"));
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(AppState::CurrentUser.ID, id);
        QCOMPARE(AppState::CurrentUser.Username, QStringLiteral("Ann.Smith"));
        QCOMPARE(AppState::CurrentUser.Type, QStringLiteral("Sales Rep"));
        QVERIFY(m_db->mdi()->commandAction(QStringLiteral("LogOff"))->isEnabled());
        // Company Info is checked only where frmCompanyInfo is registered with the MDI; otherwise
        // there is no such command to enable.
        QVERIFY(m_db->mdi()->commandAction(QStringLiteral("CompanyInfo"))->isEnabled()
                || !MDI::isRegistered(QStringLiteral("frmCompanyInfo")));
        // After a login the login window is either gone or hidden.
        QVERIFY(!m_db->mdi()->child<frmLogin>(false) || !m_db->mdi()->child<frmLogin>(false)->isVisible());
    }

    // A null Int QVariant binds as SQL NULL, so the two rows cover Inactive = 1 and an empty
    // Inactive; both must refuse.
    void inactiveUsersCannotLogIn_data()
    {
        QTest::addColumn<QVariant>("inactive");
        QTest::newRow("inactive") << QVariant(1);
        QTest::newRow("null") << QVariant(QMetaType(QMetaType::Int));
    }
    void inactiveUsersCannotLogIn()
    {
        QFETCH(QVariant, inactive);
        const int id = fx::addUser(QStringLiteral("Bob"), QStringLiteral("bob"), QStringLiteral("pw"), QStringLiteral("User"));
        db::exec(QStringLiteral("UPDATE \"User\" SET Inactive = ? WHERE ID = ?"), {inactive, id});
        QVERIFY(!MainMod::Authenticate(QStringLiteral("bob"), QStringLiteral("pw")));
    }

    // An older database, from before names were made unique, upgraded: "Sam Roe" twice (sam
    // active, sam2 inactive), the login pat on two rows (the second inactive), and ann
    // (inactive, "Ann Old") beside ANN (active, "Ann New"). A login one row holds logs in by
    // that row's mark, whoever shares its name; a login held twice, one row inactive, logs
    // nobody in: the right password of the active row hears why, any other the usual words.
    void loginAfterTheUpgradeOfOlderUsers_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("pass");
        QTest::addColumn<QString>("held"); // the login named in the box; empty: the usual box, or in
        QTest::addColumn<bool>("in");
        QTest::newRow("a name an inactive user shares") << "sam"
                                                        << "SamPw" << QString() << true;
        QTest::newRow("the inactive namesake") << "sam2"
                                               << "Sam2Pw" << QString() << false;
        QTest::newRow("a login twice, password right") << "pat"
                                                       << "PatPw"
                                                       << "pat" << false;
        QTest::newRow("a login twice, password wrong") << "pat"
                                                       << "Nope" << QString() << false;
        QTest::newRow("a login twice, the inactive row's password") << "pat"
                                                                    << "OldPatPw" << QString() << false;
        QTest::newRow("a login twice in two letter cases, password right") << "ANN"
                                                                           << "AnnNewPw"
                                                                           << "ANN" << false;
        QTest::newRow("a login twice in two letter cases, password wrong") << "ann"
                                                                           << "Nope" << QString() << false;
    }
    // The six rows are written while duplicates are allowed, then the database is marked as at
    // schema step 12 and reopened so the later upgrade steps run over them.
    void loginAfterTheUpgradeOfOlderUsers()
    {
        QFETCH(QString, user);
        QFETCH(QString, pass);
        QFETCH(QString, held);
        QFETCH(bool, in);
        fx::allowNamesTwice();
        const QString type = QStringLiteral("User");
        const int sam = fx::addUser(QStringLiteral("Sam Roe"), QStringLiteral("sam"), QStringLiteral("SamPw"), type);
        // The trailing true adds the row as inactive; Pat Lee Sr and Ann Old below are inactive
        // the same way.
        fx::addUser(QStringLiteral("Sam Roe"), QStringLiteral("sam2"), QStringLiteral("Sam2Pw"), type, {}, true);
        fx::addUser(QStringLiteral("Pat Lee"), QStringLiteral("pat"), QStringLiteral("PatPw"), type);
        fx::addUser(QStringLiteral("Pat Lee Sr"), QStringLiteral("pat"), QStringLiteral("OldPatPw"), type, {}, true);
        fx::addUser(QStringLiteral("Ann Old"), QStringLiteral("ann"), QStringLiteral("AnnOldPw"), type, {}, true);
        fx::addUser(QStringLiteral("Ann New"), QStringLiteral("ANN"), QStringLiteral("AnnNewPw"), type);
        // Marks the database as at step 12; the close and reopen bring it to the latest version,
        // which the next line checks.
        fx::setSchemaStep(12);
        db::close();
        m_db->reopen();
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());

        fx::ScriptedMessages msgs;
        // Three outcomes: a login makes no box; a refusal with `held` empty shows the usual
        // invalid-login box; a refusal with `held` set shows kLoginHeldTwice filled with that
        // login, e.g. "pat" or "ANN".
        if (!in && held.isEmpty())
            msgs.expect(Answer::OK, QStringLiteral("Your username and/or password is invalid."),
                QStringLiteral("Invalid Username/Password"));
        else if (!in)
            msgs.expect(Answer::OK, QString::fromLatin1(MainMod::kLoginHeldTwice).arg(held),
                QString::fromLatin1(MainMod::kLoginHeldTwiceTitle));
        typeAndLogin(openLogin(), user, pass);
        QCOMPARE(msgs.seen().size(), in ? 0 : 1);
        // Only the "sam" row logs anyone in, so a successful row must leave Sam's ID as the
        // current user.
        QCOMPARE(AppState::CurrentUser.ID, in ? sam : 0);
        QCOMPARE(m_db->mdi()->commandAction(QStringLiteral("LogOff"))->isEnabled(), in);
        if (held.isEmpty())
            return;
        // Database Maintenance lists the login, as the box says.
        QStringList listed;
        // Logins are compared lowercased because the held login and the one Database Maintenance
        // lists may differ in letter case, as ANN and ann do.
        for (const db::uniquenames::Duplicate &d : db::uniquenames::duplicates())
            if (d.column == QLatin1String("Username"))
                listed << d.name.toLower();
        QVERIFY2(listed.contains(held.toLower()), qPrintable(listed.join(QLatin1Char(','))));
    }

    // A person's standing as every path reads it, in older data brought up to date: an empty
    // Inactive reads as inactive, as the login has always read it. The right password is refused
    // in the login's words for a user who is not active; User Entry shows the box ticked and
    // saves it so; the active sales reps leave the person out and the sales rep listing shows and
    // orders them as inactive; Find Duplicate Names marks their row inactive beside the later row
    // that holds their login too.
    void standingReadOneWayAfterTheUpgrade_data()
    {
        QTest::addColumn<QVariant>("mark");
        QTest::addColumn<bool>("active");
        QTest::newRow("0") << QVariant(0) << true;
        QTest::newRow("1") << QVariant(1) << false;
        QTest::newRow("empty") << QVariant(QMetaType(QMetaType::Int)) << false;
    }
    // Mark 0 leaves Sam active; 1 and NULL must both read as inactive on every path checked below.
    void standingReadOneWayAfterTheUpgrade()
    {
        QFETCH(QVariant, mark);
        QFETCH(bool, active);
        fx::allowNamesTwice();
        const QString rep = QStringLiteral("Sales Rep");
        const int sam = fx::addUser(QStringLiteral("Sam Roe"), QStringLiteral("sam"), QStringLiteral("SamPw"), rep);
        // The junior row shares the login "sam", so Find Duplicate Names has a pair to report and
        // the active reps have two candidates.
        const int junior = fx::addUser(QStringLiteral("Sam Roe Jr"), QStringLiteral("sam"), QStringLiteral("JrPw"), rep);
        db::exec(QStringLiteral("INSERT INTO State (State) VALUES ('CA')"));
        // Only Sam's row gets the mark; the junior keeps the Inactive value addUser gave it.
        db::exec(QStringLiteral("UPDATE \"User\" SET Inactive = ?, State = 'CA' WHERE ID = ?"), {mark, sam});
        fx::setSchemaStep(12);
        db::close();
        m_db->reopen();
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());

        {
            fx::ScriptedMessages msgs;
            if (!active)
                msgs.expect(Answer::OK, QStringLiteral("Your username and/or password is invalid."),
                    QStringLiteral("Invalid Username/Password"));
            typeAndLogin(openLogin(), QStringLiteral("sam"), QStringLiteral("SamPw"));
            QVERIFY(!msgs.pendingExpectations());
            QCOMPARE(AppState::CurrentUser.ID, active ? sam : 0);
        }

        QList<qint64> activeReps;
        for (const Users::Entry &e : Users::activeSalesReps())
            activeReps << e.id;
        // An inactive Sam is dropped from the active reps; active, both come in ID order.
        QCOMPARE(activeReps, active ? (QList<qint64>{sam, junior}) : QList<qint64>{junior});
        QList<int> listed, listedInactive;
        for (QSqlQuery q = ListingQueries::salesReps(); q.next();) {
            listed << q.value(QStringLiteral("ID")).toInt();
            listedInactive << q.value(QStringLiteral("Inactive")).toInt();
        }
        // The listing puts inactive reps after active ones, so an inactive Sam moves behind the
        // junior and reads Inactive 1, even where the stored value was NULL.
        QCOMPARE(listed, active ? (QList<int>{sam, junior}) : (QList<int>{junior, sam}));
        QCOMPARE(listedInactive, active ? (QList<int>{0, 0}) : (QList<int>{0, 1}));

        // A separate Admin, boss, is logged in so Database Maintenance and User Entry can be
        // opened.
        fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("boss"));
        m_db->mdi()->show(); // the name box reacts to the focus leaving only when shown
        fx::ScriptedMessages msgs;
        m_db->mdi()->runCommand(QStringLiteral("DBMaint"));
        // The text is left empty here and checked below from what the box showed.
        msgs.expect(Answer::OK, {}, QStringLiteral("Duplicate Names"));
        fx::find<QPushButton>(m_db->mdi()->findWindow(QStringLiteral("frmDBMaint")), QStringLiteral("btnDuplicateNames"))->click();
        QCOMPARE(msgs.seen().size(), 1);
        // The expected line, e.g. with Sam as ID 5 and the junior as 6: User.Username "sam": ID 5,
        // 6, followed by " (inactive: ID 5)" when Sam is inactive.
        const QString held = QStringLiteral("User.Username \"sam\": ID %1, %2").arg(sam).arg(junior);
        const QString text = msgs.seen().at(0).text;
        QVERIFY2(text.contains(active ? held : held + QStringLiteral(" (inactive: ID %1)").arg(sam)), qPrintable(text));
        QCOMPARE(text.contains(QLatin1String("inactive:")), !active);

        m_db->mdi()->runCommand(QStringLiteral("UserEntry"));
        auto *w = qobject_cast<frmUserEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmUserEntry")));
        QVERIFY(w);
        // Setting the name and sending FocusOut is what loads Sam's row into the form; the user ID
        // box then shows Sam's ID.
        w->cmbName->setEditText(QStringLiteral("Sam Roe"));
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(w->cmbName, &out);
        QCOMPARE(w->txtUserID->text(), QString::number(sam));
        QCOMPARE(w->chkInactive->isChecked(), !active);
        w->btnSave->click();
        // Saving raises no further box: the count stays at the one Duplicate Names box.
        QCOMPARE(msgs.seen().size(), 1);
        // Saving writes the box as shown, so an empty Inactive is stored as 1 and 0 stays 0.
        QCOMPARE(db::scalar(QStringLiteral("SELECT Inactive FROM \"User\" WHERE ID = ?"), {sam}).toInt(), active ? 0 : 1);
    }

    // User Entry stores a login as the login reads it, without the blanks around it (a tab and a
    // non-breaking space are blanks too): the new person then logs in with it. One that another
    // user holds once trimmed is refused in the window's words, as its box is left and at Save,
    // and nothing is stored.
    void loginSavedAsTheLoginReadsIt_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::newRow("a blank after") << "newp " << false;
        QTest::newRow("a tab after") << "newp\t" << false;
        QTest::newRow("a non-breaking space before") << QStringLiteral("\u00a0newp") << false;
        QTest::newRow("taken, with a blank after") << "plain " << true;
        QTest::newRow("taken, another letter case and a non-breaking space") << QStringLiteral("PLAIN\u00a0") << true;
    }
    // Ann's login "plain" is already held; the typed login is checked first as its box is left and
    // again at Save, and a taken one must add no row.
    void loginSavedAsTheLoginReadsIt()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        db::exec(QStringLiteral("INSERT INTO State (State) VALUES ('CA')"));
        fx::addUser(QStringLiteral("Plain Person"), QStringLiteral("plain"), QStringLiteral("PlainPw"), QStringLiteral("User"));
        fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("boss"));
        m_db->mdi()->show(); // the boxes react to the focus leaving only when shown
        const auto leave = [](QWidget *box) {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(box, &out);
        };
        // The row count before the form opens, compared after a refused save to show nothing was
        // stored.
        const int users = db::scalar(QStringLiteral("SELECT COUNT(*) FROM \"User\"")).toInt();
        const QString refused = QStringLiteral("This username already exists.  Please choose a different username.");
        fx::ScriptedMessages msgs;
        m_db->mdi()->runCommand(QStringLiteral("UserEntry"));
        auto *w = qobject_cast<frmUserEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmUserEntry")));
        QVERIFY(w);
        w->cmbName->setEditText(QStringLiteral("New Person"));
        leave(w->cmbName);
        w->cmbState->setCurrentIndex(w->cmbState->findText(QStringLiteral("CA")));
        w->cmbType->setCurrentIndex(w->cmbType->findText(QStringLiteral("User")));
        w->txtPassword->setText(QStringLiteral("NewPw"));
        w->txtUsername->setText(typed);
        if (taken)
            msgs.expect(Answer::OK, refused, QStringLiteral("Username Exists"));
        leave(w->txtUsername);
        QCOMPARE(msgs.seen().size(), taken ? 1 : 0);
        // A taken login is refused and its box emptied; a free one stays as typed, blanks and all,
        // until Save.
        QCOMPARE(w->txtUsername->text(), taken ? QString() : typed);
        if (taken) {
            // Typed again and saved without leaving the box: the save refuses it too.
            w->txtUsername->setText(typed);
            msgs.expect(Answer::OK, refused, QStringLiteral("Username Exists"));
            w->btnSave->click();
            QCOMPARE(msgs.seen().size(), 2);
            QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM \"User\"")).toInt(), users);
            return;
        }
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        // Whatever blanks were typed (a space, a tab, a non-breaking space), the row is stored as
        // "newp".
        const int id = db::scalar(QStringLiteral("SELECT ID FROM \"User\" WHERE Name = 'New Person'")).toInt();
        QCOMPARE(db::scalar(QStringLiteral("SELECT Username FROM \"User\" WHERE ID = ?"), {id}).toString(), QStringLiteral("newp"));

        // The new person logs in with the trimmed login and is the session's user under that same
        // login.
        typeAndLogin(openLogin(), QStringLiteral("newp"), QStringLiteral("NewPw"));
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(AppState::CurrentUser.ID, id);
        QCOMPARE(AppState::CurrentUser.Username, QStringLiteral("newp"));
    }

    // Older data: a clerk logs in as "kim"; a former clerk's row holds "kim " with blanks around
    // it, a login nobody could ever type (the login has always trimmed what is typed). The upgrade
    // leaves that pair as stored. The clerk who logged in before the upgrade logs in after it, as
    // the one person whose row the login has always found, and the other row still cannot log in
    // by it. Only where no row holds the login without blanks does one stored with them log in,
    // the session under the login as stored (what its entries record).
    void activeLoginBesideAnInactiveOneWithBlanks_data()
    {
        QTest::addColumn<QString>("kimLogin");   // Kim Park's, active, password KimPw
        QTest::addColumn<QString>("otherLogin"); // Kim Old's, password OldPw
        QTest::addColumn<bool>("otherInactive");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("in");       // the user's name, empty when refused
        QTest::addColumn<QString>("username"); // the session's
        QTest::newRow("a blank after") << "kim"
                                       << "kim " << true << "kim"
                                       << "KimPw"
                                       << "Kim Park"
                                       << "kim";
        QTest::newRow("a tab before") << "kim"
                                      << "\tkim" << true << "kim"
                                      << "KimPw"
                                      << "Kim Park"
                                      << "kim";
        QTest::newRow("the other row active, its password typed with the blank") << "kim"
                                                                                 << "kim " << false << "kim "
                                                                                 << "OldPw" << QString() << QString();
        QTest::newRow("no row without blanks") << "kim "
                                               << "\tkim" << false << "kim"
                                               << "OldPw"
                                               << "Kim Old"
                                               << "\tkim";
    }
    // The database is marked as at step 15 and reopened so the later upgrade runs over the pair;
    // each row then types a login and password at the login window.
    void activeLoginBesideAnInactiveOneWithBlanks()
    {
        QFETCH(QString, kimLogin);
        QFETCH(QString, otherLogin);
        QFETCH(bool, otherInactive);
        QFETCH(QString, typed);
        QFETCH(QString, password);
        QFETCH(QString, in);
        QFETCH(QString, username);
        const QString type = QStringLiteral("User");
        fx::addUser(QStringLiteral("Kim Park"), kimLogin, QStringLiteral("KimPw"), type);
        // The trailing argument sets Kim Old's row inactive or active per row.
        fx::addUser(QStringLiteral("Kim Old"), otherLogin, QStringLiteral("OldPw"), type, {}, otherInactive);
        fx::setSchemaStep(15);
        db::close();
        m_db->reopen();
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());

        fx::ScriptedMessages msgs;
        // Every box is answered OK; which boxes came is checked afterwards by their texts.
        msgs.answerAll(Answer::OK);
        typeAndLogin(openLogin(), typed, password);
        // Refused rows, e.g. both rows active and "kim " typed with OldPw: the typed login is
        // trimmed to "kim", which finds Kim Park, whose password differs, so only the
        // invalid-login box appears.
        if (in.isEmpty()) {
            QCOMPARE(msgs.texts(), QStringList{QStringLiteral("Your username and/or password is invalid.")});
            QCOMPARE(AppState::CurrentUser.ID, 0);
            return;
        }
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('\n'))));
        // In the last row no stored login lacks blanks ("kim " and "\tkim"), so typing "kim" with
        // OldPw logs in Kim Old, and the session holds "\tkim" as stored.
        QCOMPARE(AppState::CurrentUser.ID, db::scalar(QStringLiteral("SELECT ID FROM \"User\" WHERE Name = ?"), {in}).toInt());
        QCOMPARE(AppState::CurrentUser.Username, username);
    }

    // The same older pair in User Entry: either row is opened, the login box is left as it is
    // (tabbed through) and the user saved. A user's own login is not "taken", and is kept as
    // stored; another user's login, typed with a blank, is refused as the box is left and by the
    // save alike.
    void userEntryKeepsALoginBesideAnOlderRowWithBlanks_data()
    {
        QTest::addColumn<QString>("open");
        QTest::addColumn<QString>("typed"); // empty: the login box left as loaded
        QTest::addColumn<QString>("stored");
        QTest::newRow("the active row") << "Kim Park" << QString() << "kim";
        QTest::newRow("the older row with blanks") << "Kim Old" << QString() << "kim ";
        QTest::newRow("another user, that login with a blank") << "Lee Ray"
                                                               << "kim "
                                                               << "lee";
    }
    // The upgrade leaves "kim" and "kim " as stored; the form is then driven by name, its login
    // box either left as loaded or retyped, then saved.
    void userEntryKeepsALoginBesideAnOlderRowWithBlanks()
    {
        QFETCH(QString, open);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        const QString type = QStringLiteral("User");
        db::exec(QStringLiteral("INSERT INTO State (State) VALUES ('CA')"));
        fx::addUser(QStringLiteral("Kim Park"), QStringLiteral("kim"), QStringLiteral("KimPw"), type);
        fx::addUser(QStringLiteral("Kim Old"), QStringLiteral("kim "), QStringLiteral("OldPw"), type, {}, true);
        fx::addUser(QStringLiteral("Lee Ray"), QStringLiteral("lee"), QStringLiteral("LeePw"), type);
        db::exec(QStringLiteral("UPDATE \"User\" SET State = 'CA'"));
        fx::setSchemaStep(15);
        db::close();
        m_db->reopen();
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        // `loaded` is the login as stored, e.g. "kim " for Kim Old, which the form must show and
        // keep unchanged.
        const int id = db::scalar(QStringLiteral("SELECT ID FROM \"User\" WHERE Name = ?"), {open}).toInt();
        const QString loaded = db::scalar(QStringLiteral("SELECT Username FROM \"User\" WHERE ID = ?"), {id}).toString();

        fx::loginAs(QStringLiteral("Admin"), {}, QStringLiteral("boss"));
        m_db->mdi()->show(); // the boxes react to the focus leaving only when shown
        const auto leave = [](QWidget *box) {
            QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(box, &out);
        };
        const QString refused = QStringLiteral("This username already exists.  Please choose a different username.");
        fx::ScriptedMessages msgs;
        msgs.answerAll(Answer::OK);
        m_db->mdi()->runCommand(QStringLiteral("UserEntry"));
        auto *w = qobject_cast<frmUserEntry *>(m_db->mdi()->findWindow(QStringLiteral("frmUserEntry")));
        QVERIFY(w);
        w->cmbName->setEditText(open);
        leave(w->cmbName);
        QCOMPARE(w->txtUserID->text(), QString::number(id));
        QCOMPARE(w->txtUsername->text(), loaded);
        // Only the Lee Ray row retypes the login; the others tab through the box as loaded.
        if (!typed.isEmpty())
            w->txtUsername->setText(typed);
        leave(w->txtUsername);
        if (typed.isEmpty()) {
            QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('\n'))));
            QCOMPARE(w->txtUsername->text(), loaded);
        } else {
            // "kim " trimmed is Kim Park's login, so leaving the box refuses it and empties the
            // box.
            QCOMPARE(msgs.texts(), QStringList{refused});
            QCOMPARE(msgs.seen().at(0).title, QStringLiteral("Username Exists"));
            QCOMPARE(w->txtUsername->text(), QString());
            // Typed again and saved without leaving the box: the save refuses it too.
            w->txtUsername->setText(typed);
        }
        w->btnSave->click();
        // Two identical refusals for the retyped row (box left, then Save), none otherwise; the
        // stored login stays "lee" for Lee Ray and as loaded for the others.
        const QStringList boxes = typed.isEmpty() ? QStringList() : QStringList{refused, refused};
        QCOMPARE(msgs.texts(), boxes);
        QCOMPARE(db::scalar(QStringLiteral("SELECT Username FROM \"User\" WHERE ID = ?"), {id}).toString(), stored);
    }

    // A row whose Password holds plain text: a wrong password fails; the right one in any letter
    // case passes and the row is rewritten as a hash that no longer holds the text, and that hash
    // then accepts the password in another case again.
    void passwordIsHashedAndPlainLegacyValueUpgraded()
    {
        const int id = fx::addUser(QStringLiteral("Cy"), QStringLiteral("cy"), QString(), QStringLiteral("User"));
        db::exec(QStringLiteral("UPDATE \"User\" SET Password = 'OldPlain' WHERE ID = ?"), {id});
        QVERIFY(!MainMod::Authenticate(QStringLiteral("cy"), QStringLiteral("wrong")));
        QVERIFY(MainMod::Authenticate(QStringLiteral("cy"), QStringLiteral("oldplain")));
        const QString stored = db::scalar(QStringLiteral("SELECT Password FROM \"User\" WHERE ID = ?"), {id}).toString();
        QVERIFY(Passwords::isHash(stored));
        QVERIFY(!stored.contains(QStringLiteral("OldPlain"), Qt::CaseInsensitive));
        QVERIFY(MainMod::Authenticate(QStringLiteral("cy"), QStringLiteral("OLDPLAIN")));
    }

    // The own user stores 0 for sales orders and 9 for pick tickets; both users log in in turn and
    // the counts in AppState::CompanySettings are compared after each.
    void copyCountsAtLoginAndAfterLogOff_data()
    {
        // Counts in the order sales order, invoice, packing slip, pick ticket.
        QTest::addColumn<bool>("company");
        QTest::addColumn<QList<int>>("own");
        QTest::addColumn<QList<int>>("plain");
        // A stored 0 replaces too; the user without own counts gets the company's.
        QTest::newRow("company counts") << true << QList<int>{0, 3, 4, 9} << QList<int>{2, 3, 4, 5};
        // No company row: the counts start from zero at every login.
        QTest::newRow("no company row") << false << QList<int>{0, 0, 0, 9} << QList<int>{0, 0, 0, 0};
    }
    // With the company at 2, 3, 4, 5, the own user gets {0, 3, 4, 9}: each count the user stores,
    // 0 included, replaces the company's, the rest come from the company.
    void copyCountsAtLoginAndAfterLogOff()
    {
        QFETCH(bool, company);
        QFETCH(QList<int>, own);
        QFETCH(QList<int>, plain);
        if (company) {
            setCompanyCounts(2, 3, 4, 5);
            // Loads the row just written into the application state before anyone logs in.
            MainMod::LoadCompanyInfo();
        }
        const int ownId = fx::addUser(QStringLiteral("Own"), QStringLiteral("own"), QStringLiteral("pw"), QStringLiteral("User"));
        // Only these two counts are set on the own user's row; the other two are left as addUser
        // made them.
        db::exec(QStringLiteral("UPDATE \"User\" SET SalesOrderPrintQty = 0, PickTicketPrintQty = 9 WHERE ID = ?"), {ownId});
        fx::addUser(QStringLiteral("Plain"), QStringLiteral("plain"), QStringLiteral("pw"), QStringLiteral("User"));
        fx::ScriptedMessages msgs;
        auto counts = [] {
            const CompanySettingsRecord &c = AppState::CompanySettings;
            return QList<int>{c.SalesOrderPrintQty, c.InvoicePrintQty, c.PackingSlipPrintQty, c.PickTicketPrintQty};
        };

        typeAndLogin(openLogin(), QStringLiteral("own"), QStringLiteral("pw"));
        QCOMPARE(counts(), own);

        // Logging off disables Log Off but keeps Exit available.
        m_db->mdi()->runCommand(QStringLiteral("LogOff"));
        QVERIFY(!m_db->mdi()->commandAction(QStringLiteral("LogOff"))->isEnabled());
        QVERIFY(m_db->mdi()->commandAction(QStringLiteral("Exit"))->isEnabled());
        // The previous user's values stay until the next login.
        QCOMPARE(AppState::CurrentUser.Username, QStringLiteral("own"));
        QCOMPARE(counts(), own);

        // After log off the MDI holds a login window again, which the next login uses directly.
        typeAndLogin(m_db->mdi()->child<frmLogin>(false), QStringLiteral("plain"), QStringLiteral("pw"));
        QCOMPARE(AppState::CurrentUser.Username, QStringLiteral("plain"));
        // Nothing carries over from the previous user.
        QCOMPARE(counts(), plain);
        QVERIFY(msgs.seen().isEmpty());
    }

    // A window open at log off is disabled while the login window stays usable, and is enabled
    // again once the next user logs in.
    void logOffDisablesOpenWindowsUntilNextLogin()
    {
        fx::ScriptedMessages msgs;
        fx::loginAs(QStringLiteral("Admin"));
        auto *other = new ChildForm;
        other->setObjectName(QStringLiteral("frmSomething"));
        m_db->mdi()->addChild(other);
        m_db->mdi()->logOff();
        QVERIFY(!other->subWindow()->isEnabled());
        frmLogin *w = m_db->mdi()->child<frmLogin>(false);
        QVERIFY(w && w->subWindow()->isEnabled());
        fx::addUser(QStringLiteral("Next"), QStringLiteral("next"), QStringLiteral("pw"), QStringLiteral("User"));
        typeAndLogin(w, QStringLiteral("next"), QStringLiteral("pw"));
        QVERIFY(other->subWindow()->isEnabled());
    }

    // Permissions are read from UserPermission at each call, so granting or deleting rows takes
    // effect without a new login.
    void hasPermission()
    {
        const int id = fx::loginAs(QStringLiteral("User"), {QStringLiteral("Item Entry")});
        QVERIFY(AppState::HasPermission(QStringLiteral("Item Entry")));
        QVERIFY(!AppState::HasPermission(QStringLiteral("DB Maint")));
        QVERIFY(!AppState::HasPermission(QStringLiteral("No Such Permission")));
        // Read fresh at every call.
        fx::grant(id, QStringLiteral("DB Maint"));
        QVERIFY(AppState::HasPermission(QStringLiteral("DB Maint")));
        db::exec(QStringLiteral("DELETE FROM UserPermission WHERE UserID = ?"), {id});
        QVERIFY(!AppState::HasPermission(QStringLiteral("Item Entry")));

        // The Admin type passes every check, even for a name no permission has, but only when
        // spelled "Admin" exactly; "admin" falls back to the user's own grants, which were deleted
        // above.
        AppState::CurrentUser.Type = QStringLiteral("Admin");
        QVERIFY(AppState::HasPermission(QStringLiteral("DB Maint")));
        QVERIFY(AppState::HasPermission(QStringLiteral("No Such Permission")));
        AppState::CurrentUser.Type = QStringLiteral("admin"); // exact case only
        QVERIFY(!AppState::HasPermission(QStringLiteral("DB Maint")));
    }

    // The user holds Item Entry, but nobody is logged in, so the check must fail.
    void nobodyLoggedInHasNoPermission()
    {
        fx::addUser(QStringLiteral("X"), QStringLiteral("x"), QStringLiteral("pw"), QStringLiteral("User"),
            {QStringLiteral("Item Entry")});
        QVERIFY(!AppState::HasPermission(QStringLiteral("Item Entry")));
    }

    // HasLoginUser turns true once the administrator exists; logins and passwords are matched
    // without letter case, so "Boss" counts as the taken "boss" and the refusal leaves just one
    // row.
    void firstAdministrator()
    {
        QVERIFY(!MainMod::HasLoginUser());
        const int id = MainMod::CreateAdministrator(QStringLiteral("Boss"), QStringLiteral("boss"), QStringLiteral("pw1"));
        QVERIFY(MainMod::HasLoginUser());
        QCOMPARE(db::scalar(QStringLiteral("SELECT Type FROM \"User\" WHERE ID = ?"), {id}).toString(), QStringLiteral("Admin"));
        QVERIFY(MainMod::Authenticate(QStringLiteral("BOSS"), QStringLiteral("PW1")));
        try {
            MainMod::CreateAdministrator(QStringLiteral("Other"), QStringLiteral("Boss"), QStringLiteral("x"));
            QFAIL("a taken login name must be refused");
        } catch (const Refusal &r) {
            QCOMPARE(r.text(), QStringLiteral("This username already exists.  Please choose a different username."));
            QCOMPARE(r.title(), QStringLiteral("Invalid Username"));
        }
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM \"User\"")).toInt(), 1);
    }

    void firstAdministratorWindow_data()
    {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("new name") << "chief"
                                  << ""
                                  << "";
        QTest::newRow("taken") << "boss"
                               << "This username already exists.  Please choose a different username."
                               << "Invalid Username";
        QTest::newRow("apostrophe") << "o'neil"
                                    << "You cannot use apostrophe in user names"
                                    << "Invalid Username";
    }
    // An ordinary user "boss" exists already; the window must refuse a taken login or an
    // apostrophe with an exclamation box, and only an accepted dialog adds the single Admin row.
    void firstAdministratorWindow()
    {
        QFETCH(QString, username);
        QFETCH(QString, text);
        QFETCH(QString, title);
        fx::addUser(QStringLiteral("Boss"), QStringLiteral("boss"), QString(), QStringLiteral("User"));
        frmFirstAdmin w(m_db->mdi());
        w.txtName->setText(QStringLiteral("Chief"));
        w.txtUsername->setText(username);
        w.txtPassword->setText(QStringLiteral("pw1"));
        w.txtConfirm->setText(QStringLiteral("pw1"));
        fx::ScriptedMessages msgs;
        if (!text.isEmpty())
            msgs.expect(Answer::OK, text, title);
        w.btnSave->click();
        QCOMPARE(msgs.seen().size(), text.isEmpty() ? 0 : 1);
        if (!text.isEmpty())
            QCOMPARE(int(msgs.seen().first().icon), int(Msg::Icon::Exclamation));
        QCOMPARE(w.result() == QDialog::Accepted, text.isEmpty());
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM \"User\" WHERE Type = 'Admin'")).toInt(), text.isEmpty() ? 1 : 0);
    }
};

// QTEST_MAIN makes a QApplication, which the widgets these tests create need.
QTEST_MAIN(tst_login)
#include "tst_login.moc"
