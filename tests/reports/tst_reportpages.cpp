// Long reports page by page: every item of every page (where, what text, in what style)
// against the listing kept in tests/reports/pages, so a change to how the runtime stores,
// reads or wraps its rows cannot move or change a single item unnoticed. Run with
// VARNOCK_WRITE_PAGES=1 to rewrite the listings after a change that is meant to show.
#include "Fixture.h"
#include "ReportRecorder.h"

#include "db/Database.h"
#include "platform/core/AppState.h"
#include "platform/report/ReportDocument.h"
#include "reports/BCMod.h"
#include "reports/Reports.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

namespace {

// Resolves the listing under the source tree given at build time, not the working directory, so a
// written listing lands beside this file and is read from there by every build.
QString listingFile(const QString &name)
{
    return QDir(QStringLiteral(VARNOCK_SOURCE_DIR)).absoluteFilePath(QStringLiteral("tests/reports/pages/%1.txt").arg(name));
}

// Two fixed decimals keep the listing stable against floating-point noise below a hundredth, e.g.
// 12.3456 becomes "12.35" and 72 becomes "72.00".
QString number(double v)
{
    return QString::number(v, 'f', 2);
}

// One line per item: page, element, section, kind, box, style, then what it shows.
QString listing(const report::PageModel &m)
{
    // Lines follow page order, then the order each page keeps its items, so a reordering alone
    // also shows as a change.
    QString out;
    for (int p = 0; p < m.pageCount(); ++p) {
        for (const report::Item &it : m.pages[size_t(p)].items()) {
            QString text = it.text;
            // Backslashes are doubled before newlines become a backslash and n; in the other order
            // the inserted backslash would be doubled too. An item of several lines then stays on
            // one listing line and cannot be mistaken for a literal backslash followed by n.
            text.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('\n'), QStringLiteral("\\n"));
            // A point size 9, bold, align 0 item gives "9ba0", and a plain one gives "9a0". The
            // pipes around the text make leading and trailing blanks visible.
            QString line = QStringLiteral("%1 %2 s%3 k%4 %5,%6 %7x%8 %9%10a%11 |%12|")
                               .arg(p + 1)
                               .arg(it.element)
                               .arg(it.section)
                               .arg(int(it.kind))
                               .arg(number(it.rect.x()), number(it.rect.y()), number(it.rect.width()), number(it.rect.height()))
                               .arg(it.style.pointSize)
                               .arg(QLatin1String(it.style.bold ? "b" : ""))
                               .arg(int(it.style.align))
                               .arg(text);
            // Pictures are shown by the first 12 hex digits of their SHA-1, so any change to the
            // stored image bytes changes the line without dumping the image.
            if (!it.picture.isEmpty())
                line += QStringLiteral(" picture %1").arg(
                    QString::fromLatin1(QCryptographicHash::hash(it.picture, QCryptographicHash::Sha1).toHex().left(12)));
            if (!it.barcode.isEmpty())
                line += QStringLiteral(" barcode %1").arg(it.barcode);
            // Every line, the last included, ends in a newline, so splitting yields a final empty
            // entry. A listing written by this function splits the same way.
            out += line + QLatin1Char('\n');
        }
    }
    return out;
}

// A small solid image whose hue steps by 37 degrees per n (n = 2 gives hue 74), so each tag gets a
// different picture and a different hash in the listing.
QByteArray png(int n)
{
    QImage img(30, 20, QImage::Format_RGB32);
    img.fill(QColor::fromHsv(n * 37 % 360, 120, 220));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

void exec(const QString &sql, const QVariantList &binds = {})
{
    db::exec(sql, binds);
}

// Seven customers (one without a record), items with short, long and missing names, and 40
// orders of none to five lines with every kind of value the printouts show: nulls, cents,
// negative amounts, long references, times of day on the order date.
void orders()
{
    // Only the first six names get a Customer row. The orders below pick customers[(o * 5) % 7],
    // so o = 4 (20 % 7 = 6) and every seventh order after it belong to "Gone Customer", which has
    // no record.
    const QStringList customers{"Acme Furniture", "Bob's Beds", "Casa Bonita Interiors and Design Centre", "Delta",
        "east side", "Frank", "Gone Customer"};
    // Customers 0 and 3 (c % 3 == 0) get a null Zone. All others get "Zone c".
    for (int c = 0; c < 6; ++c)
        exec(QStringLiteral("INSERT INTO Customer (Name, Zone, ShipState) VALUES (?, ?, ?)"),
            {customers[c], c % 3 ? QVariant(QStringLiteral("Zone %1").arg(c)) : QVariant(), QStringLiteral("OH")});
    // Items 5 and 10 get the long name and items 4, 8 and 12 a null vendor part number. Items 20
    // and 40 would combine both, but the ids stop at 12.
    for (int i = 1; i <= 12; ++i)
        exec(QStringLiteral("INSERT INTO Item (ID, Name, VendorPartNumber) VALUES (?, ?, ?)"),
            {i,
                i % 5 == 0 ? QStringLiteral("Extending dining table with two leaves and a very long name indeed %1").arg(i)
                           : QStringLiteral("Item %1").arg(i),
                i % 4 == 0 ? QVariant() : QVariant(QStringLiteral("VP-%1").arg(i * 7))});
    for (int o = 1; o <= 40; ++o) {
        // Order dates step nine days apart. Orders 7, 14, 21, 28 and 35 carry a time of day after
        // the date.
        const QString date = QDate(2026, 1, 1).addDays(o * 9).toString(Qt::ISODate) + (o % 7 == 0 ? " 16:30:00" : "");
        exec(QStringLiteral("INSERT INTO Orders (ID, Customer, OrderNumber, OrderDate, ShipDate, Status, Total, ShipTo, "
                            "ShipToAddress1, ShipToCity, ShipToState, ShipToZip, ShipToPhone) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {o, customers[(o * 5) % 7],
                o % 9 == 0 ? QStringLiteral("A reference far longer than its box could ever hold %1").arg(o)
                           : QStringLiteral("PO-%1").arg(o * 13),
                date, o % 3 ? QVariant(QStringLiteral("week %1").arg(o)) : QVariant(),
                QStringList{"Open", "Partially Shipped", "Fully Shipped", "Void"}[o % 4],
                o % 8 == 0 ? QVariant() : QVariant(o * 123.45 - 700), QStringLiteral("Dock %1").arg(o % 3),
                QStringLiteral("%1 Main St").arg(o), o % 5 ? QVariant(QStringLiteral("Dayton")) : QVariant(),
                QStringLiteral("OH"), QStringLiteral("454%1").arg(o, 2, 10, QLatin1Char('0')),
                o % 2 ? QVariant(QStringLiteral("(937) 555-01%1").arg(o, 2, 10, QLatin1Char('0'))) : QVariant()});
        // Orders get o % 6 lines, from none (orders 6, 12, ...) up to five.
        for (int line = 1; line <= o % 6; ++line) {
            const int item = 1 + (o * 3 + line) % 12;
            exec(QStringLiteral("INSERT INTO OrderItems (OrderID, ItemNumber, Item, ItemName, ItemDescription, Category, "
                                "Quantity, Shipped, PriceEach, PriceExt, WeightEach, WeightExt, CubesEach, CubesExt) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                {o, line, item, QStringLiteral("Item %1").arg(item),
                    line % 3 ? QVariant(QStringLiteral("Solid oak, hand finished, line %1 of order %2").arg(line).arg(o))
                             : QVariant(),
                    QStringLiteral("Cat %1").arg(item % 4), line * 2 - (o % 4 == 0 ? 5 : 0), line % 2,
                    item * 10.125, item * 10.125 * line, 42.5, 85.0 * line, 12.25, line == 2 ? QVariant() : QVariant(24.5)});
        }
        // Orders with o % 4 == 3 (3, 7, 11, ...) get no shipment. Shipped ones have a tracking
        // number only when o is odd.
        if (o % 4 != 3)
            exec(QStringLiteral("INSERT INTO Shipment (ID, OrderID, Customer, ShipDate, ShipTo, ShipToCity, TrackNumber) "
                                "VALUES (?, ?, ?, ?, ?, 'Dayton', ?)"),
                {o, o, customers[(o * 5) % 7], QDate(2026, 2, 1).addDays(o * 9).toString(Qt::ISODate),
                    QStringLiteral("Dock %1").arg(o % 3), o % 2 ? QVariant(QStringLiteral("1Z%1").arg(o * 99991)) : QVariant()});
    }
}

// Showroom tags of items whose descriptions wrap: words, blanks, line breaks of both kinds,
// a word wider than the box, nothing at all.
void tags()
{
    // The fifth description puts this word eight times back to back, making one word wider than
    // the tag's box, after 40 W's.
    const QString word = QStringLiteral("Extraordinarily");
    const QStringList descriptions{
        QStringLiteral("Solid oak, hand finished"),
        QString(),
        QStringLiteral("A sturdy table of solid oak with two extending leaves, turned legs and a hand-rubbed oil finish that "
                       "brings out the grain; seats six, or ten with both leaves in, and comes with felt pads for the feet."),
        QStringLiteral("First paragraph.\r\nSecond paragraph runs on and on about the upholstery, the springs, the frame, "
                       "the cushions and the legs until it must wrap.\nThird.\r\n"),
        QString(40, QLatin1Char('W')) + QStringLiteral(" then ") + word.repeated(8) + QStringLiteral(" end"),
        QStringLiteral("Many    blanks   between     words,   and trailing ones      "),
        QStringLiteral("\u00c9b\u00e9niste \u00e0 la main \u2013 ch\u00eane massif, finition huil\u00e9e, pi\u00e8ce unique "
                       "sign\u00e9e par l\u2019atelier; livraison et montage compris dans le prix affich\u00e9."),
    };
    // Ids start at 100. The second description is null and goes in as SQL NULL rather than an
    // empty string. Only odd tags get a Height, and tag 3 (the one with both CRLF and LF breaks)
    // has no image.
    for (int i = 0; i < descriptions.size(); ++i)
        exec(QStringLiteral("INSERT INTO Item (ID, Name, Category, Description, Vendor, VendorPartNumber, WarehousePrice, "
                            "Inactive, Height, Width, Depth, ImageBlob) VALUES (?, ?, 'Tables', ?, 'Maker', ?, ?, 0, ?, "
                            "'20 in', '18 in', ?)"),
            {100 + i, QStringLiteral("Showroom piece %1").arg(i), descriptions[i].isNull() ? QVariant() : descriptions[i],
                QStringLiteral("VP-%1").arg(i), 99.5 + i * 100.25, i % 2 ? QVariant(QStringLiteral("36 in")) : QVariant(),
                i == 3 ? QVariant() : QVariant(png(i))});
}

} // namespace

class tst_reportpages : public QObject {
    Q_OBJECT
    std::unique_ptr<fx::TestDb> m_db;

private slots:
    void initTestCase() { fx::initTestCase(); }
    void init()
    {
        // A fresh database per data row, so one printout's rows never reach another's listing.
        m_db = std::make_unique<fx::TestDb>(false);
        // The company block is set before every row because the printouts show it, and the kept
        // listings hold these exact texts.
        AppState::CompanySettings.Name = QStringLiteral("Varnock Furniture");
        AppState::CompanySettings.Address1 = QStringLiteral("1 Mill Road");
        AppState::CompanySettings.City = QStringLiteral("Dayton");
        AppState::CompanySettings.State = QStringLiteral("OH");
        AppState::CompanySettings.Zip = QStringLiteral("45402");
    }
    void cleanup() { m_db.reset(); }

    void pagesAsKept_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("all orders, long") << QStringLiteral("orderSearchLong");
        QTest::newRow("all orders, short") << QStringLiteral("orderSearchShort");
        QTest::newRow("showroom tags") << QStringLiteral("inventoryTags");
    }

    void pagesAsKept()
    {
        QFETCH(QString, name);
        // Created before the printout runs so it captures it. The test then demands exactly one
        // recorded run.
        fx::ReportRecorder rec;
        if (name == QLatin1String("inventoryTags")) {
            tags();
            BCMod::PrintInventoryTags();
        } else {
            orders();
            if (name == QLatin1String("orderSearchLong"))
                Reports::PrintOrderSearchLong({});
            else
                Reports::PrintOrderSearchShort({});
        }
        QCOMPARE(rec.runs.size(), 1);
        const QString actual = listing(rec.last().doc->pages());
        // More than one page is required, so every listing covers at least one page break.
        QVERIFY(rec.last().doc->pages().pageCount() > 1);
        QFile file(listingFile(name));
        // In write mode the listing is saved and the row passes without any comparison, so a wrong
        // output written this way becomes the new expectation.
        if (qEnvironmentVariable("VARNOCK_WRITE_PAGES") == QLatin1String("1")) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(actual.toUtf8());
            return;
        }
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName() + " is missing: run with VARNOCK_WRITE_PAGES=1"));
        // Both sides are split the same way, so the trailing empty entry matches. Lines are
        // compared one by one first, so the failure names the first differing line with its kept
        // and current text. The count check comes after, failing a listing that only grew or
        // shrank.
        const QStringList expected = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
        const QStringList lines = actual.split(QLatin1Char('\n'));
        for (int i = 0; i < std::min(lines.size(), expected.size()); ++i)
            QVERIFY2(lines[i] == expected[i],
                qPrintable(QStringLiteral("line %1\n   kept: %2\n    now: %3").arg(i + 1).arg(expected[i], lines[i])));
        QCOMPARE(lines.size(), expected.size());
    }
};

QTEST_MAIN(tst_reportpages)
#include "tst_reportpages.moc"
