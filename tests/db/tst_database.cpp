// The connection, the transaction guard and the schema versioning, and what both engines
// must answer alike: letter case, dates, exact money, empty texts, LIKE, autonumbers, sorting.
#include "Fixture.h"

#include "db/ColumnValues.h"
#include "db/Database.h"
#include "db/Schema.h"
#include "platform/core/Format.h"
#include "platform/core/Money.h"

#include <QSemaphore>
#include <QSqlError>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

class tst_database : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<fx::TestDb> m_db;

    static QStringList column(const QString &sql, const QVariantList &binds = {}) { return db::column(sql, binds); }
    static qint64 count(const QString &sql, const QVariantList &binds = {}) { return db::scalar(sql, binds).toLongLong(); }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init() { m_db = std::make_unique<fx::TestDb>(false); }
    void cleanup() { m_db.reset(); }

    void freshDatabaseIsAtLatestVersion()
    {
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
        QVERIFY(!db::schema::isEmpty());
        if (!fx::onServer())
            QCOMPARE(db::scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    }

    void transactionRollsBackUnlessCommitted()
    {
        db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES ('Before')"));
        try {
            db::Transaction tx;
            db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES ('Half')"));
            db::exec(QStringLiteral("INSERT INTO NoSuchTable (Name) VALUES ('x')"));
            tx.commit();
            QFAIL("the failing statement must throw");
        } catch (const db::Error &e) {
            QVERIFY(e.message().contains(QStringLiteral("NoSuchTable")));
        }
        // The failed save left nothing open: the next one stores.
        db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES ('After')"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM UserType WHERE Name = 'After'")), 1);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM UserType WHERE Name IN ('Before','Half')")).toInt(), 1);
    }

    // An inner guard joins the outer one: only the outer commit stores, and an inner guard
    // left uncommitted (its part failed) makes the outer commit roll back and say so.
    void nestedGuards_data()
    {
        QTest::addColumn<bool>("innerCommits");
        QTest::addColumn<bool>("outerCommits");
        QTest::addColumn<int>("stored");
        QTest::addColumn<bool>("outerThrows");
        QTest::newRow("both commit") << true << true << 2 << false;
        QTest::newRow("inner commits, outer not") << true << false << 0 << false;
        QTest::newRow("inner not, outer commits") << false << true << 0 << true;
        QTest::newRow("neither commits") << false << false << 0 << false;
    }
    void nestedGuards()
    {
        QFETCH(bool, innerCommits);
        QFETCH(bool, outerCommits);
        QFETCH(int, stored);
        QFETCH(bool, outerThrows);
        bool threw = false;
        {
            db::Transaction outer;
            db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES ('Outer')"));
            {
                db::Transaction inner;
                db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES ('Inner')"));
                if (innerCommits)
                    inner.commit();
            }
            if (outerCommits) {
                try {
                    outer.commit();
                } catch (const db::Error &e) {
                    threw = true;
                    QVERIFY(!e.message().isEmpty());
                }
            }
        }
        QCOMPARE(threw, outerThrows);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM UserType WHERE Name IN ('Outer','Inner')")).toInt(), stored);
        // Whatever happened, the next save starts clean.
        {
            db::Transaction next;
            db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES ('Next')"));
            next.commit();
        }
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM UserType WHERE Name = 'Next'")).toInt(), 1);
    }

    // A scanner station writing for a moment while a save reads and then writes: the save
    // waits for the other writer instead of failing with "database is locked".
    void saveWaitsForAnotherWriter()
    {
        if (fx::onServer())
            QSKIP("the server locks rows, not the database: a save does not wait for an unrelated writer");
        const QString file = db::connection().databaseName();
        QSemaphore writing;
        QString writerError;
        std::unique_ptr<QThread> station(QThread::create([&] {
            {
                QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("station"));
                other.setDatabaseName(file);
                other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
                if (other.open()) {
                    QSqlQuery q(other);
                    if (!q.exec(QStringLiteral("BEGIN IMMEDIATE"))
                        || !q.exec(QStringLiteral("INSERT INTO UserType (Name) VALUES ('Station')")))
                        writerError = q.lastError().text();
                    writing.release();
                    QThread::msleep(300);
                    if (!q.exec(QStringLiteral("COMMIT")))
                        writerError = q.lastError().text();
                } else {
                    writerError = other.lastError().text();
                    writing.release();
                }
                other.close();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("station"));
        }));
        station->start();
        writing.acquire();
        try {
            db::Transaction tx;
            const int before = db::scalar(QStringLiteral("SELECT COUNT(*) FROM UserType")).toInt();
            db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES (?)"), {QStringLiteral("Saved %1").arg(before)});
            tx.commit();
        } catch (const db::Error &e) {
            station->wait();
            QFAIL(qPrintable(e.message()));
        }
        station->wait();
        QVERIFY2(writerError.isEmpty(), qPrintable(writerError));
        // The save saw the station's row: it started after the other writer finished.
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM UserType WHERE Name IN ('Station', 'Saved 4')")).toInt(), 2);
    }

    // Read-only work takes no write lock: it runs while another connection writes (one that
    // asked for the lock would wait out the busy or lock timeout and fail).
    void readOnlyTransactionTakesNoWriteLock()
    {
        // Another workstation in the middle of a save.
        fx::otherConnectionScalar(QStringLiteral("BEGIN"));
        fx::otherConnectionScalar(QStringLiteral("INSERT INTO UserType (Name) VALUES ('Pending')"));
        try {
            db::Transaction tx(db::Transaction::Access::ReadOnly);
            QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM UserType WHERE Name = 'Pending'")).toInt(), 0);
            tx.commit();
        } catch (const db::Error &e) {
            fx::otherConnectionScalar(QStringLiteral("ROLLBACK"));
            QFAIL(qPrintable(e.message()));
        }
        fx::otherConnectionScalar(QStringLiteral("ROLLBACK"));
        // A write cannot join a read-only transaction: it would need the lock half way.
        db::Transaction reading(db::Transaction::Access::ReadOnly);
        QVERIFY_THROWS_EXCEPTION(db::Error, db::Transaction{});
    }

    void boundTextIsPlainText()
    {
        const QString nasty = QStringLiteral("x' OR '1'='1");
        db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES (?)"), {nasty});
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM UserType WHERE Name = ?"), {nasty}).toInt(), 1);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM UserType WHERE Name = ?"), {QStringLiteral("x")}).toInt(), 0);
    }

    void seedRows()
    {
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Permission")).toInt(), 47);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(DISTINCT Name) FROM Permission")).toInt(), 47);
        QVERIFY(db::scalar(QStringLiteral("SELECT ID FROM Permission WHERE Name = 'User/Privilege Listing Report'")).isValid());
        const auto types = db::rows(QStringLiteral("SELECT Name FROM UserType ORDER BY Name"));
        QStringList names;
        for (const auto &r : types)
            names << r.value(0).toString();
        QCOMPARE(names, (QStringList{QStringLiteral("Admin"), QStringLiteral("Sales Rep"), QStringLiteral("User")}));
    }

    void openingTwiceKeepsRows()
    {
        db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES ('Kept')"));
        db::close();
        m_db->reopen();
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM UserType WHERE Name = 'Kept'")).toInt(), 1);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Permission")).toInt(), 47);
    }

    void unopenableFileIsAnError()
    {
        db::close();
        QVERIFY_THROWS_EXCEPTION(db::Error, db::open(m_dir.filePath(QStringLiteral("no/such/folder/x.db"))));
    }

    // --- the same answers on both engines ---

    // Names match in any letter case, and one unique name takes no second spelling.
    void namesMatchInAnyLetterCase()
    {
        db::exec(QStringLiteral("INSERT INTO Customer (Name) VALUES ('Harbor Supply')"));
        db::exec(QStringLiteral("INSERT INTO Orders (Customer) VALUES ('HARBOR SUPPLY')"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE Name = ?"), {QStringLiteral("harbor supply")}), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE Name IN (?, ?)"),
                     {QStringLiteral("HARBOR supply"), QStringLiteral("x")}),
            1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Orders JOIN Customer ON Orders.Customer = Customer.Name")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(DISTINCT Customer) FROM Orders")), 1);
        QVERIFY_THROWS_EXCEPTION(db::Error, db::exec(QStringLiteral("INSERT INTO Customer (Name) VALUES ('harbor SUPPLY')")));
        // A comparison that must see the letter case does.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE %1 = ?").arg(db::exactText(QStringLiteral("Name"))),
                     {QStringLiteral("harbor supply")}),
            0);
    }

    // One order of names on both: letters without regard to case, then by the characters' codes.
    void namesSortByOneRule()
    {
        const QStringList names{QStringLiteral("beds"), QStringLiteral("Armchairs"), QStringLiteral("_Misc"),
            QStringLiteral("10 Tables"), QStringLiteral("Bar Stools"), QStringLiteral("bar-carts"), QStringLiteral("Zebra"),
            QStringLiteral("a"), QStringLiteral("2 Lamps")};
        for (const QString &n : names)
            db::exec(QStringLiteral("INSERT INTO Category (Name) VALUES (?)"), {n});
        const QStringList expected{QStringLiteral("10 Tables"), QStringLiteral("2 Lamps"), QStringLiteral("_Misc"),
            QStringLiteral("a"), QStringLiteral("Armchairs"), QStringLiteral("Bar Stools"), QStringLiteral("bar-carts"),
            QStringLiteral("beds"), QStringLiteral("Zebra")};
        QCOMPARE(column(QStringLiteral("SELECT Name FROM Category ORDER BY Name")), expected);
        QCOMPARE(column(QStringLiteral("SELECT MIN(Name) FROM Category")), QStringList{QStringLiteral("10 Tables")});
    }

    // Empty values sort first going up and last going down, on both.
    void emptyValuesSortFirst()
    {
        db::exec(QStringLiteral("INSERT INTO Shipment (Location, Total) VALUES ('Main', 5), (NULL, NULL), ('', 7)"));
        QCOMPARE(column(QStringLiteral("SELECT COALESCE(Location, '-') FROM Shipment ORDER BY Location")),
            (QStringList{"-", "", "Main"}));
        QCOMPARE(column(QStringLiteral("SELECT COALESCE(Total, -1) FROM Shipment ORDER BY Total DESC")),
            (QStringList{"7", "5", "-1"}));
    }

    // An empty text and no text stay two things.
    void emptyTextAndNullStayApart()
    {
        db::exec(QStringLiteral("INSERT INTO Vendor (Name, City) VALUES ('A', ''), ('B', NULL), ('C', 'Troy')"));
        QCOMPARE(column(QStringLiteral("SELECT Name FROM Vendor WHERE City = ''")), QStringList{QStringLiteral("A")});
        QCOMPARE(column(QStringLiteral("SELECT Name FROM Vendor WHERE City IS NULL")), QStringList{QStringLiteral("B")});
        QCOMPARE(column(QStringLiteral("SELECT Name FROM Vendor WHERE City = ?"), {QString(QLatin1String(""))}),
            QStringList{QStringLiteral("A")});
    }

    // A write run through SQLite itself stores each value as QtSql's statement stores it.
    void writeStoresValuesAsQueriesDo_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::newRow("null") << QVariant();
        QTest::newRow("null text") << QVariant(QString());
        QTest::newRow("empty text") << QVariant(QString(QLatin1String("")));
        QTest::newRow("text") << QVariant(QStringLiteral("O'Brien \u00e9t\u00e9 \u2013 \U0001F600"));
        QTest::newRow("int") << QVariant(-7);
        QTest::newRow("large integer") << QVariant(qint64(9007199254740993));
        QTest::newRow("bool") << QVariant(true);
        QTest::newRow("real") << QVariant(12.75);
        QTest::newRow("money") << Money::fromText(QStringLiteral("1234.5678")).toVariant();
        QTest::newRow("bytes") << QVariant(QByteArray("\0\x01\xff", 3));
        QTest::newRow("date") << QVariant(QDate(2026, 3, 1));
    }
    void writeStoresValuesAsQueriesDo()
    {
        if (fx::onServer())
            QSKIP("On a server execWrite runs through execCached.");
        QFETCH(QVariant, value);
        db::exec(QStringLiteral("CREATE TEMP TABLE Stored (K INTEGER, V)"));
        db::execCached(QStringLiteral("INSERT INTO Stored (K, V) VALUES (?, ?)"), {1, value});
        QCOMPARE(db::execWrite(QStringLiteral("INSERT INTO Stored (K, V) VALUES (?, ?)"), {2, value}), 1);
        const auto stored = [](int k) {
            const QSqlRecord r = db::firstRow(QStringLiteral("SELECT typeof(V), quote(V) FROM Stored WHERE K = ?"), {k});
            return r.value(0).toString() + QLatin1Char(' ') + r.value(1).toString();
        };
        QCOMPARE(stored(2), stored(1));
    }

    // The rows it changed; a failure is an error and leaves the statement usable; the
    // connection closes (its statements finalized) and opens again.
    void writeCountsChangesAndFails()
    {
        db::exec(QStringLiteral("INSERT INTO Vendor (Name, City) VALUES ('A', 'Troy'), ('B', 'Troy'), ('C', 'Rome')"));
        const QString move = QStringLiteral("UPDATE Vendor SET City = ? WHERE City = ?");
        QCOMPARE(db::execWrite(move, {QStringLiteral("Ur"), QStringLiteral("Troy")}), 2);
        QCOMPARE(db::execWrite(move, {QStringLiteral("Ur"), QStringLiteral("Troy")}), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Vendor WHERE City = 'Ur'")), 2);

        const QString insert = QStringLiteral("INSERT INTO Vendor (ID, Name) VALUES (?, ?)");
        const qint64 id = count(QStringLiteral("SELECT MAX(ID) FROM Vendor"));
        QVERIFY_THROWS_EXCEPTION(db::Error, db::execWrite(insert, {id, QStringLiteral("Twice")}));
        QCOMPARE(db::execWrite(insert, {id + 1, QStringLiteral("D")}), 1);

        db::close();
        m_db->reopen();
        QCOMPARE(db::execWrite(insert, {id + 2, QStringLiteral("E")}), 1);
        QCOMPARE(column(QStringLiteral("SELECT Name FROM Vendor WHERE ID > ? ORDER BY ID"), {id - 1}),
            (QStringList{QStringLiteral("C"), QStringLiteral("D"), QStringLiteral("E")}));
    }

    // "Contains" searches: the typed % and _ match only themselves; letter case is ignored.
    void likeWithEscapedWildcards()
    {
        for (const char *n : {"100% Wool", "1000 Threads", "a_b", "axb", "ACME co"})
            db::exec(QStringLiteral("INSERT INTO Item (Name) VALUES (?)"), {QLatin1String(n)});
        const QString sql = QStringLiteral("SELECT Name FROM Item WHERE Name LIKE ?%1 ORDER BY Name").arg(QLatin1String(db::likeEscapeClause()));
        auto contains = [&](const QString &typed) { return column(sql, {QLatin1Char('%') + db::likeEscaped(typed) + QLatin1Char('%')}); };
        QCOMPARE(contains(QStringLiteral("0%")), QStringList{QStringLiteral("100% Wool")});
        QCOMPARE(contains(QStringLiteral("a_")), QStringList{QStringLiteral("a_b")});
        QCOMPARE(contains(QStringLiteral("acme")), QStringList{QStringLiteral("ACME co")});
    }

    // Money stays exact: many small amounts add up to the cent, and four decimals come back
    // as they went in.
    void moneyStaysExact()
    {
        for (int i = 0; i < 30; ++i)
            db::exec(QStringLiteral("INSERT INTO Payments (Invoice, Amount, Adjustment) VALUES (1, ?, ?)"),
                {Money::fromText(QStringLiteral("0.10")).toVariant(), Money::fromText(QStringLiteral("0.0333")).toVariant()});
        QCOMPARE(Money::fromVariant(db::scalar(QStringLiteral("SELECT SUM(Amount) FROM Payments"))),
            Money::fromText(QStringLiteral("3.00")));
        QCOMPARE(Money::fromVariant(db::scalar(QStringLiteral("SELECT SUM(Amount + Adjustment) FROM Payments"))),
            Money::fromText(QStringLiteral("3.999")));
        db::exec(QStringLiteral("INSERT INTO Invoice (Total) VALUES (?)"), {Money::fromText(QStringLiteral("1234567.8912")).toVariant()});
        QCOMPARE(Money::fromVariant(db::scalar(QStringLiteral("SELECT Total FROM Invoice"))), Money::fromText(QStringLiteral("1234567.8912")));
    }

    // Dates read back as the dates written, with and without a time of day, and a range finds
    // the rows of both end days.
    void datesAndRanges()
    {
        for (const char *d : {"2026-11-30", "2026-12-01", "2026-12-31", "2027-01-01"})
            db::exec(QStringLiteral("INSERT INTO Payments (Invoice, EntryDate) VALUES (1, ?)"), {QLatin1String(d)});
        QCOMPARE(column(QStringLiteral("SELECT EntryDate FROM Payments WHERE EntryDate >= ? AND EntryDate < ? ORDER BY EntryDate"),
                     {isoDate(QDate(2026, 12, 1)), isoDate(QDate(2026, 12, 31).addDays(1))}),
            (QStringList{"2026-12-01", "2026-12-31"}));
        QCOMPARE(fromIsoDate(db::scalar(QStringLiteral("SELECT MAX(EntryDate) FROM Payments"))), QDate(2027, 1, 1));

        const QDateTime late(QDate(2026, 12, 31), QTime(23, 59, 59));
        db::exec(QStringLiteral("INSERT INTO Customer (Name, DateEntered) VALUES ('Late', ?)"), {isoDateTime(late)});
        QCOMPARE(fromIsoDateTime(db::scalar(QStringLiteral("SELECT DateEntered FROM Customer"))), late);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Customer WHERE DateEntered >= ? AND DateEntered < ?"),
                     {isoDate(QDate(2026, 12, 31)), isoDate(QDate(2027, 1, 1))}),
            1);
    }

    // The number comes back from the insert itself; a row another program wrote with its own
    // number is never met by a later autonumber, and a row added with none gets the next.
    void autonumbersFromTheInsert()
    {
        const qint64 first = db::insert(QStringLiteral("OrderReqs"), QStringLiteral("INSERT INTO OrderReqs (Customer) VALUES ('A')"));
        QVERIFY(first > 0);
        db::exec(QStringLiteral("INSERT INTO OrderReqs (ID, Customer) VALUES (?, 'Web')"), {first + 100});
        db::ColumnValues v;
        v.set(QStringLiteral("Customer"), QStringLiteral("B"));
        QCOMPARE(v.insert(QStringLiteral("OrderReqs")), first + 101);
        db::exec(QStringLiteral("INSERT INTO OrderReqs (ID, Customer) VALUES (NULL, 'C')"));
        QCOMPARE(db::scalar(QStringLiteral("SELECT ID FROM OrderReqs WHERE Customer = 'C'")).toLongLong(), first + 102);
    }
};

QTEST_MAIN(tst_database)
#include "tst_database.moc"
