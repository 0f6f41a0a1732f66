// Location Entry/Edit: new and stored locations, per-keystroke loading, the apostrophe
// guard, empty boxes keeping stored values, and the refusals.
#include "Fixture.h"

#include "admin/frmLocationEntry.h"
#include "db/Database.h"
#include "platform/FormKit.h"
#include "shell/MDI.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using Msg::Answer;

// Each test runs on a new TestDb made in init, holding the states CA, NJ and NY, and dropped in
// cleanup. The helpers read the Location table directly to check what the window stored.
class tst_locations : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    frmLocationEntry *open() { return m_db->mdi()->child<frmLocationEntry>(); }
    // The window is looked up by object name: after a successful save it is gone, and after a
    // refusal it stays.
    bool isOpen() { return m_db->mdi()->findWindow(QStringLiteral("frmLocationEntry")) != nullptr; }
    void addStates()
    {
        for (const char *s : {"CA", "NJ", "NY"})
            db::exec(QStringLiteral("INSERT INTO State (State) VALUES (?)"), {QLatin1String(s)});
    }
    // Main has no Address2, so a test can fill it and see it written.
    void addMain()
    {
        db::exec(QStringLiteral("INSERT INTO Location (Name, Description, Address1, City, State, Zip) "
                                "VALUES ('Main', 'Main warehouse', '1 Dock Road', 'Newark', 'NJ', '07101')"));
    }
    // Matches the name exactly as stored, blanks included.
    QSqlRecord row(const QString &name) { return db::firstRow(QStringLiteral("SELECT * FROM Location WHERE Name = ?"), {name}); }
    int count() { return db::scalar(QStringLiteral("SELECT COUNT(*) FROM Location")).toInt(); }

private slots:
    void initTestCase() { fx::initTestCase(); }
    // Before each test: a fresh database with the three states and no locations.
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        addStates();
    }
    void cleanup() { m_db.reset(); }

    // Stored without the blanks around it, as every name is: "North Yard " would be a second
    // "North Yard" no list tells apart.
    void newLocationStoredWithoutBlanksAround()
    {
        fx::loginAs(QStringLiteral("User"), {QStringLiteral("Location Entry")});
        addMain();
        fx::ScriptedMessages msgs;
        frmLocationEntry *w = open();
        // Only Main is listed, and no state is chosen when the window opens.
        QCOMPARE(w->cmbName->count(), 1);
        QCOMPARE(w->cmbState->count(), 3);
        QCOMPARE(w->cmbState->currentIndex(), -1);

        QTest::keyClicks(w->cmbName->lineEdit(), QStringLiteral(" North Yard "));
        // No location is called " North Yard ", so typing it leaves the address boxes empty.
        QVERIFY(w->txtAddress1->text().isEmpty());
        w->txtAddress1->setText(QStringLiteral("9 Pier St"));
        w->txtCity->setText(QStringLiteral("Albany"));
        w->cmbState->setCurrentIndex(w->cmbState->findText(QStringLiteral("NY")));
        w->txtDescription->setText(QStringLiteral("Overflow"));
        w->btnSave->click();

        // No message appears at all, and the window closes after the save.
        QVERIFY(msgs.seen().isEmpty());
        QVERIFY(!isOpen());
        const QSqlRecord r = row(QStringLiteral("North Yard"));
        QVERIFY(!r.isEmpty());
        QCOMPARE(r.value(QStringLiteral("Name")).toString(), QStringLiteral("North Yard"));
        QCOMPARE(r.value(QStringLiteral("Address1")).toString(), QStringLiteral("9 Pier St"));
        QCOMPARE(r.value(QStringLiteral("City")).toString(), QStringLiteral("Albany"));
        QCOMPARE(r.value(QStringLiteral("State")).toString(), QStringLiteral("NY"));
        QCOMPARE(r.value(QStringLiteral("Description")).toString(), QStringLiteral("Overflow"));
        // Boxes never filled are stored as NULL, not as empty text.
        QVERIFY(r.value(QStringLiteral("Address2")).isNull());
        QVERIFY(r.value(QStringLiteral("Zip")).isNull());
        QCOMPARE(count(), 2);
    }

    // Typed in another letter case, or with a blank around it, the name finds the stored location,
    // as its save does.
    void storedLocationInOtherCaseKeepsItsNameAndValues_data()
    {
        QTest::addColumn<QString>("typed");
        // Each typed form differs from "Main" only by letter case or a blank, the non-breaking
        // space included.
        QTest::newRow("other letter case") << "mAIN";
        QTest::newRow("a blank after") << "Main ";
        QTest::newRow("a non-breaking space before") << QStringLiteral("\u00a0Main");
    }
    void storedLocationInOtherCaseKeepsItsNameAndValues()
    {
        QFETCH(QString, typed);
        fx::loginAs(QStringLiteral("Admin"));
        addMain();
        fx::ScriptedMessages msgs;
        frmLocationEntry *w = open();
        QTest::keyClicks(w->cmbName->lineEdit(), typed);
        // The box keeps the text as typed while the stored values load beside it.
        QCOMPARE(w->cmbName->currentText(), typed);
        QCOMPARE(w->txtAddress1->text(), QStringLiteral("1 Dock Road"));
        QCOMPARE(w->txtCity->text(), QStringLiteral("Newark"));
        QCOMPARE(w->cmbState->currentText(), QStringLiteral("NJ"));
        QCOMPARE(w->txtZip->text(), QStringLiteral("07101"));
        QCOMPARE(w->txtDescription->text(), QStringLiteral("Main warehouse"));

        // Emptied boxes keep their stored values; filled ones are written.
        w->txtCity->clear();
        w->txtDescription->clear();
        // A state index of -1 counts as an emptied box too.
        w->cmbState->setCurrentIndex(-1);
        w->txtAddress2->setText(QStringLiteral("Gate 4"));
        // Return in Address2 saves and closes just as Save does.
        QTest::keyClick(w->txtAddress2, Qt::Key_Return);

        QVERIFY(msgs.seen().isEmpty());
        QVERIFY(!isOpen());
        QCOMPARE(count(), 1);
        const QSqlRecord r = row(QStringLiteral("Main"));
        // The stored name stays "Main"; the typed form is not written over it.
        QCOMPARE(r.value(QStringLiteral("Name")).toString(), QStringLiteral("Main"));
        QCOMPARE(r.value(QStringLiteral("City")).toString(), QStringLiteral("Newark"));
        QCOMPARE(r.value(QStringLiteral("State")).toString(), QStringLiteral("NJ"));
        QCOMPARE(r.value(QStringLiteral("Description")).toString(), QStringLiteral("Main warehouse"));
        QCOMPARE(r.value(QStringLiteral("Address2")).toString(), QStringLiteral("Gate 4"));
    }

    // Older data holds "Yard " (and beside it "Yard"): chosen from the list, or typed, each opens
    // as itself, and Save And Close writes it by its number, the other as it was and no third.
    void olderNamesApartByBlanksEachOpenAsItself_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("chosen"); // from the list, else typed
        QTest::addColumn<int>("opens");   // the index in stored
        const QStringList pair{QStringLiteral("Yard"), QStringLiteral("Yard ")};
        QTest::newRow("Yard  alone, chosen") << QStringList{QStringLiteral("Yard ")} << "Yard " << true << 0;
        // With only "Yard " stored, typing "Yard" still opens it.
        QTest::newRow("Yard  alone, typed without the blank") << QStringList{QStringLiteral("Yard ")} << "Yard" << false << 0;
        QTest::newRow("both, Yard chosen") << pair << "Yard" << true << 0;
        QTest::newRow("both, Yard  chosen") << pair << "Yard " << true << 1;
        // Typed with two blanks, "Yard  " opens "Yard" at index 0, not "Yard ".
        QTest::newRow("both, typed with two blanks after") << pair << "Yard  " << false << 0;
    }
    void olderNamesApartByBlanksEachOpenAsItself()
    {
        QFETCH(QStringList, stored);
        QFETCH(QString, name);
        QFETCH(bool, chosen);
        QFETCH(int, opens);
        fx::loginAs(QStringLiteral("Admin"));
        QList<qint64> ids;
        // Each row's description is "Row" and its index in stored, so the description shown tells
        // which row opened.
        for (const QString &n : stored)
            ids << db::lastInsertId(db::exec(QStringLiteral("INSERT INTO Location (Name, Description) VALUES (?, ?)"),
                {n, QStringLiteral("Row %1").arg(ids.size())}));
        fx::ScriptedMessages msgs;
        frmLocationEntry *w = open();
        if (chosen) {
            // chooseEntry reports whether the entry was in the list.
            QVERIFY(fx::chooseEntry(w->cmbName, name));
        } else {
            QTest::keyClicks(w->cmbName->lineEdit(), name);
        }
        QCOMPARE(w->txtDescription->text(), QStringLiteral("Row %1").arg(opens));
        w->txtCity->setText(QStringLiteral("Troy"));
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QVERIFY(!isOpen());
        // No row is added.
        QCOMPARE(count(), stored.size());
        for (int i = 0; i < ids.size(); ++i) {
            const QSqlRecord r = db::firstRow(
                QStringLiteral("SELECT Name, Description, City FROM Location WHERE ID = ?"), {ids.at(i)});
            QCOMPARE(r.value(0).toString(), stored.at(i));
            QCOMPARE(r.value(1).toString(), QStringLiteral("Row %1").arg(i));
            // Only the opened row gets the city; the other row's city stays empty, and both names
            // and descriptions are unchanged.
            QCOMPARE(r.value(2).toString(), i == opens ? QStringLiteral("Troy") : QString());
        }
    }

    void everyChangeOfTheNameReloads()
    {
        fx::loginAs(QStringLiteral("Admin"));
        addMain();
        fx::ScriptedMessages msgs;
        frmLocationEntry *w = open();
        // setCurrentIndex alone is not a pick, so activated is emitted as a user's choice would
        // emit it.
        w->cmbName->setCurrentIndex(0);
        emit w->cmbName->activated(0);
        QCOMPARE(w->txtCity->text(), QStringLiteral("Newark"));
        // One more character: no such location, every other box empties, typed values too.
        w->txtZip->setText(QStringLiteral("99999"));
        // End puts the cursor after Main, so the 2 is appended.
        QTest::keyClick(w->cmbName->lineEdit(), Qt::Key_End);
        QTest::keyClicks(w->cmbName->lineEdit(), QStringLiteral("2"));
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("Main2"));
        QVERIFY(w->txtCity->text().isEmpty());
        QVERIFY(w->txtZip->text().isEmpty());
        QCOMPARE(w->cmbState->currentIndex(), -1);
        QVERIFY(msgs.seen().isEmpty());
    }

    void apostropheRefusedWhileTyping()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmLocationEntry *w = open();
        // One OK answer is scripted for the single message that typing Bob's raises.
        msgs.expect(Answer::OK, QStringLiteral("You cannot use apostrophe in location names"), QStringLiteral("Invalid Input"));
        QTest::keyClicks(w->cmbName->lineEdit(), QStringLiteral("Bob's"));
        // Typing the apostrophe gives Bob', which is refused back to Bob; the s then makes Bobs.
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("Bobs"));
        QCOMPARE(msgs.seen().size(), 1);

        // Pasted with the apostrophe inside: characters go from the end, one message each.
        msgs.answerAll(Answer::OK);
        w->cmbName->setEditText(QStringLiteral("A'bc"));
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("A"));
        // "A'bc" loses c, then b, then the apostrophe: three messages on top of the earlier one,
        // leaving "A".
        QCOMPARE(msgs.seen().size(), 4);
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        QTest::newRow("no permission") << false << "Depot"
                                       << "You do not have permission to save this record."
                                       << "Invalid Permission";
        QTest::newRow("empty name") << true << ""
                                    << "Name is Required."
                                    << "Required Fields";
        // Three blanks count as no name.
        QTest::newRow("blank name") << true << "   "
                                    << "Name is Required."
                                    << "Required Fields";
    }
    void refusals()
    {
        QFETCH(bool, permitted);
        QFETCH(QString, name);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // With no permissions listed, the user may not save.
        fx::loginAs(QStringLiteral("User"), permitted ? QStringList{QStringLiteral("Location Entry")} : QStringList{});
        fx::ScriptedMessages msgs;
        frmLocationEntry *w = open();
        w->cmbName->setEditText(name);
        w->txtCity->setText(QStringLiteral("Trenton"));
        msgs.expect(Answer::OK, text, title);
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        // A refused save keeps the window open with the name and city as entered, and stores
        // nothing.
        QVERIFY(isOpen());
        QCOMPARE(w->cmbName->currentText(), name);
        QCOMPARE(w->txtCity->text(), QStringLiteral("Trenton"));
        QCOMPARE(count(), 0);
    }
};

QTEST_MAIN(tst_locations)
#include "tst_locations.moc"
