// The order navigator's search for two statuses in one month over orders shaped like the
// benchmark's (about 100 a day, six statuses in turn): without statistics the planner walks
// every order of the two statuses; once the program has kept its statistics (on closing,
// on bringing a database up to date, after maintenance) it reads the month by date.
#include "Fixture.h"
#include "OldDatabase.h"

#include "db/Database.h"
#include "db/Schema.h"
#include "orders/core/OrderSearch.h"
#include "platform/core/AppState.h"
#include "shell/MDI.h"
#include "shell/core/MainMod.h"
#include "shell/frmDBMaint.h"

#include <QAction>
#include <QPushButton>

namespace {

const QStringList kStatuses{"Open", "Partially Shipped", "Fully Shipped", "Partially Paid", "Paid", "Void"};

const QString kInsertOrder =
    QStringLiteral("INSERT INTO Orders (ID, Status, Customer, OrderNumber, OrderDate) VALUES (?, ?, ?, ?, ?)");

QVariantList orderRow(int o)
{
    const QDate start(2025, 3, 1);
    return {o, kStatuses[o % 6], QStringLiteral("Customer %1").arg(o % 200), QStringLiteral("PO-%1").arg(o),
        start.addDays(o / 100).toString(Qt::ISODate)};
}

void fillOrders()
{
    db::Transaction tx;
    for (int o = 1; o <= 9000; ++o)
        db::execCached(kInsertOrder, orderRow(o));
    tx.commit();
}

// The same orders in a database as the build before the last schema step left it, so that
// opening it brings it up to date.
bool makePreviousVersion(const QString &file)
{
    return fx::makeDatabaseAtStep(file, db::schema::latestVersion() - 1, [](QSqlQuery &q) {
        if (!q.exec(QStringLiteral("BEGIN")) || !q.prepare(kInsertOrder))
            return false;
        for (int o = 1; o <= 9000; ++o) {
            const QVariantList row = orderRow(o);
            for (int i = 0; i < row.size(); ++i)
                q.bindValue(i, row[i]);
            if (!q.exec())
                return false;
        }
        return q.exec(QStringLiteral("COMMIT"));
    });
}

OrderSearch::Criteria twoStatusesOneMonth()
{
    OrderSearch::Criteria c;
    c.statuses = QStringList{QStringLiteral("Open"), QStringLiteral("Partially Shipped")};
    c.byOrderDate = true;
    c.from = QDate(2025, 4, 1);
    c.to = QDate(2025, 4, 30);
    return c;
}

QString plan()
{
    const OrderSearch::Statement st = OrderSearch::searchStatement(twoStatusesOneMonth());
    return db::queryPlan(st.sql, st.binds).join(QLatin1Char('\n'));
}

int found()
{
    int rows = 0;
    OrderSearch::search(twoStatusesOneMonth(), [&](const OrderSearch::OrderRow &) { ++rows; });
    return rows;
}

} // namespace

class tst_searchplan : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { fx::initTestCase(); }

    void statisticsKept_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("the program closes") << QStringLiteral("exit");
        QTest::newRow("the database is brought up to date") << QStringLiteral("upgrade");
        QTest::newRow("database maintenance") << QStringLiteral("maintenance");
    }

    void statisticsKept()
    {
        QFETCH(QString, when);
        if (fx::onServer() && when != QLatin1String("maintenance"))
            QSKIP("An SQLite file closed or upgraded: on a server the program's statistics are gathered by maintenance "
                  "and when the schema is made, and the server's autovacuum keeps them.");
        fx::TestDb dbGuard;
        fillOrders();
        // Before: SQLite walks the two statuses (the server guesses from its own default figures).
        if (!fx::onServer())
            QVERIFY2(plan().contains(QStringLiteral("ixOrdersStatus"), Qt::CaseInsensitive), qPrintable(plan()));
        QCOMPARE(found(), 1000); // 30 days of 100, one in three
        if (when == QLatin1String("exit")) {
            MainMod::EndEventLoop = [] {};
            dbGuard.mdi()->commandAction(QStringLiteral("Exit"))->trigger();
            QVERIFY(!db::isOpen());
            MainMod::Exiting = false;
            db::open(dbGuard.file());
        } else if (when == QLatin1String("upgrade")) {
            const QString previous = dbGuard.file() + QStringLiteral(".previous");
            QVERIFY(makePreviousVersion(previous));
            db::close();
            db::open(previous);
            QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        } else {
            fx::loginAs(QStringLiteral("Admin"));
            auto *w = new frmDBMaint;
            dbGuard.mdi()->addChild(w);
            fx::ScriptedMessages msgs;
            w->btnPS->click();
            QVERIFY(msgs.seen().isEmpty());
        }
        const QString chosen = plan();
        QVERIFY2(chosen.contains(QStringLiteral("ixOrdersOrderDate"), Qt::CaseInsensitive), qPrintable(chosen));
        QVERIFY2(!chosen.contains(QStringLiteral("ixOrdersStatus"), Qt::CaseInsensitive), qPrintable(chosen));
        QCOMPARE(found(), 1000);
    }
};

QTEST_MAIN(tst_searchplan)
#include "tst_searchplan.moc"
