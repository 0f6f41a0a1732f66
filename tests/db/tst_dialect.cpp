// The statements as the server takes them: quoted names in lower case, and empty values sorted
// where SQLite sorts them.
#include "db/Dialect.h"

#include <QtTest>

// Checks the rewriting of SQLite statements into the server's form: name case, NULLS placement in
// ORDER BY, and numbered placeholders.
class tst_dialect : public QObject {
    Q_OBJECT

private slots:
    void serverStatement_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("server");
        // Only double-quoted names are lowered; the single-quoted literal keeps its inner quotes
        // and case, and the unquoted Name stays as written.
        QTest::newRow("quoted names") << "SELECT \"Date\" FROM \"User\" WHERE Name = 'Say \"Hi\"'"
                                      << "SELECT \"date\" FROM \"user\" WHERE Name = 'Say \"Hi\"'";
        // A quoted name after COLLATE keeps its case ("C"), while the table and column names are
        // lowered.
        QTest::newRow("a collation") << "CREATE TABLE \"Orders\" (\"Name\" citext COLLATE \"C\")"
                                     << "CREATE TABLE \"orders\" (\"name\" citext COLLATE \"C\")";
        // Ascending terms, whether ASC or unmarked, get NULLS FIRST and DESC terms get NULLS LAST,
        // decided per term.
        QTest::newRow("up and down") << "SELECT A FROM T ORDER BY Customer, Total DESC, ID ASC"
                                     << "SELECT A FROM T ORDER BY Customer NULLS FIRST, Total DESC NULLS LAST, ID ASC NULLS FIRST";
        // DESC counts only as a whole word, so ItemDesc is taken as ascending.
        QTest::newRow("a name ending in desc") << "SELECT A FROM T ORDER BY ItemDesc"
                                               << "SELECT A FROM T ORDER BY ItemDesc NULLS FIRST";
        // Commas inside parentheses do not split terms, and the suffix goes before LIMIT.
        QTest::newRow("limit and functions") << "SELECT A FROM T ORDER BY COALESCE(B, C), lower(D) LIMIT 1"
                                             << "SELECT A FROM T ORDER BY COALESCE(B, C) NULLS FIRST, lower(D) NULLS FIRST LIMIT 1";
        // Each ORDER BY is rewritten on its own, including the one inside the subquery.
        QTest::newRow("inside a subquery") << "SELECT * FROM (SELECT A FROM T ORDER BY A) x ORDER BY A DESC"
                                           << "SELECT * FROM (SELECT A FROM T ORDER BY A NULLS FIRST) x ORDER BY A DESC NULLS LAST";
        // A term that already says NULLS is left as it is.
        QTest::newRow("given already") << "SELECT A FROM T ORDER BY A NULLS LAST"
                                       << "SELECT A FROM T ORDER BY A NULLS LAST";
        QTest::newRow("text that reads like a clause") << "SELECT 'order by' FROM T"
                                                       << "SELECT 'order by' FROM T";
        QTest::newRow("no order") << "UPDATE T SET A = ? WHERE B = ?"
                                  << "UPDATE T SET A = ? WHERE B = ?";
    }
    void serverStatement()
    {
        QFETCH(QString, sql);
        QFETCH(QString, server);
        QCOMPARE(db::dialect::serverStatement(sql), server);
    }

    void placeholdersNumberedOutsideQuotes()
    {
        // The '?' inside quotes is skipped, so the numbering starts at $1 on the first real
        // placeholder.
        QCOMPARE(db::dialect::numberedPlaceholders(QStringLiteral("SELECT '?' FROM T WHERE A = ? AND B = ?")),
            QStringLiteral("SELECT '?' FROM T WHERE A = $1 AND B = $2"));
    }
};

QTEST_GUILESS_MAIN(tst_dialect)
#include "tst_dialect.moc"
