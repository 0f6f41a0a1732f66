// The connection, the transaction guard and the schema versioning.
#include "db/Database.h"
#include "db/Schema.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QSqlError>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

class tst_database : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_opened = 0;
private slots:
    void init()
    {
        db::open(m_dir.filePath(
            QStringLiteral("%1-%2.db").arg(QLatin1String(QTest::currentTestFunction()), QString::number(++m_opened))));
    }
    void cleanup() { db::close(); }

    void freshDatabaseIsAtLatestVersion()
    {
        QCOMPARE(db::schema::currentVersion(), db::schema::latestVersion());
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

    // Read-only work takes no write lock: it runs while another connection writes.
    void readOnlyTransactionTakesNoWriteLock()
    {
        const QString file = db::connection().databaseName();
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("writer"));
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QSqlQuery q(other);
            QVERIFY(q.exec(QStringLiteral("BEGIN IMMEDIATE")));
            QVERIFY(q.exec(QStringLiteral("INSERT INTO UserType (Name) VALUES ('Pending')")));
            QElapsedTimer timer;
            timer.start();
            {
                db::Transaction tx(db::Transaction::Access::ReadOnly);
                QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM UserType WHERE Name = 'Pending'")).toInt(), 0);
                tx.commit();
            }
            QVERIFY(timer.elapsed() < 5000);
            QVERIFY(q.exec(QStringLiteral("ROLLBACK")));
            q.finish();
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("writer"));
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
        const QString file = db::connection().databaseName();
        db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES ('Kept')"));
        db::close();
        db::open(file);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM UserType WHERE Name = 'Kept'")).toInt(), 1);
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM Permission")).toInt(), 47);
    }

    void unopenableFileIsAnError()
    {
        db::close();
        QVERIFY_THROWS_EXCEPTION(db::Error, db::open(m_dir.filePath(QStringLiteral("no/such/folder/x.db"))));
    }
};

QTEST_GUILESS_MAIN(tst_database)
#include "tst_database.moc"
