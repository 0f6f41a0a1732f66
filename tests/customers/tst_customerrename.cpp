// The customer rename: its checks in order, the question, the rename of every table that
// holds the customer by name in one transaction, and Customer Entry showing the new name.
#include "Fixture.h"
#include "SalesData.h"

#include "customers/frmCustomerEntry.h"
#include "customers/frmCustomerNameChange.h"
#include "db/Database.h"
#include "shell/MDI.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>

using Msg::Answer;

namespace {

// Every column that holds a customer's name: table, column.
const QList<QPair<QString, QString>> kNameColumns = {
    {QStringLiteral("Customer"), QStringLiteral("Name")},
    {QStringLiteral("Invoice"), QStringLiteral("Customer")},
    {QStringLiteral("Orders"), QStringLiteral("Customer")},
    {QStringLiteral("Payments"), QStringLiteral("Customer")},
    {QStringLiteral("Shipment"), QStringLiteral("Customer")},
    {QStringLiteral("CustomerPriceHistory"), QStringLiteral("Customer")},
    {QStringLiteral("OrderReqs"), QStringLiteral("Customer")},
    {QStringLiteral("WebUserCustomers"), QStringLiteral("CustomerName")},
};

// The names each table holds, sorted, one text per table.
QStringList names()
{
    // Each entry reads like "Customer:Acme,Beta", so comparing two calls' results shows a change
    // in any name column of any listed table.
    QStringList out;
    for (const auto &c : kNameColumns) {
        // The multi-argument arg() fills %1 with the table and %2 with the column, so {"Invoice",
        // "Customer"} becomes "SELECT Customer FROM Invoice".
        QStringList n = db::column(QStringLiteral("SELECT %2 FROM %1").arg(c.first, c.second));
        // Sorting makes the text independent of row order, so a rename that rewrites rows in
        // another order still compares equal when the names match.
        n.sort();
        out << c.first + QLatin1Char(':') + n.join(u',');
    }
    return out;
}

} // namespace

// Each test gets a fresh database from init(), logged in with the "Customer Name Change" right and
// seeded by addAcmeEverywhere(); cleanup() drops it, so no test sees another's rows.
class tst_customerrename : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    MDI *mdi() const { return m_db->mdi(); }
    // qobject_cast yields null when no window of that type is found, which tests use to tell
    // whether Customer Entry is open.
    frmCustomerEntry *entry() { return qobject_cast<frmCustomerEntry *>(mdi()->findWindow(QStringLiteral("frmCustomerEntry"))); }
    frmCustomerNameChange *renameWindow()
    {
        return qobject_cast<frmCustomerNameChange *>(mdi()->findWindow(QStringLiteral("frmCustomerNameChange")));
    }

    // Customer Entry shows the customer and its "Change Name" opens the rename window.
    frmCustomerNameChange *openFor(const QString &customer)
    {
        mdi()->runCommand(QStringLiteral("CustomerEntry"));
        frmCustomerEntry *w = entry();
        // Setting the edit text rather than picking a list entry lets a test pass a name with no
        // customer, such as "Ghost".
        w->cmbCustomer->setEditText(customer);
        w->btnChangeName->click();
        // Returns whatever rename window is open afterwards, possibly null; callers check it with
        // QVERIFY.
        return renameWindow();
    }

    // Acme with an order, its shipment, invoice and payment, retained prices, a requisition and
    // a web user; some rows hold the name in capitals.
    void addAcmeEverywhere()
    {
        for (const char *c : {"Acme", "Beta"})
            db::exec(QStringLiteral("INSERT INTO Customer (Name, Inactive) VALUES (?, 0)"), {QString::fromLatin1(c)});
        // Each helper takes the id the previous one returned, chaining order, shipment, invoice
        // and payment.
        const qint64 order = sales::addOrder(100);
        const qint64 shipment = sales::addShipment(order);
        sales::addPayment(sales::addInvoice(order, shipment), 100);
        // An extra order is rewritten to "ACME", so the rename must match names regardless of
        // case; yesRenamesEverywhere expects it to become "Acme Corp".
        db::exec(QStringLiteral("UPDATE Orders SET Customer = 'ACME' WHERE ID = ?"), {sales::addOrder(5)});
        for (const char *c : {"Acme", "acme", "Beta"}) {
            const QString name = QString::fromLatin1(c);
            db::exec(QStringLiteral("INSERT INTO CustomerPriceHistory (Customer, ItemID, WarehousePrice) VALUES (?, ?, 5)"),
                {name, c[0] == 'a' ? 2 : 1});
            db::exec(QStringLiteral("INSERT INTO OrderReqs (Customer, Status) VALUES (?, 'Requisition')"), {name});
            db::exec(QStringLiteral("INSERT INTO WebUserCustomers (UserID, CustomerName) VALUES (7, ?)"), {name});
        }
        // A Beta order gives Orders a row the rename must leave alone.
        db::exec(QStringLiteral("INSERT INTO Orders (Customer, Status) VALUES ('Beta', 'Open')"));
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        m_db = std::make_unique<fx::TestDb>();
        // The right granted here is what the first refusals row takes away by logging in again
        // with no rights.
        fx::loginAs(QStringLiteral("User"), {QStringLiteral("Customer Name Change")}, QStringLiteral("clerk"));
        addAcmeEverywhere();
    }
    void cleanup() { m_db.reset(); }

    void opensAtTopLeft()
    {
        frmCustomerNameChange *w = openFor(QStringLiteral("Acme"));
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Change Customer Name"));
        QCOMPARE(w->subWindow()->pos(), QPoint(0, 0));
        // The masked flags must both be clear: the rename window offers neither maximize nor
        // minimize.
        QVERIFY(!(w->subWindow()->windowFlags() & (Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint)));
        QCOMPARE(w->txtOldName->text(), QStringLiteral("Acme"));
        // The old name is copied from Customer Entry and cannot be edited in the rename window.
        QVERIFY(!w->txtOldName->isEnabled());
    }

    // Every row expects exactly one box with this text and title, and no table changes.
    void refusals_data()
    {
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<QString>("oldName");
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("title");
        const QString exists = QStringLiteral(
            "The new customer name you have entered already exists in the database.  Please choose another name.");
        const QString required = QStringLiteral("New Name is a required field.");
        // With permission missing and the new name empty, only the permission box appears, so the
        // permission check comes before the required-field check.
        QTest::newRow("permission first, even with no new name") << false << "Acme"
                                                                 << ""
                                                                 << "You do not have permission to save this record."
                                                                 << "Invalid Permission";
        QTest::newRow("no new name") << true << "Acme"
                                     << "" << required << "Required Field";
        // "ACME" counts as an existing name because the check ignores case and Acme exists.
        QTest::newRow("the old name itself") << true << "Acme"
                                             << "ACME" << exists << "Customer Exists";
        // " beta " is trimmed and compared without case, so it matches Beta.
        QTest::newRow("another's in other case, blanks around") << true << "Acme"
                                                                << " beta " << exists << "Customer Exists";
        // Blanks only trim to nothing and are treated like an empty name.
        QTest::newRow("blanks only") << true << "Acme"
                                     << "   " << required << "Required Field";
        QTest::newRow("apostrophe") << true << "Acme"
                                    << "O'Neil"
                                    << "You cannot use apostrophe in customer names"
                                    << "Invalid Input";
        // 76 characters is one past the 75 the message allows.
        QTest::newRow("too long") << true << "Acme" << QString(76, QLatin1Char('x'))
                                  << "Customer names can be at most 75 characters."
                                  << "Invalid Input";
        // The new name "Gamma" passes every new-name check, so the refusal can only come from the
        // missing old customer.
        QTest::newRow("no customer of the old name") << true << "Ghost"
                                                     << "Gamma"
                                                     << "There is no customer with this name."
                                                     << "Customer Not Found";
    }
    void refusals()
    {
        QFETCH(bool, permitted);
        QFETCH(QString, oldName);
        QFETCH(QString, newName);
        QFETCH(QString, text);
        QFETCH(QString, title);
        // Logging in again with an empty rights list removes the rename right that init() granted.
        if (!permitted)
            fx::loginAs(QStringLiteral("User"), {}, QStringLiteral("guest"));
        // The snapshot is taken before the window opens, so any write from opening or clicking
        // shows up in the comparison at the end.
        const QStringList before = names();
        frmCustomerNameChange *w = openFor(oldName);
        QVERIFY(w);
        w->txtNewName->setText(newName);
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::OK, text, title);
        w->btnChange->click();
        // A second box, such as a confirmation after the refusal, would fail this check.
        QCOMPARE(msgs.seen().size(), 1);
        // Only the permission refusal carries an exclamation icon; the other refusals show none.
        QCOMPARE(msgs.seen().at(0).icon, permitted ? Msg::Icon::None : Msg::Icon::Exclamation);
        QCOMPARE(names(), before);
        // The window stays open and is the same instance after a refusal.
        QCOMPARE(renameWindow(), w);
        QCOMPARE(w->txtOldName->text(), oldName);
        // The typed text is left untouched, not trimmed, so the user can correct it.
        QCOMPARE(w->txtNewName->text(), newName);
    }

    void noChangesNothing()
    {
        const QStringList before = names();
        frmCustomerNameChange *w = openFor(QStringLiteral("Acme"));
        w->txtNewName->setText(QStringLiteral("  Acme Corp "));
        fx::ScriptedMessages msgs;
        // The question puts the new name in exactly as typed: "to " + "  Acme Corp " + "?" gives
        // three blanks before "Acme" and one before "?".
        msgs.expect(Answer::No, QStringLiteral("Are you sure you want to change this customer's name to   Acme Corp ?"),
            QStringLiteral("Confirm Change"));
        w->btnChange->click();
        // The confirmation is the only box here, and it offers Yes and No.
        QCOMPARE(msgs.seen().at(0).buttons, Msg::Buttons::YesNo);
        QCOMPARE(names(), before);
        QCOMPARE(renameWindow(), w);
        // Answering No changes nothing and leaves the window open with the typed text intact.
        QCOMPARE(w->txtNewName->text(), QStringLiteral("  Acme Corp "));
    }

    void yesRenamesEverywhere_data()
    {
        QTest::addColumn<bool>("entryClosedMeanwhile");
        QTest::newRow("Customer Entry open") << false;
        QTest::newRow("Customer Entry closed meanwhile") << true;
    }
    void yesRenamesEverywhere()
    {
        QFETCH(bool, entryClosedMeanwhile);
        frmCustomerNameChange *w = openFor(QStringLiteral("Acme"));
        if (entryClosedMeanwhile) {
            // Closing may be deferred, so QTRY_VERIFY waits until the window is really gone before
            // the rename starts.
            entry()->closeForm();
            QTRY_VERIFY(!entry());
        }
        w->txtNewName->setText(QStringLiteral(" Acme Corp "));
        fx::ScriptedMessages msgs;
        msgs.expect(Answer::Yes, {}, QStringLiteral("Confirm Change"))
            .expect(Answer::OK, QStringLiteral("The customer's name has been changed"), QStringLiteral("Name Changed"));
        w->btnChange->click();
        QVERIFY(!msgs.pendingExpectations());
        // Every table now holds the trimmed "Acme Corp", including the "ACME" order and the "acme"
        // price and requisition rows, while the Beta rows stay as they were.
        QCOMPARE(
            names(), QStringList({QStringLiteral("Customer:Acme Corp,Beta"), QStringLiteral("Invoice:Acme Corp"),
                         QStringLiteral("Orders:Acme Corp,Acme Corp,Beta"), QStringLiteral("Payments:Acme Corp"),
                         QStringLiteral("Shipment:Acme Corp"), QStringLiteral("CustomerPriceHistory:Acme Corp,Acme Corp,Beta"),
                         QStringLiteral("OrderReqs:Acme Corp,Acme Corp,Beta"),
                         QStringLiteral("WebUserCustomers:Acme Corp,Acme Corp,Beta")}));
        // After a successful rename the window closes itself, possibly later, hence the waiting
        // check.
        QTRY_VERIFY(!renameWindow());
        // Customer Entry is expected to be present even in the row where it was closed beforehand,
        // so the rename opens it again.
        frmCustomerEntry *e = entry();
        QVERIFY(e);
        QCOMPARE(e->cmbCustomer->currentText(), QStringLiteral("Acme Corp"));
        QVERIFY(!e->txtCustomerID->text().isEmpty()); // loaded under its new name
        QVERIFY(e->cmbCustomer->findText(QStringLiteral("Acme Corp")) >= 0);
        // The old name is gone from the drop-down list, so the list was reloaded rather than just
        // extended.
        QCOMPARE(e->cmbCustomer->findText(QStringLiteral("Acme")), -1);
    }

    void anotherCustomerKeepsTheTypedNewName()
    {
        frmCustomerNameChange *w = openFor(QStringLiteral("Acme"));
        w->txtNewName->setText(QStringLiteral("Gamma"));
        frmCustomerEntry *e = entry();
        e->cmbCustomer->setEditText(QStringLiteral("Beta"));
        // Pressing "Change Name" again reuses the open rename window instead of opening a second
        // one.
        e->btnChangeName->click();
        QCOMPARE(renameWindow(), w);
        QCOMPARE(w->txtOldName->text(), QStringLiteral("Beta"));
        // Only the old name follows Customer Entry; the typed new name survives.
        QCOMPARE(w->txtNewName->text(), QStringLiteral("Gamma"));
    }

    // A statement failing midway leaves every table as it was.
    void failureMidwayChangesNothing()
    {
        // Every UPDATE on Shipment now fails with "locked", after earlier tables may already have
        // been updated in the same transaction.
        fx::failStatements(QStringLiteral("Shipment"), QStringLiteral("UPDATE"), QStringLiteral("locked"));
        const QStringList before = names();
        frmCustomerNameChange *w = openFor(QStringLiteral("Acme"));
        w->txtNewName->setText(QStringLiteral("Acme Corp"));
        fx::ScriptedMessages msgs;
        // The user confirms, and the failure then appears as one OK box titled "Database Error".
        msgs.expect(Answer::Yes).expect(Answer::OK, {}, QStringLiteral("Database Error"));
        w->btnChange->click();
        QVERIFY(!msgs.pendingExpectations());
        // All tables match the snapshot, including those updated before Shipment, so the rename
        // rolls back as a whole.
        QCOMPARE(names(), before);
        // On failure the window stays open, so the user can try again.
        QCOMPARE(renameWindow(), w);
    }
};

QTEST_MAIN(tst_customerrename)
#include "tst_customerrename.moc"
