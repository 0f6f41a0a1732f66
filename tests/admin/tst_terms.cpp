// Terms Entry/Edit: loading per keystroke, the discount pair, required entries,
// number boxes and storing new and stored terms.
#include "Fixture.h"

#include "admin/frmTermsEntry.h"
#include "db/Database.h"
#include "platform/FormKit.h"
#include "shell/MDI.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using Msg::Answer;

// Each test gets a fresh database. Save and Close closes the terms window on success, so whether
// the window is still open tells a test whether a save went through.
class tst_terms : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // Returns the terms window from the MDI. Tests call it without opening the window first.
    frmTermsEntry *open() { return m_db->mdi()->child<frmTermsEntry>(); }
    bool isOpen() { return m_db->mdi()->findWindow(QStringLiteral("frmTermsEntry")) != nullptr; }
    // Seeds one complete term: due in 30 days, with a 2.5 percent discount within 10 days.
    void addNet30()
    {
        db::exec(QStringLiteral("INSERT INTO Term (Name, Description, DueDays, DiscountDays, Discount) "
                                "VALUES ('Net 30', '2% in ten days', 30, 10, 2.5)"));
    }
    int count() { return db::scalar(QStringLiteral("SELECT COUNT(*) FROM Term")).toInt(); }
    // Looks a term up by its exact name. Passing the trimmed name proves that trimming happened on
    // save.
    QSqlRecord row(const QString &name) { return db::firstRow(QStringLiteral("SELECT * FROM Term WHERE Name = ?"), {name}); }
    // The order is description, due days, discount days, discount percent, and every QStringList
    // comparison below relies on it.
    static QStringList boxes(frmTermsEntry *w)
    {
        return {w->txtDescription->text(), w->txtDueDays->text(), w->txtDiscountDays->text(), w->txtDiscountPercent->text()};
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init() { m_db = std::make_unique<fx::TestDb>(); }
    void cleanup() { m_db.reset(); }

    void typingANameShowsTheStoredTerm()
    {
        fx::loginAs(QStringLiteral("Admin"));
        addNet30();
        db::exec(QStringLiteral("INSERT INTO Term (Name) VALUES ('Bare')"));
        fx::ScriptedMessages msgs;
        frmTermsEntry *w = open();
        // A fresh window shows an empty description and "0" in each number box.
        QCOMPARE(boxes(w), (QStringList{QString(), "0", "0", "0"}));

        QTest::keyClicks(w->cmbName->lineEdit(), QStringLiteral("net 3"));
        // "net 3" is only a prefix of a stored name, so nothing is loaded. A term is loaded only
        // on a whole-name match that ignores case.
        QCOMPARE(boxes(w), (QStringList{QString(), "0", "0", "0"}));
        QTest::keyClicks(w->cmbName->lineEdit(), QStringLiteral("0"));
        // The final "0" completes a match, and the box takes the stored spelling, "Net 30".
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("Net 30"));
        QCOMPARE(boxes(w), (QStringList{"2% in ten days", "30", "10", "2.5"}));

        // Emptying the name leaves the other boxes as they are.
        w->cmbName->setEditText(QString());
        QCOMPARE(boxes(w), (QStringList{"2% in ten days", "30", "10", "2.5"}));

        // Missing values: due days empty, the discount figures 0.
        w->cmbName->setEditText(QStringLiteral("bare"));
        // The Bare row holds only a name, so its due days and discount columns are NULL.
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("Bare"));
        QCOMPARE(boxes(w), (QStringList{QString(), QString(), "0", "0"}));
        QVERIFY(msgs.seen().isEmpty());
    }

    void typingOnPastAStoredName()
    {
        fx::loginAs(QStringLiteral("Admin"));
        addNet30();
        fx::ScriptedMessages msgs;
        frmTermsEntry *w = open();
        // The blank after a stored name stays in the box, so a longer name can be typed.
        QTest::keyClicks(w->cmbName->lineEdit(), QStringLiteral("net 30 "));
        // A trailing blank still matches Net 30: the letters take the stored case while the blank
        // stays, so typing can go on.
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("Net 30 "));
        QCOMPARE(boxes(w), (QStringList{"2% in ten days", "30", "10", "2.5"}));
        QTest::keyClicks(w->cmbName->lineEdit(), QStringLiteral("days"));
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("Net 30 days"));
        QCOMPARE(boxes(w), (QStringList{QString(), "0", "0", "0"}));
        w->txtDueDays->setText(QStringLiteral("30"));
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        // The new name is stored as a second term beside Net 30.
        QCOMPARE(count(), 2);
        QCOMPARE(row(QStringLiteral("Net 30 days")).value(QStringLiteral("DueDays")).toInt(), 30);
    }

    void apostropheRefusedWhileTyping()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmTermsEntry *w = open();
        msgs.expect(Answer::OK, QStringLiteral("You cannot use apostrophe in term names"), QStringLiteral("Invalid Input"));
        // The apostrophe is refused as it is typed, with one message, and the other letters are
        // kept.
        QTest::keyClicks(w->cmbName->lineEdit(), QStringLiteral("Jo's"));
        QCOMPARE(w->cmbName->currentText(), QStringLiteral("Jos"));
        QCOMPARE(msgs.seen().size(), 1);
    }

    // Discount percent and discount days go together: either both are zero or both must be given.
    // The stored values matter only in rows without a message.
    void discountPair_data()
    {
        QTest::addColumn<QString>("percent");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("storedPercent");
        QTest::addColumn<int>("storedDays");
        QTest::newRow("no discount") << "0"
                                     << "0"
                                     << "" << 0.0 << 0;
        QTest::newRow("both") << "1.5"
                              << "10"
                              << "" << 1.5 << 10;
        QTest::newRow("percent only") << "2"
                                      << "0"
                                      << "Discount(Days) is required if Discount(%) is selected." << 0.0 << 0;
        // The text "0.00" counts as a percent given, so the days are asked for just as with "2".
        QTest::newRow("zero with decimals") << "0.00"
                                            << "0"
                                            << "Discount(Days) is required if Discount(%) is selected." << 0.0 << 0;
        QTest::newRow("days only") << "0"
                                   << "15"
                                   << "Discount(%) is required if Discount(Days) is selected." << 0.0 << 0;
        // Two empty boxes save as a term without a discount, stored as 0 and 0.
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "" << 0.0 << 0;
    }
    void discountPair()
    {
        QFETCH(QString, percent);
        QFETCH(QString, days);
        QFETCH(QString, message);
        QFETCH(double, storedPercent);
        QFETCH(int, storedDays);
        // A plain user holding only Terms Entry, the permission that lets this window save.
        fx::loginAs(QStringLiteral("User"), {QStringLiteral("Terms Entry")});
        fx::ScriptedMessages msgs;
        frmTermsEntry *w = open();
        w->cmbName->setEditText(QStringLiteral("Net 60"));
        w->txtDueDays->setText(QStringLiteral("60"));
        w->txtDiscountPercent->setText(percent);
        w->txtDiscountDays->setText(days);
        if (!message.isEmpty())
            msgs.expect(Answer::OK, message, QStringLiteral("Required Fields"));
        w->btnSave->click();
        // On refusal nothing is stored, the window stays open and both boxes keep what was typed.
        if (!message.isEmpty()) {
            QCOMPARE(msgs.seen().size(), 1);
            QCOMPARE(count(), 0);
            QVERIFY(isOpen());
            QCOMPARE(w->txtDiscountPercent->text(), percent);
            QCOMPARE(w->txtDiscountDays->text(), days);
            return;
        }
        QVERIFY(msgs.seen().isEmpty());
        // A successful save closes the window.
        QVERIFY(!isOpen());
        const QSqlRecord r = row(QStringLiteral("Net 60"));
        QCOMPARE(r.value(QStringLiteral("DueDays")).toInt(), 60);
        QCOMPARE(r.value(QStringLiteral("DiscountDays")).toInt(), storedDays);
        QCOMPARE(r.value(QStringLiteral("Discount")).toDouble(), storedPercent);
    }

    void requiredEntries_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("due");
        QTest::newRow("no name") << ""
                                 << "30";
        // Two blanks count as no name. All three rows get the same combined message.
        QTest::newRow("blank name") << "  "
                                    << "30";
        QTest::newRow("no due days") << "Net 30"
                                     << "";
    }
    void requiredEntries()
    {
        QFETCH(QString, name);
        QFETCH(QString, due);
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmTermsEntry *w = open();
        w->cmbName->setEditText(name);
        w->txtDueDays->setText(due);
        msgs.expect(Answer::OK, QStringLiteral("Term Name and DueDays are Required Fields."), QStringLiteral("Required Fields"));
        w->btnSave->click();
        QCOMPARE(msgs.seen().size(), 1);
        QCOMPARE(count(), 0);
        QVERIFY(isOpen());
    }

    void permissionRefused()
    {
        // Location Entry is not the terms permission, so the save is refused.
        fx::loginAs(QStringLiteral("User"), {QStringLiteral("Location Entry")});
        fx::ScriptedMessages msgs;
        frmTermsEntry *w = open();
        w->cmbName->setEditText(QStringLiteral("Net 30"));
        w->txtDueDays->setText(QStringLiteral("30"));
        msgs.expect(
            Answer::OK, QStringLiteral("You do not have permission to save this record."), QStringLiteral("Invalid Permission"));
        w->btnSave->click();
        // value(0) returns a default entry instead of failing when no message was seen, so the
        // icon comparison fails cleanly.
        QCOMPARE(int(msgs.seen().value(0).icon), int(Msg::Icon::Exclamation));
        QCOMPARE(count(), 0);
        QVERIFY(isOpen());
    }

    void newTermStoredTrimmedAndWindowClosed()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        frmTermsEntry *w = open();
        w->cmbName->setEditText(QStringLiteral("  Net 45 "));
        w->txtDescription->setText(QStringLiteral("Due in 45 days"));
        w->txtDueDays->setText(QStringLiteral("45"));
        // Return in the due days box saves. The name is trimmed to "Net 45" and the window closes.
        QTest::keyClick(w->txtDueDays, Qt::Key_Return);
        QVERIFY(msgs.seen().isEmpty());
        QVERIFY(!isOpen());
        QCOMPARE(count(), 1);
        const QSqlRecord r = row(QStringLiteral("Net 45"));
        QCOMPARE(r.value(QStringLiteral("Name")).toString(), QStringLiteral("Net 45"));
        QCOMPARE(r.value(QStringLiteral("Description")).toString(), QStringLiteral("Due in 45 days"));
        QCOMPARE(r.value(QStringLiteral("DueDays")).toInt(), 45);
    }

    void storedTermKeepsNameAndDescription()
    {
        fx::loginAs(QStringLiteral("Admin"));
        addNet30();
        fx::ScriptedMessages msgs;
        frmTermsEntry *w = open();
        // Blanks around the name find the stored term too, not a second one.
        w->cmbName->setEditText(QStringLiteral(" NET 30 "));
        // The stored case replaces the letters, while the surrounding blanks stay in the box.
        QCOMPARE(w->cmbName->currentText(), QStringLiteral(" Net 30 "));
        w->txtDescription->clear();
        w->txtDueDays->setText(QStringLiteral("45"));
        w->txtDiscountDays->clear();
        w->txtDiscountPercent->clear();
        // The save updates the stored term instead of adding one. The name keeps its stored form,
        // and the cleared description leaves the stored one in place. Due days become 45, and the
        // cleared discount boxes store 0.
        w->btnSave->click();
        QVERIFY(msgs.seen().isEmpty());
        QCOMPARE(count(), 1);
        const QSqlRecord r = row(QStringLiteral("Net 30"));
        QCOMPARE(r.value(QStringLiteral("Name")).toString(), QStringLiteral("Net 30"));
        QCOMPARE(r.value(QStringLiteral("Description")).toString(), QStringLiteral("2% in ten days"));
        QCOMPARE(r.value(QStringLiteral("DueDays")).toInt(), 45);
        QCOMPARE(r.value(QStringLiteral("DiscountDays")).toInt(), 0);
        QCOMPARE(r.value(QStringLiteral("Discount")).toDouble(), 0.0);
    }

    // Older data holds "Net 30" with a blank around it beside "Net 30": chosen from the list, or
    // typed key by key, it opens as itself, and Save And Close writes it, the other as it was.
    void olderTermApartByBlanksSavesAsItself_data()
    {
        QTest::addColumn<QString>("older");
        QTest::addColumn<bool>("chosen"); // from the list, else typed
        QTest::newRow("a blank after, chosen") << "Net 30 " << true;
        QTest::newRow("a blank before, chosen") << " Net 30" << true;
        QTest::newRow("a blank after, typed") << "Net 30 " << false;
    }
    void olderTermApartByBlanksSavesAsItself()
    {
        QFETCH(QString, older);
        QFETCH(bool, chosen);
        fx::loginAs(QStringLiteral("Admin"));
        addNet30();
        db::exec(QStringLiteral("INSERT INTO Term (Name, Description, DueDays) VALUES (?, 'Older', 60)"), {older});
        fx::ScriptedMessages msgs;
        frmTermsEntry *w = open();
        // chooseEntry picks the entry from the list, while typing enters it key by key. Both have
        // to load the older row, shown by its "Older" description.
        if (chosen)
            QVERIFY(fx::chooseEntry(w->cmbName, older));
        else
            QTest::keyClicks(w->cmbName->lineEdit(), older);
        QCOMPARE(w->txtDescription->text(), QStringLiteral("Older"));
        w->txtDueDays->setText(QStringLiteral("90"));
        w->btnSave->click();
        // On failure, the texts of any messages raised are printed.
        QVERIFY2(msgs.seen().isEmpty(), qPrintable(msgs.texts().join(QLatin1Char('\n'))));
        // Ordered by ID: Net 30 keeps 30 days and only the older row gets 90, so the two names are
        // told apart by their blanks.
        QCOMPARE(db::column(QStringLiteral("SELECT Name || ':' || DueDays FROM Term ORDER BY ID")),
            (QStringList{QStringLiteral("Net 30:30"), older + QStringLiteral(":90")}));
    }

    void numberBoxesHoldNumbersOnly()
    {
        fx::loginAs(QStringLiteral("Admin"));
        fx::ScriptedMessages msgs;
        // The window has to be active for the focus changes below to produce focus-out events.
        m_db->mdi()->show();
        QVERIFY(QTest::qWaitForWindowActive(m_db->mdi()));
        frmTermsEntry *w = open();

        // Typing: the day boxes take digits up to 32767, the percent a decimal number.
        w->txtDueDays->clear();
        // The letter, the minus sign and the comma are refused as typed, which leaves "305".
        QTest::keyClicks(w->txtDueDays, QStringLiteral("3x-0,5"));
        QCOMPARE(w->txtDueDays->text(), QStringLiteral("305"));
        w->txtDiscountDays->clear();
        QTest::keyClicks(w->txtDiscountDays, QStringLiteral("99999"));
        // A fifth 9 would make 99999, above 32767, so the last key is refused.
        QCOMPARE(w->txtDiscountDays->text(), QStringLiteral("9999"));
        w->txtDiscountPercent->clear();
        QTest::keyClicks(w->txtDiscountPercent, QStringLiteral("1.2.5%"));
        // The second dot and the percent sign are refused, which leaves "1.25".
        QCOMPARE(w->txtDiscountPercent->text(), QStringLiteral("1.25"));

        // Leaving a box with nothing (or no number) in it gives "0".
        w->txtDiscountPercent->setFocus();
        // A lone dot is not a number, so leaving the box turns it into "0".
        w->txtDiscountPercent->setText(QStringLiteral("."));
        w->txtDueDays->setFocus();
        QCOMPARE(w->txtDiscountPercent->text(), QStringLiteral("0"));
        w->txtDueDays->clear();
        w->txtDiscountDays->setFocus();
        QCOMPARE(w->txtDueDays->text(), QStringLiteral("0"));

        // Enter saves without leaving the box: a text that is not a number still never
        // reaches the term.
        w->cmbName->setEditText(QStringLiteral("Odd"));
        w->txtDueDays->setText(QStringLiteral("12"));
        // setText bypasses the key filter, so "abc" reaches the box.
        w->txtDiscountDays->setText(QStringLiteral("abc"));
        w->txtDiscountPercent->setText(QStringLiteral("0"));
        QTest::keyClick(w->txtDiscountDays, Qt::Key_Return);
        QVERIFY(msgs.seen().isEmpty());
        const QSqlRecord r = row(QStringLiteral("Odd"));
        // The column must come back as an integer and not as text. SQL drivers report it as either
        // LongLong or Int.
        const int type = r.value(QStringLiteral("DiscountDays")).typeId();
        QVERIFY2(type == QMetaType::LongLong || type == QMetaType::Int, r.value(QStringLiteral("DiscountDays")).typeName());
        QCOMPARE(r.value(QStringLiteral("DiscountDays")).toInt(), 0);
        QCOMPARE(r.value(QStringLiteral("DueDays")).toInt(), 12);
    }
};

// Generates main() for this test class. The .moc include is needed for the Q_OBJECT class declared
// in this file.
QTEST_MAIN(tst_terms)
#include "tst_terms.moc"
