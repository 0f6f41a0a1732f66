// How a report keeps and reads its records and wraps its texts: the compact row store gives
// back every value exactly as it was given, the database's row reader binds exactly as Qt's
// query does, and wrapping breaks lines exactly where measuring every candidate line would.
#include "Fixture.h"

#include "db/Database.h"
#include "db/RowReader.h"
#include "platform/report/ReportData.h"
#include "platform/report/ReportPainter.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QImage>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTimeZone>
#include <cmath>
#include <cstring>

using namespace report;

namespace {

// The same value: type, null-ness, and bits or characters.
bool identical(const QVariant &a, const QVariant &b)
{
    // Type and null-ness are checked first, so values that differ only there count as different.
    // Examples are an invalid variant against a null string variant, or qint32 0 against qint64 0.
    if (a.typeId() != b.typeId() || a.isNull() != b.isNull())
        return false;
    // Two nulls of the same type are the same value, whatever they hold.
    if (a.isNull())
        return true;
    switch (a.typeId()) {
    // Doubles are compared bit for bit, so 0.0 and -0.0 differ, while a NaN matches a NaN with the
    // same bits; neither holds under ==.
    case QMetaType::Double: return std::memcmp(a.constData(), b.constData(), sizeof(double)) == 0;
    // QString's == treats a null string and an empty one as equal, so their null-ness is compared
    // separately; byte arrays on the next line get the same treatment.
    case QMetaType::QString: return a.toString().isNull() == b.toString().isNull() && a.toString() == b.toString();
    case QMetaType::QByteArray: return a.toByteArray().isNull() == b.toByteArray().isNull() && a.toByteArray() == b.toByteArray();
    // QDateTime's == compares instants, so 14:30 UTC and 15:30 at an offset of +1 hour would
    // match; comparing the zones too keeps them apart.
    case QMetaType::QDateTime: return a.toDateTime() == b.toDateTime() && a.toDateTime().timeZone() == b.toDateTime().timeZone();
    default: return a == b;
    }
}

// Formats a value for failure messages as type name, text and a null marker. QVariant(12.5) gives
// "double 12.5", and an invalid variant gives "invalid  (null)".
QString describe(const QVariant &v)
{
    return QStringLiteral("%1 %2%3").arg(QLatin1String(v.typeName() ? v.typeName() : "invalid"), v.toString(),
        v.isNull() ? QStringLiteral(" (null)") : QString());
}

// The wrapping as it was first written: every candidate line measured whole, nothing kept.
QStringList wrapByMeasuringEveryLine(const QString &family, const Style &style, const QString &text, double width)
{
    // Measures on a one-pixel image set to 1200 dots per inch (1200 / 0.0254 dots per metre), so
    // widths come in fine device pixels.
    QImage device(1, 1, QImage::Format_ARGB32);
    const int dpm = int(std::lround(1200.0 / 0.0254));
    device.setDotsPerMeterX(dpm);
    device.setDotsPerMeterY(dpm);
    const QFontMetricsF fm(TextMeasure::referenceFont(family, style), &device);
    // One pixel is 72 / 1200 = 0.06 pt, so limit is the box width in pixels. A 12 pt box allows
    // 200 pixels.
    const double pxToPt = 72.0 / 1200.0;
    // The widest glyph in points, used below as a quick upper bound on a paragraph's width.
    const double maxCharPt = fm.maxWidth() * pxToPt;
    const double limit = width / pxToPt;
    QString normal = text;
    // CRLF is replaced before lone CR, so "\r\n" becomes one break rather than two.
    normal.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    normal.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList out;
    // A text ending in a break splits into a trailing empty paragraph. "a\r\n" gives ["a", ""],
    // and the check below drops that last one unless it is the only paragraph. So "a\r\n" yields
    // just "a", "\n" yields one empty line, and "\r\n\r\nthird" keeps two empty lines before
    // "third".
    const QStringList paragraphs = normal.split(QLatin1Char('\n'));
    for (int pi = 0; pi < paragraphs.size(); ++pi) {
        const QString &para = paragraphs[pi];
        if (para.isEmpty() && pi == paragraphs.size() - 1 && pi > 0)
            break;
        // A paragraph is kept whole, untrimmed, if its length times the widest glyph fits in
        // points or its measured advance fits in pixels. Leading blanks then survive only in
        // paragraphs that are not wrapped.
        if (para.size() * maxCharPt <= width || fm.horizontalAdvance(para) <= limit) {
            out << para;
            continue;
        }
        QString line;
        int i = 0;
        // Each step takes one word together with the blanks after it: "a   b" steps as "a   " then
        // "b".
        while (i < para.size()) {
            int j = i;
            while (j < para.size() && para.at(j) != QLatin1Char(' '))
                ++j;
            while (j < para.size() && para.at(j) == QLatin1Char(' '))
                ++j;
            const QString word = para.mid(i, j - i);
            const QString candidate = line + word;
            // The candidate is measured trimmed, so blanks at either end never push a line over
            // the limit.
            if (fm.horizontalAdvance(candidate.trimmed()) <= limit) {
                line = candidate;
            } else if (!line.isEmpty()) {
                out << line.trimmed();
                line.clear();
                continue;
            } else {
                // A word too wide for a line of its own is cut character by character. Each piece
                // takes at least one character even if that alone exceeds the limit, so the loop
                // always advances. The last piece stays in line, where following words may join
                // it.
                QString part;
                for (QChar c : word) {
                    if (!part.isEmpty() && fm.horizontalAdvance(part + c) > limit) {
                        out << part;
                        part.clear();
                    }
                    part += c;
                }
                line = part;
            }
            i = j;
        }
        // Whatever remains of the paragraph becomes its last line, trimmed like the others.
        if (!line.isEmpty())
            out << line.trimmed();
    }
    // The result always has at least one line, an empty one for empty input.
    if (out.isEmpty())
        out << QString();
    return out;
}

} // namespace

// Qt Test runs each private slot as a test function, in declaration order.
class tst_reportstore : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase once before any test; the setup is left to the shared fixture.
    void initTestCase() { fx::initTestCase(); }

    void storeGivesBackEveryValue()
    {
        // Enough rows and distinct values that the row numbers of a field take one, two and
        // four bytes, over several blocks; values that only differ in type, sign or null-ness.
        const QDateTime moment(QDate(2026, 12, 1), QTime(14, 30), QTimeZone::utc());
        // Sixteen values, cycled by row, that differ from each other only in type, sign,
        // null-ness, zone or bits.
        const QList<QVariant> odd{QVariant(), QVariant(QMetaType(QMetaType::QString)), QVariant(QString()),
            QVariant(QString(QLatin1String(""))), QVariant(0.0), QVariant(-0.0), QVariant(qint32(0)), QVariant(qint64(0)),
            QVariant(false), QVariant(QByteArray()), QVariant(QByteArray("\0x", 2)), QVariant(QDate(2026, 12, 1)), QVariant(moment),
            QVariant(moment.toTimeZone(QTimeZone(3600))), QVariant(std::nan("")), QVariant(QStringLiteral("Zürich"))};
        DataTable t;
        t.fields = {{QStringLiteral("Unique"), FieldType::Long, 4}, {QStringLiteral("Few"), FieldType::String, 51},
            {QStringLiteral("Odd"), FieldType::String, 51}, {QStringLiteral("Amount"), FieldType::Number, 8}};
        t.columnNames = QStringList{"A", "B", "C", "D"};
        // Unique has 70000 distinct values and Few has 300. Amount uses integer division: row 7
        // holds 7 / 3 * 0.01 = 0.02, so amounts repeat over runs of three rows, and every fifth
        // row leaves Amount null.
        for (int r = 0; r < 70000; ++r) {
            std::vector<QVariant> row{qint32(r * 7 - 1000), QStringLiteral("Customer %1").arg(r % 300), odd[r % odd.size()],
                r % 5 ? QVariant(r / 3 * 0.01) : QVariant()};
            // Rows 999, 1999 and so on keep only two cells; the read-back below expects null for
            // fields 2 and 3 there.
            if (r % 1000 == 999)
                row.resize(2); // a short row leaves the rest null
            t.rows.push_back(std::move(row));
        }
        const RowStore store(t);
        QCOMPARE(store.rowCount(), 70000);
        QCOMPARE(store.columnNames, t.columnNames);
        for (int r = 0; r < store.rowCount(); ++r)
            for (int f = 0; f < 4; ++f) {
                const QVariant given = size_t(f) < t.rows[size_t(r)].size() ? t.rows[size_t(r)][size_t(f)] : QVariant();
                if (!identical(store.value(r, f), given))
                    QFAIL(qPrintable(QStringLiteral("row %1 field %2: %3 kept as %4")
                                         .arg(r)
                                         .arg(f)
                                         .arg(describe(given), describe(store.value(r, f)))));
                // Whatever code() returns, two neighbouring rows that share it in a field must
                // hold identical values in that field.
                if (r > 0 && store.code(r, f) == store.code(r - 1, f))
                    QVERIFY(identical(store.value(r, f), store.value(r - 1, f)));
            }
        // Converting back to a table must keep the count and the values: for row 69999, 69999 %
        // 300 = 99.
        const DataTable back = store.toTable();
        QCOMPARE(back.rowCount(), 70000);
        QVERIFY(identical(back.value(69999, 1), QVariant(QStringLiteral("Customer 99"))));
    }

    // On the server each column has its type: every type the schema's kinds become, read into
    // every kind of field, by the reader as by the query.
    void rowReaderBindsAsTheQueryDoesOnTheServer()
    {
        if (!fx::onServer())
            QSKIP("SQLite's columns take any value: the test below covers it");
        fx::TestDb dbGuard(false);
        // The temporary table has one column per server type. K exists only to give the rows a
        // fixed order.
        db::exec(QStringLiteral("CREATE TEMP TABLE V (K integer, I integer, N numeric, R double precision, T citext, "
                                "D date, S timestamp(0), P bytea)"));
        // Row 1 is all nulls, and row 6 has nulls in D, S and P. Texts such as " 42 " and
        // "2026-12-01", and the bytes "2026-12-01", probe how each kind converts them.
        const QList<QVariantList> rows{
            {1, QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()},
            {2, 0, 0, 0.0, QStringLiteral(""), QStringLiteral("2026-12-01"), QStringLiteral("2026-12-01 14:30:00"), QByteArray()},
            {3, -2147483647, 12.5, 2.5, QStringLiteral("abc"), QStringLiteral("2024-02-29"), QStringLiteral("2026-01-01 00:00:00"),
                QByteArray("\x00\xff\x10", 3)},
            {4, 2147483647, 12, 1e300, QStringLiteral(" 42 "), QStringLiteral("1999-12-31"), QStringLiteral("2026-12-31 23:59:59"),
                QByteArray("2026-12-01")},
            {5, 7, 0.1, -0.1, QStringLiteral("Z\u00fcrich \u4e2d"), QStringLiteral("2026-12-01"), QStringLiteral("2026-12-01 08:00:00"),
                QByteArray("x")},
            {6, 1, 99999999999.9999, 12.0, QStringLiteral("2026-12-01"), QVariant(), QVariant(), QVariant()}};
        for (const QVariantList &r : rows)
            db::exec(QStringLiteral("INSERT INTO V VALUES (?, ?, ?, ?, ?, ?, ?, ?)"), r);
        const std::vector<FieldDef> fields{{QStringLiteral("L"), FieldType::Long, 4}, {QStringLiteral("N"), FieldType::Number, 8},
            {QStringLiteral("B"), FieldType::Boolean, 2}, {QStringLiteral("D"), FieldType::Date, 4},
            {QStringLiteral("T"), FieldType::DateTime, 8}, {QStringLiteral("S"), FieldType::String, 51},
            {QStringLiteral("P"), FieldType::Blob, 8}};
        // Each column is read into every kind of field it can be read as, all in one SELECT.
        for (const char *column : {"I", "N", "R", "T", "D", "S", "P"}) {
            // A field of a kind the column cannot be read as is not asked for (dates from numbers, say).
            std::vector<FieldDef> wanted;
            for (const FieldDef &f : fields) {
                const bool number = std::strchr("INR", column[0]);
                const bool date = std::strchr("DS", column[0]);
                if ((f.type == FieldType::Date || f.type == FieldType::DateTime) && number)
                    continue;
                if ((f.type == FieldType::Long || f.type == FieldType::Number || f.type == FieldType::Boolean) && date)
                    continue;
                if (f.type == FieldType::Blob && column[0] != 'P')
                    continue;
                wanted.push_back(f);
            }
            QStringList select;
            for (const FieldDef &f : wanted)
                select << QStringLiteral("%1 AS %2").arg(QLatin1String(column), f.name);
            const QString sql = QStringLiteral("SELECT %1, K FROM V ORDER BY K").arg(select.join(QStringLiteral(", ")));
            QSqlQuery q = db::exec(sql);
            // The same SQL runs once through QSqlQuery and once through db::RowReader, and
            // readRows fills a store from each. The query's store is the reference.
            const RowStore byQuery = readRows(wanted, q);
            db::RowReader reader(sql);
            const RowStore byReader = readRows(wanted, reader);
            QCOMPARE(byReader.rowCount(), int(rows.size()));
            for (int r = 0; r < int(rows.size()); ++r)
                for (int f = 0; f < int(wanted.size()); ++f)
                    if (!identical(byReader.value(r, f), byQuery.value(r, f)))
                        QFAIL(qPrintable(QStringLiteral("%1, row %2 into %3: %4 read as %5")
                                             .arg(QLatin1String(column))
                                             .arg(r)
                                             .arg(wanted[size_t(f)].name, describe(byQuery.value(r, f)),
                                                 describe(byReader.value(r, f)))));
        }
    }

    void rowReaderBindsAsTheQueryDoes()
    {
        if (fx::onServer())
            QSKIP("A server column has one type; the test above reads each type there");
        fx::TestDb dbGuard(false);
        // X has no declared type, so each row can hold a value of a different SQLite storage
        // class.
        db::exec(QStringLiteral("CREATE TABLE V (K INTEGER, X)"));
        // There are 27 cells. They include integers on both sides of the 32-bit range (2147483647
        // against 2147483648), an invalid date, padded and mixed texts, and bytes.
        const QList<QVariant> cells{QVariant(), qint64(0), qint64(-1), qint64(2147483647), qint64(2147483648),
            qint64(-2147483647), qint64(-2147483648), qint64(5000000000), 2.5, -2.5, 0.1, 1e300, 12.0, QStringLiteral(""),
            QStringLiteral("abc"), QStringLiteral(" 42 "), QStringLiteral("2.50"), QStringLiteral("2026-12-01"),
            QStringLiteral("2026-02-30"), QStringLiteral("2026-12-01 14:30:00"), QStringLiteral("2026-12-01T14:30:00.123"),
            QStringLiteral(" 2026-12-01"), QStringLiteral("true"), QStringLiteral("No"), QStringLiteral("Zürich \u4e2d"),
            QByteArray("\x00\xff\x10", 3), QByteArray("2026-12-01")};
        // K starts at 1, so row index r holds K = r + 1.
        int k = 0;
        // Each value twice in a row (taken over from the row before), then all again in turn.
        for (int pass = 0; pass < 2; ++pass)
            for (const QVariant &v : cells)
                for (int twice = 0; twice < (pass == 0 ? 2 : 1); ++twice)
                    db::exec(QStringLiteral("INSERT INTO V VALUES (?, ?)"), {++k, v});
        // This makes 27 * 2 + 27 + 1 = 82 rows, and k ends at 82.
        db::exec(QStringLiteral("INSERT INTO V VALUES (?, 9e999)"), {++k}); // an infinity
        const std::vector<FieldDef> fields{{QStringLiteral("L"), FieldType::Long, 4}, {QStringLiteral("N"), FieldType::Number, 8},
            {QStringLiteral("B"), FieldType::Boolean, 2}, {QStringLiteral("D"), FieldType::Date, 4},
            {QStringLiteral("T"), FieldType::DateTime, 8}, {QStringLiteral("S"), FieldType::String, 51},
            {QStringLiteral("P"), FieldType::Blob, 8}};
        // Every field reads the same column X, so each stored value goes into each of the seven
        // kinds.
        const QString sql = QStringLiteral("SELECT X AS L, X AS N, X AS B, X AS D, X AS T, X AS S, X AS P, K FROM V ORDER BY K");
        QSqlQuery q = db::exec(sql);
        const RowStore byQuery = readRows(fields, q);
        db::RowReader rows(sql);
        const RowStore byReader = readRows(fields, rows);
        // Equal column names and equal counts show that neither read dropped or added a row.
        QCOMPARE(byReader.columnNames, byQuery.columnNames);
        QCOMPARE(byReader.rowCount(), k);
        QCOMPARE(byQuery.rowCount(), k);
        for (int r = 0; r < k; ++r)
            for (int f = 0; f < int(fields.size()); ++f)
                if (!identical(byReader.value(r, f), byQuery.value(r, f)))
                    QFAIL(qPrintable(QStringLiteral("row %1 into %2: %3 read as %4")
                                         .arg(r)
                                         .arg(fields[size_t(f)].name, describe(byQuery.value(r, f)),
                                             describe(byReader.value(r, f)))));
        QVERIFY(byReader.value(k - 1, 1).isNull()); // an infinity is no number
        // Row 8 is K = 9, the first copy of the fifth cell, 2147483648. Row 10 is the first copy
        // of the sixth, -2147483647, which does fit.
        QVERIFY(byReader.value(8, 0).isNull());   // 2147483648 is no Long
        QCOMPARE(byReader.value(10, 0), QVariant(qint32(-2147483647)));
    }

    // Long reads keep their texts and pictures as bytes, stop looking up values that do not
    // repeat and widen their codes as the values grow: still every value as the query reads it.
    void longReadKeepsEveryValue()
    {
        if (fx::onServer())
            QSKIP("The rows are made with SQLite's own functions");
        fx::TestDb dbGuard(false);
        db::exec(QStringLiteral("CREATE TABLE W (K INTEGER, Name TEXT, Cat TEXT, Amount REAL, Pic BLOB)"));
        // The recursive query makes 70000 rows. Name is unique per row, Cat takes 300 values, and
        // Pic is null when i % 3 == 0. Otherwise Pic holds "picture " and i / 2 as bytes, so rows
        // i = 4 and 5 share "picture 2".
        db::exec(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 70000) "
                                "INSERT INTO W SELECT i, 'Item ' || i, 'Category ' || (i % 300), i * 0.25, "
                                "CASE WHEN i % 3 = 0 THEN NULL ELSE CAST('picture ' || (i / 2) AS BLOB) END FROM n"));
        const std::vector<FieldDef> fields{{QStringLiteral("K"), FieldType::Long, 4},
            {QStringLiteral("Name"), FieldType::String, 51}, {QStringLiteral("Cat"), FieldType::String, 51},
            {QStringLiteral("Amount"), FieldType::Number, 8}, {QStringLiteral("Pic"), FieldType::Blob, 8}};
        const QString sql = QStringLiteral("SELECT K, Name, Cat, Amount, Pic FROM W ORDER BY K");
        QSqlQuery q = db::exec(sql);
        const RowStore byQuery = readRows(fields, q);
        db::RowReader rows(sql);
        const RowStore byReader = readRows(fields, rows);
        QCOMPARE(byReader.rowCount(), 70000);
        for (int r = 0; r < 70000; ++r)
            for (int f = 0; f < int(fields.size()); ++f)
                if (!identical(byReader.value(r, f), byQuery.value(r, f)))
                    QFAIL(qPrintable(QStringLiteral("row %1, %2: %3 read as %4")
                                         .arg(r)
                                         .arg(fields[size_t(f)].name, describe(byQuery.value(r, f)),
                                             describe(byReader.value(r, f)))));
        // Row index 69999 is i = 70000.
        QCOMPARE(byReader.value(69999, 1), QVariant(QStringLiteral("Item 70000")));
        // Row index 69997 is i = 69998. Since 69998 % 3 = 2 it is not null, and 69998 / 2 = 34999.
        QCOMPARE(byReader.value(69997, 4), QVariant(QByteArray("picture 34999")));
        // Rows 3 and 4 are i = 4 and 5, both "picture 2", and neither is a multiple of 3.
        QCOMPARE(byReader.code(3, 4), byReader.code(4, 4)); // a picture the row before shows too
    }

    void wrapsWhereMeasuringEveryLineWould()
    {
        // Words of every length (some wider than any box), runs of blanks, line breaks of
        // both kinds, letters outside Latin-1; boxes from very narrow to wide, two styles.
        QRandomGenerator random(31);
        const QStringList vocabulary{"a", "of", "oak", "Table", "walnut,", "hand-rubbed", "W", "AV", "To", "Ta.", "Wy",
            "Extraordinarily", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", "chêne", "à", "Ébéniste", "\u4e2d\u6587\u5b57", "(36 in)",
            "$1,234.50", "—", "fi", "ﬁnish", "1Z999AA10123456784"};
        QStringList texts{QString(), QStringLiteral(" "), QStringLiteral("\n"), QStringLiteral("a\r\n"),
            QStringLiteral("\r\n\r\nthird"), QStringLiteral("   leading blanks then words that go on and on")};
        // There are 160 random texts of 1 to 40 words. Of every 20 gap draws, 14 give one blank, 3
        // give three blanks, one gives "\n", one "\r\n" and one nothing, which runs two words
        // together.
        for (int n = 0; n < 160; ++n) {
            QString text;
            const int words = 1 + int(random.bounded(40));
            for (int w = 0; w < words; ++w) {
                text += vocabulary[int(random.bounded(vocabulary.size()))];
                const quint32 gap = random.bounded(20);
                text += gap < 14 ? QStringLiteral(" ") : gap < 17 ? QStringLiteral("   ") : gap < 18 ? QStringLiteral("\n")
                        : gap < 19                                 ? QStringLiteral("\r\n")
                                                                   : QString();
            }
            texts << text;
        }
        const QString family = QStringLiteral("Liberation Sans");
        int lines = 0;
        // Widths are in points, from 12 pt, narrower than many single words, up to 300 pt.
        for (const Style &style : {growing(8), Style{9, true, Qt::AlignLeft, false, true}})
            for (double width : {12.0, 40.0, 75.5, 164.0, 300.0})
                for (const QString &text : texts) {
                    const QStringList expected = wrapByMeasuringEveryLine(family, style, text, width);
                    // TextMeasure::wrap must give exactly the lines of the reference above, line
                    // for line.
                    const QStringList actual = TextMeasure::wrap(family, style, text, width);
                    QVERIFY2(actual == expected,
                        qPrintable(QStringLiteral("width %1, \"%2\":\n  %3\nnot\n  %4")
                                       .arg(width)
                                       .arg(text, actual.join(QStringLiteral("|")), expected.join(QStringLiteral("|")))));
                    // Asked again, the same.
                    QCOMPARE(TextMeasure::wrap(family, style, text, width), expected);
                    lines += int(expected.size());
                }
        // That is 2 styles × 5 widths × 166 texts = 1660 wraps, so more than 5000 lines means an
        // average above three lines per wrap.
        QVERIFY(lines > 5000); // the texts do wrap
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(tst_reportstore)
#include "tst_reportstore.moc"
