// The connection, the transaction guard and the schema versioning.
#include "db/Database.h"
#include "db/Schema.h"

#include <QTemporaryDir>
#include <QTest>

class tst_database : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
private slots:
    void init() { db::open(m_dir.filePath(QStringLiteral("%1.db").arg(QTest::currentTestFunction()))); }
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

    void nestedGuardJoinsOuter()
    {
        {
            db::Transaction outer;
            {
                db::Transaction inner;
                db::exec(QStringLiteral("INSERT INTO UserType (Name) VALUES ('Inner')"));
                inner.commit();
            }
            // outer not committed
        }
        QCOMPARE(db::scalar(QStringLiteral("SELECT COUNT(*) FROM UserType WHERE Name = 'Inner'")).toInt(), 0);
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
