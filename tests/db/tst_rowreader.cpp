// Long lists read straight from the engine: each cell as the type it holds, bound parameters,
// and the error of a failing statement.
#include "Fixture.h"

#include "db/Database.h"
#include "db/RowReader.h"

#include <QTest>

// A new fx::TestDb is made before each test function and destroyed after it, so T and its rows
// never carry over from one test or data row to the next.
class tst_rowreader : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

    // A work table whose V column holds values of the type (SQLite takes any value in it).
    static void table(const QString &serverType)
    {
        // T is dropped first because each data row of cellsAsStored may need V declared with a
        // different type.
        db::exec(QStringLiteral("DROP TABLE IF EXISTS T"));
        // On SQLite the type is left empty, so V has no declared type and keeps each bound value
        // as bound; for example, "whole amount" makes V numeric only on the server.
        db::exec(QStringLiteral("CREATE TABLE T (K INTEGER, V %1)").arg(fx::onServer() ? serverType : QString()));
    }

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init() { m_db = std::make_unique<fx::TestDb>(false); }
    void cleanup() { m_db.reset(); }

    void cellsAsStored_data()
    {
        QTest::addColumn<QString>("serverType");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<bool>("null");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        // A NULL cell is expected to read as integer 0, empty text and an invalid QVariant type.
        QTest::newRow("null") << "text" << QVariant() << true << qint64(0) << QString() << int(QMetaType::UnknownType);
        QTest::newRow("whole") << "bigint" << QVariant(qint64(5000000000)) << false << qint64(5000000000) << "5000000000"
                               << int(QMetaType::LongLong);
        // integer() of a real is expected to give the whole part: 12.5 gives 12, and 1234.5678
        // gives 1234.
        QTest::newRow("real") << "double precision" << QVariant(12.5) << false << qint64(12) << "12.5"
                              << int(QMetaType::Double);
        QTest::newRow("text") << "text" << QVariant(QStringLiteral("Zürich\tNord")) << false << qint64(0) << "Zürich\tNord"
                              << int(QMetaType::QString);
        QTest::newRow("number as text") << "text" << QVariant(QStringLiteral("42")) << false << qint64(42) << "42"
                                        << int(QMetaType::QString);
        // Amounts as SQLite keeps them in a NUMERIC column: whole ones whole, others real.
        QTest::newRow("whole amount") << "numeric" << QVariant(qint64(7)) << false << qint64(7) << "7"
                                      << int(QMetaType::LongLong);
        QTest::newRow("amount") << "numeric" << QVariant(1234.5678) << false << qint64(1234) << "1234.5678"
                                << int(QMetaType::Double);
        // A date kept as text is expected to read as integer 2026, the number its text begins
        // with.
        QTest::newRow("date") << "date" << QVariant(QStringLiteral("2026-12-13")) << false << qint64(2026) << "2026-12-13"
                              << int(QMetaType::QString);
    }
    void cellsAsStored()
    {
        QFETCH(QString, serverType);
        QFETCH(QVariant, stored);
        QFETCH(bool, null);
        QFETCH(qint64, integer);
        QFETCH(QString, text);
        QFETCH(int, type);
        table(serverType);
        db::exec(QStringLiteral("INSERT INTO T VALUES (1, ?)"), {stored});
        db::RowReader r(QStringLiteral("SELECT V FROM T"));
        QVERIFY(r.next());
        QCOMPARE(r.isNull(0), null);
        QCOMPARE(r.integer(0), integer);
        QCOMPARE(r.text(0), text);
        // The UTF-8 bytes must decode to exactly text(0), including the umlaut and the tab.
        QCOMPARE(QString::fromUtf8(r.utf8(0).toByteArray()), text);
        QCOMPARE(r.value(0).typeId(), type);
        // Skipped for the null row, whose expected value is an invalid QVariant.
        if (!null)
            QCOMPARE(r.value(0), stored);
        // Only one row was inserted, so a second next() must report the end.
        QVERIFY(!r.next());
    }

    void bindsParameters()
    {
        table(QStringLiteral("text"));
        for (int k = 1; k <= 4; ++k)
            db::exec(QStringLiteral("INSERT INTO T VALUES (?, ?)"), {k, QStringLiteral("v%1").arg(k)});
        // Keys 1 to 4: K >= 2 leaves 2, 3 and 4; V <> 'v3' drops 3; the empty QVariant binds NULL,
        // so COALESCE gives 0 and drops nothing, leaving 2 and 4.
        db::RowReader r(QStringLiteral("SELECT K FROM T WHERE K >= ? AND V <> ? AND K <> COALESCE(?, 0) ORDER BY K"),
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
            // Reached only if the constructor returns; preparing must fail before any next() is
            // called.
            QFAIL("a statement that cannot be prepared must throw");
        } catch (const db::Error &e) {
            // Only the table name is checked, ignoring case, so the test does not rest on either
            // engine's wording or on PostgreSQL lowering the unquoted name.
            QVERIFY(e.message().contains(QStringLiteral("NoSuchTable"), Qt::CaseInsensitive));
        }
    }
};

QTEST_MAIN(tst_rowreader)
#include "tst_rowreader.moc"
