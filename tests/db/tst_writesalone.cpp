// The writes this build makes outside a save's transaction, after a later build brought the
// database past this build's step while it was open: each is refused in the guard's words and
// stores nothing, on the file as on the server. Item Entry's Delete, a list entry's Delete, User
// Entry's own password and the login's rehash of a password stored plain.
#include "AppMain.h"
#include "Fixture.h"

#include "admin/frmListEntry.h"
#include "admin/frmUserEntry.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "inventory/frmItemEntry.h"
#include "shell/MDI.h"
#include "shell/frmLogin.h"
#include "shell/core/MainMod.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using Msg::Answer;

// Each data row seeds one item, one payment type and a user holding a plain password. It then sets
// the schema step one past the latest this build knows and drives one write through its window.
// The write must end in a Database Error naming that later step, and the rows stored() reads must
// come out unchanged.
class tst_writesalone : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // The rows the writes would change.
    static QStringList stored()
    {
        // Snapshot of each item's ID and name, each payment type, and each user's ID and password.
        // Every query is ordered, so two snapshots compare line by line: a delete would drop a
        // line and a password change would alter one.
        QStringList out;
        for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT ID, Name FROM Item ORDER BY ID")))
            out << QStringLiteral("Item %1 %2").arg(r.value(0).toString(), r.value(1).toString());
        out << db::column(QStringLiteral("SELECT PaymentType FROM PaymentType ORDER BY PaymentType"));
        for (const QSqlRecord &r : db::rows(QStringLiteral("SELECT ID, Password FROM \"User\" ORDER BY ID")))
            out << QStringLiteral("User %1 %2").arg(r.value(0).toString(), r.value(1).toString());
        return out;
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init() { m_db = std::make_unique<fx::TestDb>(); }
    void cleanup() { m_db.reset(); }

    void refusedAfterALaterStep_data()
    {
        QTest::addColumn<QString>("write");
        // Row names are also the values the test branches on, so they must match the literals
        // compared further down in refusedAfterALaterStep.
        for (const char *w : {"Item Entry's Delete", "a list entry's Delete", "User Entry's own password", "the login's rehash"})
            QTest::newRow(w) << QString::fromLatin1(w);
    }
    void refusedAfterALaterStep()
    {
        QFETCH(QString, write);
        const qint64 item = db::lastInsertId(
            db::exec(QStringLiteral("INSERT INTO Item (Name, Category, Vendor, Inactive) VALUES ('Lamp', 'Lights', 'Acme', 0)")));
        db::exec(QStringLiteral("INSERT INTO PaymentType (PaymentType) VALUES ('Check')"));
        // A password older data holds plain, which the login stores hashed.
        const int clerk = fx::addUser(QStringLiteral("Clerk"), QStringLiteral("clerk"), QString(), QStringLiteral("User"));
        // Replaces the password addUser stored with a plain value, which the rehash case expects
        // the login to store hashed.
        db::exec(QStringLiteral("UPDATE \"User\" SET Password = 'Plain1' WHERE ID = ?"), {clerk});
        // The own-password case logs in as the clerk. The rehash case stays logged out so it can
        // log in through the form. The two deletes run as Admin.
        if (write == QLatin1String("User Entry's own password"))
            fx::loginAs(QStringLiteral("User"), {}, QStringLiteral("clerk"));
        else if (write != QLatin1String("the login's rehash"))
            fx::loginAs(QStringLiteral("Admin"));
        m_db->mdi()->show();
        // Taken before the step moves, so the final comparison covers only the write under test
        // and not the seeding above.
        const QStringList before = stored();
        const int step = db::schema::latestVersion();
        fx::setSchemaStep(step + 1); // a later build brought the database on

        fx::ScriptedMessages msgs;
        if (write == QLatin1String("Item Entry's Delete")) {
            auto *w = m_db->mdi()->child<frmItemEntry>();
            w->txtItemID->setText(QString::number(item));
            w->FillForm();
            // Messages are scripted in the order they must appear: the confirmation is answered
            // Yes so the delete is attempted, then the error is acknowledged.
            msgs.expect(Answer::Yes, {}, QStringLiteral("Delete Confirmation"));
            msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
            w->btnDelete->click();
        } else if (write == QLatin1String("a list entry's Delete")) {
            auto *w = qobject_cast<frmListEntry *>(m_db->mdi()->openWindow(QStringLiteral("frmPaymentMethodEntry")));
            QVERIFY(w);
            fx::find<QComboBox>(w, QStringLiteral("cmbName"))->setEditText(QStringLiteral("Check"));
            msgs.expect(Answer::Yes, {}, QStringLiteral("Delete Confirmation"));
            msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
            fx::find<QPushButton>(w, QStringLiteral("btnDelete"))->click();
        } else if (write == QLatin1String("User Entry's own password")) {
            auto *w = m_db->mdi()->child<frmUserEntry>();
            QVERIFY(!w->cmbName->isEnabled()); // the own-password mode
            w->txtPassword->setText(QStringLiteral("NewSecret"));
            msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
            w->btnSave->click();
        } else {
            m_db->mdi()->showLogin();
            auto *w = m_db->mdi()->child<frmLogin>(false);
            w->txtUsername->setText(QStringLiteral("clerk"));
            w->txtPassword->setText(QStringLiteral("Plain1"));
            msgs.expect(Answer::OK, {}, QStringLiteral("Database Error"));
            w->btnLogin->click();
            // A refused rehash also refuses the login: no user becomes current.
            QCOMPARE(AppState::CurrentUser.ID, 0);
        }
        // Every scripted message was shown, so the last one seen is the refusal whose wording is
        // checked next.
        QVERIFY(!msgs.pendingExpectations());
        const QString said = msgs.seen().last().text;
        QVERIFY2(said.contains(db::schema::olderBuildWords()), qPrintable(said));
        // The later step must be named exactly: with latestVersion() at 7, the text must contain
        // "the database: schema 8".
        QVERIFY2(said.contains(QStringLiteral("the database: schema %1").arg(step + 1)), qPrintable(said));
        // The step is put back before the rows are read again, so stored() runs against the
        // database at the step this build knows.
        fx::setSchemaStep(step);
        QCOMPARE(stored(), before);
    }
};

VARNOCK_TEST_MAIN(tst_writesalone)
#include "tst_writesalone.moc"
