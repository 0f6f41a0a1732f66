// The connection, the transaction guard and the schema versioning.
#include "db/Database.h"
#include "db/Schema.h"

#include <QTemporaryDir>
#include <QTest>

class tst_database : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    int m_opened = 0;
private slots:
    void init()
    {
        db::open(m_dir.filePath(QStringLiteral("%1-%2.db").arg(QLatin1String(QTest::currentTestFunction()),
                                                                QString::number(++m_opened))));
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
