// Long lists read straight from SQLite: each cell as the type it holds, bound parameters,
// and the error of a failing statement.
#include "db/Database.h"
#include "db/RowReader.h"

#include <QTemporaryDir>
#include <QTest>

class tst_rowreader : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
private slots:
    void init()
    {
        db::open(m_dir.filePath(QStringLiteral("%1.db").arg(QTest::currentTestFunction())));
        db::exec(QStringLiteral("DROP TABLE IF EXISTS T"));
        db::exec(QStringLiteral("CREATE TABLE T (K INTEGER, V)"));
    }
    void cleanup() { db::close(); }

    void cellsAsStored_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("null");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::newRow("null") << QVariant() << true << qint64(0) << QString() << int(QMetaType::UnknownType);
        QTest::newRow("whole") << QVariant(qint64(5000000000)) << false << qint64(5000000000) << "5000000000"
                               << int(QMetaType::LongLong);
        QTest::newRow("real") << QVariant(12.5) << false << qint64(12) << "12.5" << int(QMetaType::Double);
        QTest::newRow("text") << QVariant(QStringLiteral("Zürich\tNord")) << false << qint64(0) << "Zürich\tNord"
                              << int(QMetaType::QString);
        QTest::newRow("number as text") << QVariant(QStringLiteral("42")) << false << qint64(42) << "42"
                                        << int(QMetaType::QString);
    }
    void cellsAsStored()
    {
        QFETCH(QVariant, stored);
        QFETCH(bool, null);
        QFETCH(qint64, integer);
        QFETCH(QString, text);
        QFETCH(int, type);
        db::exec(QStringLiteral("INSERT INTO T VALUES (1, ?)"), {stored});
        db::RowReader r(QStringLiteral("SELECT V FROM T"));
        QVERIFY(r.next());
        QCOMPARE(r.isNull(0), null);
        QCOMPARE(r.integer(0), integer);
        QCOMPARE(r.text(0), text);
        QCOMPARE(QString::fromUtf8(r.utf8(0).toByteArray()), text);
        QCOMPARE(r.value(0).typeId(), type);
        if (!null)
            QCOMPARE(r.value(0), stored);
        QVERIFY(!r.next());
    }

    void bindsParameters()
    {
        for (int k = 1; k <= 4; ++k)
            db::exec(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {k, QStringLiteral("v%1").arg(k)});
        db::RowReader r(QStringLiteral("SELECT K FROM T WHERE K >= ? AND V <> ? AND ? IS NULL ORDER BY K"),
            {2, QStringLiteral("v3"), QVariant()});
        QList<qint64> keys;
        while (r.next())
            keys << r.integer(0);
        QCOMPARE(keys, (QList<qint64>{2, 4}));
    }

    void failingStatementThrows()
    {
        try {
            db::RowReader r(QStringLiteral("SELECT Nothing FROM NoSuchTable"));
            QFAIL("a statement that cannot be prepared must throw");
        } catch (const db::Error &e) {
            QVERIFY(e.message().contains(QStringLiteral("NoSuchTable")));
        }
    }
};

QTEST_GUILESS_MAIN(tst_rowreader)
#include "tst_rowreader.moc"
