// The engine the processes share and the data every run starts from.
#include "Stress.h"
#include "StressDocuments.h"

#include "db/ConnectText.h"
#include "db/Database.h"
#include "inventory/core/StockLedger.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace stress {

namespace {
// The server's schema of this run (the workers reach it through PGOPTIONS, which they inherit).
QString g_schema;

// Opens its own QPSQL connection, named "stress-admin", straight to the server's database rather
// than through db::open. The port is set only when it is positive, so the driver's default applies
// otherwise. A failed open throws db::Error with the driver's message.
QSqlDatabase adminConnection(const db::Server &s)
{
    QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("stress-admin"));
    d.setHostName(s.host);
    if (s.port > 0)
        d.setPort(s.port);
    d.setDatabaseName(s.database);
    d.setUserName(s.user);
    if (!d.open())
        throw db::Error(d.lastError().text());
    return d;
}

// The connection target is parsed anew from serverTarget() on each call. The connection and query
// live in an inner scope so that both are destroyed before removeDatabase drops the named
// connection, which Qt needs in order to remove it cleanly.
void adminExec(const QString &sql)
{
    const db::Server s = db::parseConnectText(serverTarget(), QString()).server;
    {
        QSqlDatabase d = adminConnection(s);
        QSqlQuery q(d);
        // Hides the notices the server sends, such as the one DROP SCHEMA IF EXISTS gives for a
        // schema that is not there.
        q.exec(QStringLiteral("SET client_min_messages TO warning"));
        if (!q.exec(sql))
            throw db::Error(q.lastError().text());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("stress-admin"));
}
} // namespace

// Empty unless the engine is postgresql and a host is set. The database defaults to varnock_test.
// For example, host h with no port or user gives
// "Driver=PostgreSQL;Server=h;Database=varnock_test".
QString serverTarget()
{
    if (qEnvironmentVariable("VARNOCK_TEST_ENGINE") != QLatin1String("postgresql") || !qEnvironmentVariableIsSet("VARNOCK_TEST_PG_HOST"))
        return {};
    QString text = QStringLiteral("Driver=PostgreSQL;Server=%1;Database=%2")
                       .arg(qEnvironmentVariable("VARNOCK_TEST_PG_HOST"),
                           qEnvironmentVariable("VARNOCK_TEST_PG_DATABASE", QStringLiteral("varnock_test")));
    if (qEnvironmentVariableIsSet("VARNOCK_TEST_PG_PORT"))
        text += QStringLiteral(";Port=") + qEnvironmentVariable("VARNOCK_TEST_PG_PORT");
    if (qEnvironmentVariableIsSet("VARNOCK_TEST_PG_USER"))
        text += QStringLiteral(";UID=") + qEnvironmentVariable("VARNOCK_TEST_PG_USER");
    return text;
}

void makeServerSchema()
{
    // Named after this process's id, so pid 4242 gives stress_4242 and two runs on one server get
    // separate schemas. Any leftover schema of that name is dropped first.
    g_schema = QStringLiteral("stress_%1").arg(QCoreApplication::applicationPid());
    adminExec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(g_schema));
    // Set in this process's environment, so only processes started after this call inherit it. The
    // run's schema comes first on the search path, then public.
    qputenv("PGOPTIONS", QStringLiteral("-c search_path=%1,public").arg(g_schema).toUtf8());
}

void dropServerSchema()
{
    // Empty when makeServerSchema never ran in this process, and then nothing is dropped.
    if (!g_schema.isEmpty())
        adminExec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(g_schema));
}

void openDatabase(const QString &target)
{
    // SQLite: the target is the file; on a server, the connection text.
    if (target.startsWith(QLatin1String("Driver="), Qt::CaseInsensitive))
        db::open(db::parseConnectText(target, QString()).server, true);
    else
        db::open(target);
}

QString engineCheck()
{
    // The server checks its own pages as it reads them.
    if (db::engine() == db::Engine::PostgreSQL)
        return {};
    const QString result = db::scalar(QStringLiteral("PRAGMA integrity_check")).toString();
    return result == QLatin1String("ok") ? QString() : QStringLiteral("integrity check: ") + result;
}

void seed()
{
    // One transaction, so the base rows commit together or not at all.
    db::Transaction tx;
    for (const QString &l : kLocations)
        db::exec(QStringLiteral("INSERT INTO Location (Name) VALUES (?)"), {l});
    db::exec(QStringLiteral("INSERT INTO Term (Name, DueDays, DiscountDays, Discount) VALUES ('Net 30', 30, 10, 2)"));
    db::exec(QStringLiteral("INSERT INTO PaymentType (PaymentType) VALUES ('Cash')"));
    db::exec(QStringLiteral("INSERT INTO Vendor (Name) VALUES ('Vend')"));
    for (const QString &c : kCustomers)
        db::exec(QStringLiteral("INSERT INTO Customer (Name, Terms, Inactive) VALUES (?, 'Net 30', 0)"), {c});
    for (int i = 1; i <= kItems; ++i) {
        // Item i gets prices 10+i and 8+i, so item 3 gets 13 and 11. The new row's id is taken
        // from the insert so its stock can be posted.
        const qint32 id = qint32(db::lastInsertId(
            db::exec(QStringLiteral("INSERT INTO Item (Name, Description, WarehousePrice, FOBPrice, LandedCost, FactoryCost, "
                                    "Cubes, Weight, Vendor, Category, Inactive) VALUES (?, ?, ?, ?, 5, 3, 1, 2, 'Vend', 'Stock', 0)"),
                {QStringLiteral("Item %1").arg(i), QStringLiteral("Item %1").arg(i), 10 + i, 8 + i})));
        // Each item starts with 100000 units at each of the kLocations.
        for (const QString &l : kLocations)
            StockLedger::post(id, l, StockFigure::Quantity, 100000, QStringLiteral("Stress seed"));
    }
    tx.commit();

    // A fixed generator seed (7) makes the same sequence of choices on every run. The 16 orders
    // and 6 purchase orders are saved after the commit above, each through its own save.
    Worker w{QRandomGenerator(7)};
    for (int i = 0; i < 16; ++i)
        saveNewOrder(w, false);
    for (int i = 0; i < 6; ++i)
        saveNewPurchaseOrder(w);
}

} // namespace stress
